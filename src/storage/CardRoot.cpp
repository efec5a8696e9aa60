/*
 * Holds the card's root folder open and finds folders in it by name whatever their letter case,
 * working relative to that one handle. The constructor's outcome stays in check_, and later checks
 * and opens return it before they touch the card. A name is first resolved to the spelling on the
 * card, then opened or inspected under that spelling.
 */
#include "CardRoot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "StorageLayout.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

// What stands where a folder belongs, in words for the user's message.
std::string WhatIsThere(const struct stat& info) {
    // Can only match when the caller filled `info` without following links, as both callers here
    // do.
    if (S_ISLNK(info.st_mode)) {
        return "a symbolic link, not followed";
    }
    if (S_ISREG(info.st_mode)) {
        return "a file, not a folder";
    }
    return "a special file, not a folder";
}

}  // namespace

CardRoot::CardRoot(const std::string& cardDrive) : root_(DirHandle::Open(cardDrive)) {
    if (!root_.ok()) {
        check_ = CardCheck::Failed(cardDrive, root_.error());
    }
}

// The exact spelling wins; otherwise the lowest in byte order, so the choice does not hang on
// listing order: for "HB2", "Hb2" is taken before "hb2". A folder that cannot be listed gives
// nothing, like a missing name.
std::optional<std::string> CardRoot::FindNoCase(const DirHandle& folder, std::string_view name) {
    const std::string exact(name);
    struct stat info;
    if (fstatat(folder.fd(), exact.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return exact;
    }
    // Names only: the entries are not looked at one by one, so a folder of many entries costs
    // one pass over its listing.
    const int copy = fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
    // fdopendir takes over the descriptor and closedir closes it, hence the duplicate: the
    // caller's handle stays open.
    DIR* dir = copy >= 0 ? fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) {
            close(copy);
        }
        return std::nullopt;
    }
    // The duplicate shares its read position with the original, so an earlier listing could have
    // left it at the end.
    rewinddir(dir);
    std::optional<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (EqualsNoCase(entryName, name) && (!found || entryName < *found)) {
            found = std::string(entryName);
        }
    }
    closedir(dir);
    return found;
}

// A handle that is not ok with an ok `check` means the folder is absent and `create` was false.
DirHandle CardRoot::OpenFolder(std::string_view name, bool create, CardCheck& check) const {
    check = check_;
    if (!check.ok) {
        return {};
    }
    const std::optional<std::string> found = FindNoCase(root_, name);
    if (!found && !create) {
        return {};  // no such folder: nothing to refuse
    }
    const std::string entry = found.value_or(std::string(name));
    // EEXIST is let through: the open below decides whether what appeared meanwhile is usable.
    if (!found && mkdirat(root_.fd(), entry.c_str(), 0777) != 0 && errno != EEXIST) {
        check = CardCheck::Failed(entry, std::strerror(errno));
        return {};
    }
    DirHandle folder = root_.OpenChild(entry);
    if (!folder.ok()) {
        struct stat info;
        const bool present = fstatat(root_.fd(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        check = present && !S_ISDIR(info.st_mode) ? CardCheck::Untrusted(entry, WhatIsThere(info))
                                                  : CardCheck::Failed(entry, folder.error());
    }
    return folder;
}

DirHandle CardRoot::OpenSoftwareFolder(bool create, CardCheck& check) const {
    return OpenFolder(kCardSoftwareFolderName, create, check);
}

CardCheck CardRoot::CheckWorkFolders() const {
    if (!check_.ok) {
        return check_;
    }
    // A missing folder passes.
    for (const std::string_view name : {kCardSoftwareFolderName, kUnpackFolderName}) {
        const std::optional<std::string> entry = FindNoCase(root_, name);
        struct stat info;
        if (entry && fstatat(root_.fd(), entry->c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(info.st_mode)) {
            return CardCheck::Untrusted(*entry, WhatIsThere(info));
        }
    }
    return {};
}

}  // namespace updatedeck
