#pragma once

#include <string>

namespace updatedeck {

// Takes a written card out of the system as the desktop's own "eject" does: the file system
// unmounted, so that every byte is on the card, then the reader powered off, so that it can be
// pulled.
class CardEjector {
  public:
    virtual ~CardEjector() = default;
    // Whether the card mounted at `mountPoint` is a drive this ejector can take out.
    virtual bool CanEject(const std::string& mountPoint) = 0;
    // Empty when the card is out; else why not.
    virtual std::string Eject(const std::string& mountPoint) = 0;
};

// UDisks2 on the system bus, for a card whose block device it manages (the mount table at
// `mountInfoPath` names the device). Without UDisks2 no card can be ejected.
class UDisksCardEjector : public CardEjector {
  public:
    explicit UDisksCardEjector(std::string mountInfoPath)
        : mountInfoPath_(std::move(mountInfoPath)) {}
    bool CanEject(const std::string& mountPoint) override;
    std::string Eject(const std::string& mountPoint) override;

  private:
    std::string mountInfoPath_;
};

}  // namespace updatedeck
