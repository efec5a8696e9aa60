#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updatedeck {

// A file's owner and permission bits, with the names the system gives them.
struct FileOwnership {
    bool exists = false;
    unsigned uid = 0;
    unsigned gid = 0;
    unsigned mode = 0;  // the permission bits only (0600)
    std::string owner;  // the user's name, else the number
    std::string group;  // likewise
};

// What a folder's file system says about writing there.
struct VolumeState {
    bool measured = false;  // false: the folder is gone or the file system would not say
    bool readOnly = false;  // mounted read-only, or this user may not write to the folder
    std::uint64_t freeBytes = 0;
};

// The user running the check.
struct UserIdentity {
    unsigned uid = 0;
    std::string name;
    std::vector<unsigned> groups;  // the primary group and every supplementary one
};

// What the system check asks the machine about files and the user; tests answer from tables,
// since a test run as root can open and write anything.
class HostFacts {
  public:
    virtual ~HostFacts() = default;
    virtual FileOwnership Ownership(const std::string& path) const = 0;
    // Whether this user may open the file for reading and writing (mode bits and ACLs alike).
    virtual bool CanReadWrite(const std::string& path) const = 0;
    virtual bool Exists(const std::string& path) const = 0;
    virtual VolumeState Volume(const std::string& folder) const = 0;
    virtual UserIdentity User() const = 0;
};

// The answers of this machine.
class SystemHostFacts : public HostFacts {
  public:
    FileOwnership Ownership(const std::string& path) const override;
    bool CanReadWrite(const std::string& path) const override;
    bool Exists(const std::string& path) const override;
    VolumeState Volume(const std::string& folder) const override;
    UserIdentity User() const override;
};

}  // namespace updatedeck
