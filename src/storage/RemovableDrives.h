#pragma once

#include <string>
#include <vector>

#include "app/AppSettings.h"

namespace updatedeck {

// The removable drives by their mount points, sorted, each once. `ok` is false (with the
// system's reason) when the mount table could not be read; the list is then empty.
struct DriveListResult {
    bool ok = false;
    std::string error;
    std::vector<std::string> drives;
};

// Where the card chooser, the card scan and the command line get the drives from; tests and
// windows replace it.
class DriveList {
  public:
    virtual ~DriveList() = default;
    virtual DriveListResult FindRemovableDrives() const = 0;
};

// The drives of this machine: the mount table and sysfs named by the device settings.
class SystemDriveList : public DriveList {
  public:
    explicit SystemDriveList(AppSettings::Device roots) : roots_(std::move(roots)) {}
    DriveListResult FindRemovableDrives() const override;

  private:
    AppSettings::Device roots_;
};

// A mount is a removable drive when its source is a block device whose disk says
// "removable" in sysfs, or whose disk hangs on a USB bus.
DriveListResult FindRemovableDrives(const std::string& mountInfoPath, const std::string& sysRoot);

}  // namespace updatedeck
