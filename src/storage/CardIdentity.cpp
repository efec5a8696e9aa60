#include "CardIdentity.h"

#include "StorageLayout.h"
#include "app/ProfileFile.h"

namespace updatedeck {
namespace {

constexpr const char* kSection = "Info";
constexpr const char* kPasswordKey = "Password";
constexpr const char* kSerialKey = "SN";
constexpr std::size_t kValueMaxChars = 259;

}  // namespace

CardIdentity ReadCardIdentity(const std::string& cardDrive) {
    const std::string file = CardIdentityFile(cardDrive);
    return {ReadProfileString(file, kSection, kSerialKey, "", kValueMaxChars),
            ReadProfileString(file, kSection, kPasswordKey, "", kValueMaxChars)};
}

FileResult WriteCardIdentity(const std::string& cardDrive, const CardIdentity& identity) {
    const FileResult folder = EnsureFolder(CardSoftwareFolder(cardDrive));
    if (!folder.ok) {
        return folder;
    }
    return WriteProfileStrings(
        CardIdentityFile(cardDrive),
        {{kSection, kPasswordKey, identity.password}, {kSection, kSerialKey, identity.serialNo}});
}

}  // namespace updatedeck
