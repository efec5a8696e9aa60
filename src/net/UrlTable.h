#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace updatedeck {

// The named endpoint URLs of the services, one value per key of UrlTableKeys(). Each run of the
// program has its own, filled from UrlXiaFa.ini while the login window initialises and only read
// afterwards.
class UrlTable {
  public:
    UrlTable();

    // Empty for a key the table does not know or the file did not hold.
    const std::string& Value(std::string_view key) const;

    // Reads every key from section "url" of the file, each cut to 259 characters. A missing
    // file leaves every value empty.
    void Load(const std::string& path);

    const std::vector<std::string>& Values() const { return values_; }

  private:
    std::vector<std::string> values_;
};

}  // namespace updatedeck
