#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DeviceLink.h"
#include "FirmwarePackage.h"
#include "PackageStaging.h"

namespace updatedeck {

struct SessionState;

// Package files the device already holds with the same digest, from an interrupted upgrade.
struct SkipList {
    std::vector<std::string> names;  // in package order
    std::uint64_t doneBytes = 0;     // lengthens the start step's time-out
    bool Contains(const std::string& name) const;
};

// The firmware upgrade: a package folder sent to the scanner file by file, in chunks of 4096
// bytes with a digest check per file, resuming what an interrupted run left on the device.
// Every failure has been shown to the user when a step gives false.
class FirmwareUpgrade {
  public:
    static constexpr std::size_t kChunkSize = 4096;

    FirmwareUpgrade(DeviceLink& link, const DeviceUi& ui);

    // Stages the firmware files and sends the staging folder. True only when the device took
    // the whole package and was restarted. The controls are enabled again on every path.
    bool RunFirmwareUpgrade(const SessionState& session, const UpgradeFolders& folders);
    // The same for a given package folder, without staging.
    bool SendPackageFolder(const std::string& folder);

    // The steps, in the order of a run.
    bool InspectPackage(const std::string& folder);
    bool QueryUpgradeState();
    bool ListDeviceFiles();
    bool TransferPackage();
    bool SendPackageFile(const PackageFile& file);

    const FirmwarePackage& Package() const { return package_; }
    const SkipList& Skips() const { return skips_; }

  private:
    using Payload = std::vector<std::uint8_t>;
    using Accept = std::function<bool(const Payload&)>;

    bool SendPackage(const std::string& folder);
    Payload AskUntilAnswered(const Payload& request, Milliseconds timeout, std::size_t minSize);
    bool AskAgainUntil(const Payload& request, Milliseconds timeout, Payload& answer, int times,
                       const Accept& accept, bool pause = true);
    bool Fail();
    bool CheckCapacity();
    bool CheckDevice();
    bool ConfirmUpgradeMode();
    bool SendChunk(const Payload& request);
    bool EndUpgrade();
    Payload StartRecord() const;
    Milliseconds StartTimeout() const;
    void AddProgress(std::uint64_t bytes);

    DeviceLink& link_;
    const DeviceUi& ui_;
    FirmwarePackage package_;
    SkipList skips_;
    std::uint64_t progressBytes_ = 0;
};

}  // namespace updatedeck
