#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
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

// Which step of an upgrade failed and why, in English for the trace and the command line; the
// user is shown the localised message, which cannot tell one failure from another.
struct UpgradeFailure {
    std::string step;    // "sending chunk 3 of A.BIN"
    std::string reason;  // "no answer within 15000 ms after 4 tries"
    bool Failed() const { return !step.empty(); }
    std::string Text() const { return step + ": " + reason; }
};

// The firmware upgrade: a package folder sent to the scanner file by file, in chunks of 4096
// bytes with a digest check per file, resuming what an interrupted run left on the device.
// When a step gives false, the failing step and its reason are kept in Failure() and written to
// the device trace; the user has been shown "UpgradeFail" or the port message, except when the
// check of the device (handshake, identity, versions) fails, which shows nothing.
class FirmwareUpgrade {
  public:
    static constexpr std::size_t kChunkSize = 4096;

    FirmwareUpgrade(DeviceLink& link, const DeviceUi& ui);

    // Stages the firmware files and sends the staging folder. True only when the device took
    // the whole package and was restarted. The controls are enabled again on every path.
    bool RunFirmwareUpgrade(const SessionState& session, const UpgradeFolders& folders);
    // The same for a given package folder, without staging.
    bool SendPackageFolder(const std::string& folder);
    // Whether a successful upgrade shows its success message (it does unless told otherwise);
    // a caller that has missing parts of its own to tell turns it off.
    void AnnounceSuccess(bool announce) { announceSuccess_ = announce; }

    // The steps, in the order of a run.
    bool InspectPackage(const std::string& folder);
    bool QueryUpgradeState();
    bool ListDeviceFiles();
    bool TransferPackage();
    bool SendPackageFile(const PackageFile& file);

    const FirmwarePackage& Package() const { return package_; }
    const SkipList& Skips() const { return skips_; }
    // Why the last run failed; empty (not Failed()) after a run that succeeded.
    const UpgradeFailure& Failure() const { return failure_; }
    // The failure as one line, followed by what staging left behind when it did.
    std::string FailureText() const;

  private:
    using Payload = std::vector<std::uint8_t>;
    using Accept = std::function<bool(const Payload&)>;

    // The requests of the step being run and what came of the last one, for its reason.
    struct Asking {
        int tries = 0;
        Milliseconds timeout{0};
        bool lost = false;  // the port broke and could not be opened again
        Payload answer;
    };

    bool SendAndEnable(const std::string& folder);
    bool SendPackage(const std::string& folder);
    Payload Ask(const Payload& request, Milliseconds timeout);
    Payload AskUntilAnswered(const Payload& request, Milliseconds timeout, std::size_t minSize);
    bool AskAgainUntil(const Payload& request, Milliseconds timeout, Payload& answer, int times,
                       const Accept& accept, bool pause = true);
    std::string AnswerProblem(std::uint8_t kind, std::uint8_t operation) const;
    std::string PortProblem();
    // Keeps the failure and traces it; Fail also shows "UpgradeFail", Note shows nothing (the
    // port message has been shown, or the caller decides).
    bool Fail(std::string step, std::string reason);
    bool Note(std::string step, std::string reason);
    bool CheckCapacity();
    bool CheckDevice();
    bool ConfirmUpgradeMode();
    bool SendFileHeader(const PackageFile& file);
    bool SendFileData(const PackageFile& file, std::ifstream& in);
    bool CheckFileDigest(const PackageFile& file);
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
    Asking asking_;
    UpgradeFailure failure_;
    std::string stagingProblem_;
    bool announceSuccess_ = true;
    int portMessagesAtStart_ = 0;
};

}  // namespace updatedeck
