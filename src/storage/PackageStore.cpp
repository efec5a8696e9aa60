/*
 * Keeps copies of downloaded packages on disk under root/serial/id, each beside a one-line text
 * record of its size, digest, last use and file name. Keep hashes the source, copies it in, writes
 * the record and then evicts old entries; CopyOut copies a package back out and checks that copy
 * against the record before returning its path. The record makes a folder an entry: without a
 * readable one, the lookups and the eviction pass over it. Files arrive under a temporary name and
 * are renamed, and the set of folders in use shields entries from eviction.
 */
#include "PackageStore.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace updatedeck {
namespace fs = std::filesystem;
namespace {

constexpr const char* kEntryFileName = "entry.txt";

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// Serial numbers and ids become folder names: only plain names, never a way out of the store.
bool PlainName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..", which would otherwise pass the character
    // test below.
    if (name.empty() || name.size() > 64 || name[0] == '.') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '-' || c == '_' || c == '.';
    });
}

// The package's own name, as the download folder held it: one plain file name.
bool PlainFileName(const std::string& name) {
    // The package lies in the same folder as its record, so it may not take the record's name.
    // Control characters are refused because a newline would cut the name short when the record is
    // read back.
    return !name.empty() && name[0] != '.' && name != kEntryFileName &&
           std::none_of(name.begin(), name.end(), [](char c) {
               // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed
               // and count as control characters.
               return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
           });
}

std::uint64_t NowTicks() {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                      std::chrono::microseconds(1));
}

// A temporary name of this process's own: two programs keeping the same package at once each
// write their own copy, and the last rename wins with a whole file.
fs::path PartPath(const fs::path& path) {
    // The suffix keeps the temporary file in the target's own folder, so the rename stays within
    // one file system and replaces the target in one step.
    return path.string() + ".part-" + std::to_string(getpid());
}

