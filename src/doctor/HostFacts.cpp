/*
 * Answers each question with fresh system calls and keeps nothing between them, so a later
 * question sees later changes. A path that cannot be examined shows in the result, as exists or
 * measured left false, and not as an exception.
 */
#include "HostFacts.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace updatedeck {
namespace {

// getpwuid_r and getgrgid_r want a buffer whose right size only sysconf knows; this is ample
// for a name.
constexpr std::size_t kNameBuffer = 16384;

std::string UserName(unsigned uid) {
    std::vector<char> buffer(kNameBuffer);
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 with found still null means that no such user exists; the number then stands
    // in for the name, as in GroupName.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

std::string GroupName(unsigned gid) {
    std::vector<char> buffer(kNameBuffer);
    group entry{};
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return found->gr_name;
    }
    return std::to_string(gid);
}

}  // namespace

FileOwnership SystemHostFacts::Ownership(const std::string& path) const {
    struct stat info {};
    FileOwnership result;
    if (stat(path.c_str(), &info) != 0) {
        return result;
    }
    result.exists = true;
    result.uid = info.st_uid;
    result.gid = info.st_gid;
    result.mode = info.st_mode & 07777;
    result.owner = UserName(info.st_uid);
    result.group = GroupName(info.st_gid);
    return result;
}

bool SystemHostFacts::CanReadWrite(const std::string& path) const {
    // The effective ids decide what open() will allow, ACL entries (udev's uaccess) included.
    return faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
}

bool SystemHostFacts::Exists(const std::string& path) const {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

VolumeState SystemHostFacts::Volume(const std::string& folder) const {
    struct statvfs info {};
    VolumeState state;
    if (statvfs(folder.c_str(), &info) != 0) {
        return state;
    }
    state.measured = true;
    // f_bavail counts the blocks open to ordinary users, leaving out root's reserve, in units of
    // f_frsize. The cast comes first so that the product is 64 bits wide.
    state.freeBytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    // Creating a file in a folder takes search permission as well as write, hence X_OK.
    state.readOnly = (info.f_flag & ST_RDONLY) != 0 ||
                     faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0;
    return state;
}

UserIdentity SystemHostFacts::User() const {
    UserIdentity user;
    user.uid = geteuid();
    user.name = UserName(user.uid);
    // getgroups need not include the effective group, so it is added by hand and may appear twice.
    user.groups.push_back(getegid());
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        const int got = getgroups(count, groups.data());
        // A failed call returns -1, and the loop then adds nothing.
        for (int i = 0; i < got; ++i) {
            user.groups.push_back(groups[static_cast<std::size_t>(i)]);
        }
    }
    return user;
}

}  // namespace updatedeck
