/*
 * Keeps the accounts in a list in memory and mirrors it to a JSON file, with the SHA-256 of a
 * password in place of the password. The public methods take the mutex and leave shared work to
 * the Locked helpers, which expect it to be held; std::mutex is not recursive, so a helper that
 * called a public method would deadlock. Open sets the path that saves go to, and until then a
 * change stays in memory. Lookups hand out copies, so a caller holds nothing that a later change
 * could invalidate.
 */
#include "SimAccounts.h"

#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <filesystem>
#include <memory>

#include "app/AtomicFile.h"

namespace updatedeck::sim {
namespace {

// Writes two lowercase digits per byte, high half first and leading zeros kept: 0x0a becomes "0a",
// so the text is twice as long as the input.
std::string Hex(const unsigned char* bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace

// The same text gives the same 64 characters every time, which is what lets Login compare digests.
std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return Hex(digest, length);
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> random(bytes);
    RAND_bytes(random.data(), static_cast<int>(random.size()));
    return Hex(random.data(), random.size());
}

bool SimAccounts::Open(const std::string& path, std::string& error) {
    std::lock_guard lock(mutex_);
    path_ = path;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        // 10001 is also what NextUserIdLocked gives for an empty list. The token is random, so the
        // list is saved at once for the next Open to read the same one.
        AddLocked(kDemoName, kDemoPassword, "10001");
        SaveLocked();
        return true;
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The isObject test must stand before root["accounts"], as jsoncpp does not allow a lookup by
    // name on an array or a plain value. A well-formed document of the wrong shape leaves the
    // parser's text empty, so the path and the fixed words carry the reason.
    if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &error) ||
        !root.isObject() || !root["accounts"].isArray()) {
        error = path + ": not an accounts file " + error;
        return false;
    }
    for (const Json::Value& entry : root["accounts"]) {
        accounts_.push_back({entry["name"].asString(), entry["password_sha256"].asString(),
                             entry["user_id"].asString(), entry["token"].asString()});
    }
    return true;
}

SimAccount SimAccounts::Add(const std::string& name, const std::string& password,
                            const std::string& userId) {
    std::lock_guard lock(mutex_);
    SimAccount account = AddLocked(name, password, userId);
    SaveLocked();
    return account;
}

SimAccount SimAccounts::AddLocked(const std::string& name, const std::string& password,
                                  const std::string& userId) {
    // Dropping the old holder keeps names unique, and it happens before the numbering: with ids
    // 10001 and 10002, replacing the second without giving an id yields 10002 again. The
    // replacement gets a new token.
    std::erase_if(accounts_, [&](const SimAccount& a) { return a.name == name; });
    SimAccount account{name, Sha256Hex(password), userId.empty() ? NextUserIdLocked() : userId,
                       RandomHex(16)};
    accounts_.push_back(account);
    return account;
}

// One above the highest numeric id, never below 10001, with gaps left open: 10001 and 10007 give
// 10008.
std::string SimAccounts::NextUserIdLocked() const {
    long long highest = 10000;
    for (const SimAccount& account : accounts_) {
        try {
            highest = std::max(highest, std::stoll(account.userId));
        } catch (const std::exception&) {
            // a user id that is not a number takes no part in the numbering
        }
    }
    return std::to_string(highest + 1);
}

// `account` is written only for Ok and keeps its old content otherwise.
SimAccounts::LoginResult SimAccounts::Login(const std::string& name, const std::string& password,
                                            SimAccount& account) const {
    std::lock_guard lock(mutex_);
    for (const SimAccount& candidate : accounts_) {
        if (candidate.name == name) {
            if (candidate.passwordSha256 != Sha256Hex(password)) {
                return LoginResult::WrongPassword;
            }
            account = candidate;
            return LoginResult::Ok;
        }
    }
    return LoginResult::UnknownName;
}

// The search and the insertion share one lock, so of two simultaneous requests for a name just one
// gets Ok. Unlike Add, this leaves an existing account as it is.
SimAccounts::CreateResult SimAccounts::Create(const std::string& name, const std::string& password,
                                              SimAccount& account) {
    std::lock_guard lock(mutex_);
    for (const SimAccount& existing : accounts_) {
        if (existing.name == name) {
            return CreateResult::NameTaken;
        }
    }
    account = AddLocked(name, password, {});
    SaveLocked();
    return CreateResult::Ok;
}

std::optional<SimAccount> SimAccounts::Find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const SimAccount& account : accounts_) {
        if (account.name == name) {
            return account;
        }
    }
    return std::nullopt;
}

std::optional<SimAccount> SimAccounts::FindByUserId(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    for (const SimAccount& account : accounts_) {
        if (account.userId == userId) {
            return account;
        }
    }
    return std::nullopt;
}

void SimAccounts::SaveLocked() const {
    if (path_.empty()) {
        return;
    }
    Json::Value root(Json::objectValue);
    Json::Value& list = root["accounts"] = Json::Value(Json::arrayValue);
    for (const SimAccount& account : accounts_) {
        Json::Value entry(Json::objectValue);
        entry["name"] = account.name;
        entry["password_sha256"] = account.passwordSha256;
        entry["user_id"] = account.userId;
        entry["token"] = account.token;
        list.append(entry);
    }
    std::error_code ignored;
    // Lets the first save work in a folder that does not exist yet. The error_code overload
    // reports failure without throwing, as for a bare file name, whose parent path is empty.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
    WriteFileAtomically(path_, Json::writeString(Json::StreamWriterBuilder(), root));
}

}  // namespace updatedeck::sim
