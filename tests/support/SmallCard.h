#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cstddef>
#include <string>

namespace updatedeck::testing {

// Makes `folder` a small file system of `kib` KiB (a tmpfs), so that writes into it run out of
// room as on a full card: ENOSPC, not the per-file limit of WriteLimit. The mount lives in a
// mount namespace of this test process only, so nothing stays mounted however the test ends.
// Mounting needs root; without it ok() is false and the test is to be skipped.
class SmallCard {
  public:
    SmallCard(const std::string& folder, std::size_t kib) {
        const std::string size = "size=" + std::to_string(kib) + "k";
        ok_ = unshare(CLONE_NEWNS) == 0 &&
              mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
              mount("small-card", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
        if (ok_) {
            folder_ = folder;
        }
    }
    ~SmallCard() {
        if (ok_) {
            umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallCard(const SmallCard&) = delete;
    SmallCard& operator=(const SmallCard&) = delete;

    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
    std::string folder_;
};

}  // namespace updatedeck::testing