// Copies through a temporary name, so that no reader meets half a file under the real one.
bool CopyWhole(const fs::path& from, const fs::path& to) {
    const fs::path part = PartPath(to);
    std::error_code error;
    fs::copy_file(from, part, fs::copy_options::overwrite_existing, error);
    if (!error) {
        fs::rename(part, to, error);
    }
    if (error) {
        // This call overwrites `error`, clearing it when the removal succeeds, so the failure is
        // returned as a constant and not read from it.
        fs::remove(part, error);
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> FileSha256(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> ctx(EVP_MD_CTX_new());
    if (!in || !ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short and sets the fail bit, yet its bytes still count: a
        // file of 70000 bytes gives 65536, then 4464. That is why gcount decides here, not the
        // stream state.
        if (in.gcount() > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(),
                                                static_cast<std::size_t>(in.gcount())) != 1) {
            return std::nullopt;
        }
    }
    // End of file also ends the loop; only the bad bit tells a real read error from it.
    if (in.bad()) {
        return std::nullopt;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) {
        return std::nullopt;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

PackageStore::PackageStore(std::string root, std::uint64_t maxBytes, Clock clock)
    : root_(std::move(root)), maxBytes_(maxBytes), clock_(std::move(clock)) {
    if (!clock_) {
        clock_ = NowTicks;
    }
}

std::optional<std::string> PackageStore::EntryFolder(const std::string& serial,
                                                     const std::string& versionDetailId) const {
    // A store that is off yields no folder, so Keep, CopyOut and Holds need no test of their own
    // for it.
    if (!Enabled() || !PlainName(serial) || !PlainName(versionDetailId)) {
        return std::nullopt;
    }
    return root_ + "/" + serial + "/" + versionDetailId;
}

std::optional<PackageStore::Entry> PackageStore::ReadEntry(const std::string& folder) const {
    std::ifstream in(folder + "/" + kEntryFileName);
    Entry entry;
    entry.folder = folder;
    // The name stands last because it may contain spaces. Exactly one separator is taken off
    // before it, so a name starting with a space survives, and it is checked again because it is
    // joined into paths.
    if (!(in >> entry.bytes >> entry.sha256 >> entry.used) || in.get() != ' ' ||
        !std::getline(in, entry.fileName) || !PlainFileName(entry.fileName)) {
        return std::nullopt;
    }
    return entry;
}

bool PackageStore::WriteEntry(const Entry& entry) const {
    const fs::path file = fs::path(entry.folder) / kEntryFileName;
    const fs::path part = PartPath(file);
    {
        std::ofstream out(part, std::ios::trunc);
        out << entry.bytes << ' ' << entry.sha256 << ' ' << entry.used << ' ' << entry.fileName
            << '\n';
        // Flushing here brings out a failed write, such as a full disk, before the rename replaces
        // the good record. The enclosing block closes the file first.
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    fs::rename(part, file, error);
    return !error;
}

void PackageStore::Drop(const std::string& folder) const {
    std::error_code error;
    fs::remove_all(folder, error);
}

bool PackageStore::Keep(const std::string& serial, const std::string& versionDetailId,
                        const std::string& packagePath) {
    const std::optional<std::string> folder = EntryFolder(serial, versionDetailId);
    std::error_code error;
    const std::uint64_t bytes = fs::file_size(packagePath, error);
    const std::string fileName = fs::path(packagePath).filename().string();
    // Everything that can refuse the package, the digest below included, comes before Drop, so a
    // refusal leaves the earlier entry as it was. A package exactly as large as the bound is still
    // accepted.
    if (!folder || error || bytes > maxBytes_ || !PlainFileName(fileName)) {
        return false;
    }
    const std::optional<std::string> digest = FileSha256(packagePath);
    if (!digest) {
        return false;
    }
    // What the key held before is replaced whole: a package under another name goes with it.
    Drop(*folder);
    fs::create_directories(*folder, error);
    const Entry entry{*folder, fileName, bytes, *digest, clock_()};
    // The package goes in before its record, so a run that stops between the two leaves no record
    // that vouches for a partial entry.
    if (error || !CopyWhole(packagePath, fs::path(*folder) / fileName) || !WriteEntry(entry)) {
        Drop(*folder);
        return false;
    }
    // Marked before evicting, or the package just stored could itself be chosen for removal.
    inUse_.insert(*folder);
    EvictBeyondBound();
    return true;
}

std::optional<std::string> PackageStore::CopyOut(const std::string& serial,
                                                 const std::string& versionDetailId,
                                                 const std::string& folder) {
    const std::optional<std::string> entryFolder = EntryFolder(serial, versionDetailId);
    if (!entryFolder) {
        return std::nullopt;
    }
    std::optional<Entry> entry = ReadEntry(*entryFolder);
    if (!entry) {
        return std::nullopt;
    }
    // The copy is what gets installed, so the copy is what is checked.
    const fs::path copy = fs::path(folder) / entry->fileName;
    std::error_code error;
    // The cheap size test runs before the hash. A copy that cannot be read gives no digest, which
    // never equals the recorded one, so it fails as well.
    if (!CopyWhole(fs::path(*entryFolder) / entry->fileName, copy) ||
        fs::file_size(copy, error) != entry->bytes || error ||
        FileSha256(copy.string()) != entry->sha256) {
        fs::remove(copy, error);
        Drop(*entryFolder);
        return std::nullopt;
    }
    entry->used = clock_();
    // The result is ignored on purpose: the copy has already passed its checks, and a failed write
    // costs no more than the newer time of use.
    WriteEntry(*entry);
    inUse_.insert(*entryFolder);
    return copy.string();
}

// Looks at the record alone; the package's bytes are first checked in CopyOut, which can still
// return nothing after a true here.
bool PackageStore::Holds(const std::string& serial, const std::string& versionDetailId) const {
    const std::optional<std::string> folder = EntryFolder(serial, versionDetailId);
    return folder && ReadEntry(*folder).has_value();
}

std::uint64_t PackageStore::StoredBytes() const {
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& serial : fs::directory_iterator(root_, error)) {
        for (const auto& id : fs::directory_iterator(serial.path(), error)) {
            if (const std::optional<Entry> entry = ReadEntry(id.path().string())) {
                total += entry->bytes;
            }
        }
    }
    return total;
}

// Drops entries from the oldest use upward until the total fits. With a bound of 100 and sizes 40,
// 50 and 30 in order of use, the total of 120 falls to 80 after the first and the loop stops. If
// the first is in use, the second goes instead, leaving 70. When too much is in use, the total
// stays above the bound.
void PackageStore::EvictBeyondBound() {
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& serial : fs::directory_iterator(root_, error)) {
        for (const auto& id : fs::directory_iterator(serial.path(), error)) {
            if (std::optional<Entry> entry = ReadEntry(id.path().string())) {
                total += entry->bytes;
                entries.push_back(std::move(*entry));
            }
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& entry : entries) {
        if (total <= maxBytes_) {
            break;
        }
        if (!inUse_.count(entry.folder)) {
            Drop(entry.folder);
            total -= entry.bytes;
        }
    }
}

}  // namespace updatedeck
