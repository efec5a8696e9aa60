#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace updatedeck::sim {

struct SimAccount {
    std::string name;
    std::string passwordSha256;  // hex digest; the password itself is never kept
    std::string userId;
    std::string token;
};

// The accounts of the simulated account service, kept in memory and, when a file is given,
// in accounts.json (rewritten on every change). Safe to use from several server threads.
class SimAccounts {
  public:
    enum class LoginResult { Ok, UnknownName, WrongPassword };
    enum class CreateResult { Ok, NameTaken };

    // Reads the file when it exists; a missing file starts with the demo account.
    bool Open(const std::string& path, std::string& error);
    // Adds or replaces an account; an empty user id takes the next free one.
    SimAccount Add(const std::string& name, const std::string& password,
                   const std::string& userId = {});

    LoginResult Login(const std::string& name, const std::string& password,
                      SimAccount& account) const;
    CreateResult Create(const std::string& name, const std::string& password, SimAccount& account);
    std::optional<SimAccount> Find(const std::string& name) const;
    // The account a signed request names by its user id ("cc"), for checking its signature.
    std::optional<SimAccount> FindByUserId(const std::string& userId) const;

    static constexpr const char* kDemoName = "demo";
    static constexpr const char* kDemoPassword = "demo1234";

  private:
    SimAccount AddLocked(const std::string& name, const std::string& password,
                         const std::string& userId);
    void SaveLocked() const;
    std::string NextUserIdLocked() const;

    mutable std::mutex mutex_;
    std::string path_;
    std::vector<SimAccount> accounts_;
};

std::string Sha256Hex(const std::string& text);
std::string RandomHex(std::size_t bytes);

}  // namespace updatedeck::sim
