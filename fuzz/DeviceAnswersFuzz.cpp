// The scanner's answers as the updater reads them: identity, versions, handshake, the mode
// query, the upgrade state, the file list and the capacity, through the real request steps on
// a port in memory. Each request is answered by the next record of the input (an empty record
// is silence, so time-outs and retries are reached too); the fake clock lets every wait pass at
// once.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FakeClock.h"
#include "FakePort.h"
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "Recorders.h"
#include "device/CComComm.h"
#include "device/DeviceCommands.h"
#include "device/DeviceLink.h"
#include "device/FirmwareUpgrade.h"
#include "device/Frame.h"
#include "device/FrameDecoder.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck::fuzz {
namespace {

using testing::Bytes;

// A small package folder, made once per process, for the steps that compare the device's
// state with the package.
const std::string& PackageFolder() {
    static const std::string folder = [] {
        const std::filesystem::path dir =
            std::filesystem::path(ScratchFolder()) / "App" / "UpradeDataFile";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "A.BIN", std::ios::binary) << std::string(300, 'a');
        std::ofstream(dir / "INFO.TXT", std::ios::binary) << "info";
        return dir.string();
    }();
    return folder;
}

class ScriptedScanner {
  public:
    ScriptedScanner(testing::FakePort& port, FuzzInput& input) : port_(port), input_(input) {
        port_.onWrite = [this](const Bytes& request) { Answer(request); };
    }

  private:
    void Answer(const Bytes& request) {
        std::uint8_t sequence = 0;
        decoder_.Reset();
        for (std::uint8_t byte : request) {
            if (decoder_.Feed(byte)) {
                sequence = decoder_.Sequence();
            }
        }
        const std::string_view answer = input_.Record();
        if (answer.empty() || answer.size() > frame::kMaxSendPayload) {
            return;
        }
        port_.Deliver(BuildFrame(sequence, reinterpret_cast<const std::uint8_t*>(answer.data()),
                                 answer.size(), true));
    }

    testing::FakePort& port_;
    FuzzInput& input_;
    FrameDecoder decoder_{frame::kFromPc};
};

void RunStep(std::uint8_t step, DeviceLink& link, const DeviceUi& ui) {
    FirmwareUpgrade upgrade(link, ui);
    switch (step % 7) {
        case 0:
            ReadDeviceIdentity(link);
            break;
        case 1:
            ReadVersionInfo(link);
            break;
        case 2:
            Handshake(link);
            break;
        case 3:
            PrepareDownloadMode(link);
            break;
        case 4:
            upgrade.ListDeviceFiles();
            break;
        case 5:
            upgrade.QueryUpgradeState();
            break;
        default:
            // Capacity, device check, mode, state, file list and the transfer, in order.
            upgrade.SendPackageFolder(PackageFolder());
            break;
    }
}

}  // namespace
}  // namespace updatedeck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace updatedeck;
    using namespace updatedeck::testing;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t step = input.Choice();
    FakeClock clock;
    FakePort port(clock);
    fuzz::ScriptedScanner scanner(port, input);
    RecordingMessageSink messages;
    RecordingProgress progress;
    RecordingControls controls;
    const DeviceUi ui{messages, progress, controls, TestTexts()};
    CComComm comm(port, clock, [] {});
    DeviceLink link(comm, clock, &ui);
    link.SetPortName("/dev/fuzz-scanner");
    if (link.OpenDeviceLink()) {
        fuzz::RunStep(step, link, ui);
    }
    return 0;
}
