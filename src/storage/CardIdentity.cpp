/*
 * Reads and writes the serial number and password kept in a small INI file inside the card's
 * software folder. Reading and writing share one path: CardRoot opens the folder, ReadIdentityFile
 * finds the file there and reads it up to a size limit, and each way of failing becomes a
 * CardCheck. A write merges its two values into the bytes it has just read and replaces the file
 * in one step.
 */
#include "CardIdentity.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "StorageLayout.h"
#include "app/FileIo.h"
#include "app/IniDocument.h"
#include "app/ProfileFile.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

constexpr const char* kSection = "Info";
constexpr const char* kPasswordKey = "Password";
constexpr const char* kSerialKey = "SN";
constexpr std::size_t kValueMaxChars = 259;

// The identity file of an open software folder, by its name there and its bytes (none when the
// folder has no identity file).
struct IdentityFile {
    std::string entry;  // card path, for messages
    std::string name;   // name in the software folder
    std::optional<std::string> bytes;
    CardCheck check;
};

IdentityFile ReadIdentityFile(const DirHandle& software, const std::string& softwareEntry) {
    IdentityFile file;
    // With no such file on the card the default spelling is used, which is also the name
    // WriteCardIdentity then creates.
    file.name =
        CardRoot::FindNoCase(software, kIdentityFileName).value_or(std::string(kIdentityFileName));
    file.entry = softwareEntry + "/" + file.name;
    std::string bytes;
    switch (ReadSmallFileAt(software.fd(), file.name, kCardIniMaxBytes, bytes)) {
        case SmallFileRead::Read:
            file.bytes = std::move(bytes);
            break;
        // Not an error: `check` stays ok and `bytes` stays empty, which is how callers tell an
        // absent file from one that was refused.
        case SmallFileRead::Missing:
            break;
        case SmallFileRead::NotRegular:
            file.check = CardCheck::Untrusted(file.entry,
                                              "not a regular file (a link, a FIFO or "
                                              "a device), not read");
            break;
        case SmallFileRead::TooLarge:
            file.check = CardCheck::Untrusted(
                file.entry, "larger than " + std::to_string(kCardIniMaxBytes) + " bytes, not read");
            break;
        case SmallFileRead::Failed:
            file.check = CardCheck::Failed(file.entry, std::strerror(errno));
            break;
    }
    return file;
}

std::string SoftwareEntry(const CardRoot& card) {
    return CardRoot::FindNoCase(card.handle(), kCardSoftwareFolderName)
        .value_or(std::string(kCardSoftwareFolderName));
}

// A missing key gives an empty string, and a longer value is cut to kValueMaxChars.
std::string Value(const IniDocument& document, const char* key) {
    return Utf8Truncate(document.Get(kSection, key).value_or(""), kValueMaxChars);
}

}  // namespace

CardIdentityReading ReadCardIdentityChecked(const std::string& cardDrive) {
    CardIdentityReading reading;
    const CardRoot card(cardDrive);
    const DirHandle software = card.OpenSoftwareFolder(false, reading.check);
    if (!software.ok()) {
        return reading;
    }
    const IdentityFile file = ReadIdentityFile(software, SoftwareEntry(card));
    reading.check = file.check;
    if (file.bytes) {
        IniDocument document;
        ParseProfile(*file.bytes, document);
        // Serial number first, as CardIdentity declares its fields; both are strings, so a swap
        // would still compile.
        reading.identity = {Value(document, kSerialKey), Value(document, kPasswordKey)};
    }
    return reading;
}

CardIdentity ReadCardIdentity(const std::string& cardDrive) {
    return ReadCardIdentityChecked(cardDrive).identity;
}

CardCheck WriteCardIdentity(const std::string& cardDrive, const CardIdentity& identity) {
    const std::vector<ProfileEntry> entries = {{kSection, kPasswordKey, identity.password},
                                               {kSection, kSerialKey, identity.serialNo}};
    std::string bytes;
    // A trial run without the card: values that cannot be stored are refused here, before
    // OpenSoftwareFolder may create a folder.
    if (const FileResult valid =
            ProfileWithEntries(std::string(kIdentityFileName), nullptr, entries, bytes);
        !valid.ok) {
        return CardCheck::Failed({}, valid.error);
    }
    const CardRoot card(cardDrive);
    CardCheck check;
    const DirHandle software = card.OpenSoftwareFolder(true, check);
    if (!software.ok()) {
        return check;
    }
    const IdentityFile file = ReadIdentityFile(software, SoftwareEntry(card));
    // A link, an oversized file or an unreadable one stops the write, so it is not replaced by a
    // fresh file.
    if (!file.check.ok) {
        return file.check;
    }
    // The same entries passed this call above; now they are merged into the present content, or
    // start a new file when there is none.
    ProfileWithEntries(file.entry, file.bytes ? &*file.bytes : nullptr, entries, bytes);
    const FileResult written = WriteFileAtomicallyAt(software.fd(), file.name, bytes);
    return written.ok ? CardCheck{} : CardCheck::Failed(file.entry, written.error);
}

}  // namespace updatedeck
