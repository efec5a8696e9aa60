#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace updatedeck::testing {

// A real exFAT file system, as on an SDXC card: an image file on a loop device, formatted with
// mkfs.exfat and mounted with the FUSE driver (exfat-fuse), so names are checked, letter case is
// ignored and links cannot be made. Needs root, /dev/fuse, a free loop device and the tools;
// without them ok() is false and whyNot() says what is missing, for GTEST_SKIP:
//
//     const ExfatCard card(64);
//     if (!card.ok()) GTEST_SKIP() << card.whyNot();
//
// The destructor unmounts the file system and frees the loop device and the image.
class ExfatCard {
  public:
    explicit ExfatCard(std::size_t mib);
    ~ExfatCard();
    ExfatCard(const ExfatCard&) = delete;
    ExfatCard& operator=(const ExfatCard&) = delete;

    bool ok() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }
    // The mount point: the card's root.
    const std::string& root() const { return mountPoint_; }
    const std::string& device() const { return device_; }
    // Detaches the mount at once (umount -l), as when the card is pulled out during a write;
    // the FUSE process ends, and later accesses below root() fail.
    void LazyUnmount();

  private:
    bool Prepare(std::size_t mib);
    bool AttachLoop();
    bool Run(const std::vector<std::string>& command);

    std::string folder_;  // holds the image and the mount point
    std::string image_;
    std::string mountPoint_;
    std::string device_;  // /dev/loopN
    int loopFd_ = -1;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace updatedeck::testing
