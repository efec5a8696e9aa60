#include "FirmwareUpgrade.h"

#include <algorithm>
#include <fstream>

#include "DeviceCommands.h"
#include "Payload.h"
#include "app/CMD5CHECK.h"
#include "app/SessionState.h"
#include "app/TextCodec.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

constexpr std::uint8_t kUpgrade = 0x24;
constexpr std::uint8_t kUpgradeAnswer = 0x64;
constexpr std::uint8_t kBusy = 0x19;
constexpr int kRepeats = 5;
constexpr int kBusyLimit = 3;
constexpr std::size_t kDeviceNameKept = 64;
constexpr std::size_t kListNameKept = 32;
constexpr std::size_t kDigestChars = 32;
constexpr std::uint64_t kCapacityReserve = 1310720;

// The device takes one byte per character of a file name: the low 8 bits of its code.
std::string LowBytesOfChars(const std::string& text) {
    std::string bytes;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharLength(text, pos);
        auto lead = static_cast<unsigned char>(text[pos]);
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            code = (code << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
        }
        bytes += static_cast<char>(code & 0xFF);
        pos += length;
    }
    return bytes;
}

bool IsOk(std::uint8_t operation, const std::vector<std::uint8_t>& answer) {
    return IsSuccess(answer, kUpgradeAnswer, operation);
}

// A field of the upgrade state: 2-byte length and that many bytes, at most 64 of them kept.
bool ReadStateName(PayloadReader& reader, std::string& name) {
    std::uint16_t length = 0;
    std::string bytes;
    if (!reader.U16(length) || !reader.Bytes(length, bytes)) {
        return false;
    }
    name = UpToTerminator(bytes).substr(0, kDeviceNameKept);
    return true;
}

struct DeviceFileEntry {
    std::string name;
    std::string digest;
};

std::vector<DeviceFileEntry> ParseFileList(const std::vector<std::uint8_t>& answer) {
    std::vector<DeviceFileEntry> entries;
    PayloadReader reader(answer, 2);
    std::uint16_t count = 0;
    if (!reader.U16(count)) {
        return entries;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t length = 0;
        DeviceFileEntry entry;
        if (!reader.U16(length) || !reader.Bytes(length, entry.name) ||
            !reader.Bytes(kDigestChars, entry.digest)) {
            break;
        }
        entry.name = UpToTerminator(entry.name).substr(0, kListNameKept);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace

bool SkipList::Contains(const std::string& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

FirmwareUpgrade::FirmwareUpgrade(DeviceLink& link, const DeviceUi& ui) : link_(link), ui_(ui) {}

bool FirmwareUpgrade::Fail() {
    ui_.ShowUpgradeFail();
    return false;
}

FirmwareUpgrade::Payload FirmwareUpgrade::AskUntilAnswered(const Payload& request,
                                                           Milliseconds timeout,
                                                           std::size_t minSize) {
    for (int i = 0; i < link_.Timings().unansweredLimit; ++i) {
        ExchangeResult result = link_.Exchange(request, timeout);
        if (result.answer.size() >= minSize && result.Answered()) {
            return std::move(result.answer);
        }
    }
    return {};
}

bool FirmwareUpgrade::AskAgainUntil(const Payload& request, Milliseconds timeout, Payload& answer,
                                    int times, const Accept& accept, bool pause) {
    for (int i = 0; i < times && !accept(answer); ++i) {
        if (pause) {
            link_.Pause(link_.Timings().retryPause);
        }
        answer = link_.Exchange(request, timeout).answer;
    }
    return accept(answer);
}

bool FirmwareUpgrade::RunFirmwareUpgrade(const SessionState& session,
                                         const UpgradeFolders& folders) {
    StagePackage(session, folders);
    return SendPackageFolder(folders.stagingDir);
}

bool FirmwareUpgrade::SendPackageFolder(const std::string& folder) {
    const bool succeeded = SendPackage(folder);
    ui_.controls.SetControlsEnabled(true);
    return succeeded;
}

bool FirmwareUpgrade::SendPackage(const std::string& folder) {
    if (!InspectPackage(folder) || !link_.OpenDeviceLink()) {
        return false;
    }
    if (!ConfirmUpgradeMode()) {
        return Fail();
    }
    if (Handshake(link_) != kHandshakeOk) {
        return Fail();
    }
    if (!QueryUpgradeState()) {
        return false;
    }
    progressBytes_ = 0;
    ui_.progress.SetRange(0, static_cast<int>(package_.totalSize / 1024));
    ui_.progress.SetStep(1);
    ui_.progress.SetPosition(0);
    return TransferPackage();
}

bool FirmwareUpgrade::ConfirmUpgradeMode() {
    const Payload request{0x21, 0x14};
    Payload answer = AskUntilAnswered(request, link_.Timings().query, 3);
    const bool isMode =
        AskAgainUntil(request, link_.Timings().query, answer, link_.Timings().unansweredLimit,
                      [](const Payload& a) { return StartsWith(a, 0x61, 0x14); });
    return isMode && answer.size() >= 3 && answer[2] == 0;
}

bool FirmwareUpgrade::InspectPackage(const std::string& folder) {
    if (ScanPackageFolder(folder, package_) != PackageScan::Ok) {
        return Fail();
    }
    return CheckCapacity() && CheckDevice();
}

bool FirmwareUpgrade::CheckCapacity() {
    const ExchangeResult result = link_.Exchange({kUpgrade, 0x88}, link_.Timings().query);
    const Payload& answer = result.answer;
    if (answer.size() < 3 || answer.size() >= kAnswerLimit || answer[0] != 0x23 ||
        answer[2] != 0x24 || (answer[1] != 8 && answer[1] != 1)) {
        return Fail();
    }
    const std::uint64_t capacity = (answer[1] == 8 ? 128ULL : 32ULL) * 1024 * 1024;
    if (capacity - kCapacityReserve < package_.roundedTotal) {
        return Fail();
    }
    return true;
}

bool FirmwareUpgrade::CheckDevice() {
    if (!link_.OpenDeviceLink()) {
        return false;
    }
    if (Handshake(link_) != kHandshakeOk) {
        link_.Comm().ClosePort();
        return false;
    }
    return ReadVersionInfo(link_).has_value() && ReadDeviceIdentity(link_).has_value();
}

bool FirmwareUpgrade::QueryUpgradeState() {
    skips_ = SkipList{};
    Payload answer;
    for (int busy = 0;; ++busy) {
        answer = link_.Exchange({kUpgrade, 0x06}, link_.Timings().query).answer;
        if (!StartsWith(answer, kUpgradeAnswer, 0x06)) {
            return true;  // no interrupted upgrade on the device
        }
        if (answer.size() < 3 || answer[2] != kBusy) {
            break;
        }
        if (busy + 1 >= kBusyLimit) {
            return Fail();
        }
        link_.Pause(link_.Timings().busyPause);
    }
    PayloadReader reader(answer, 2);
    std::string parent, folder, info;
    std::uint8_t marker = 1;
    if (!ReadStateName(reader, parent) || !ReadStateName(reader, folder) ||
        !ReadStateName(reader, info) || !reader.Byte(marker)) {
        return true;
    }
    const bool samePackage = parent == WideToAnsi(package_.parentName) &&
                             folder == WideToAnsi(package_.folderName) &&
                             info == WideToAnsi(package_.infoFileName);
    if (samePackage && marker == 0 && !ListDeviceFiles()) {
        skips_ = SkipList{};
    }
    if (skips_.names.size() == package_.files.size()) {
        skips_ = SkipList{};  // everything there already: start afresh rather than send nothing
    }
    return true;
}

bool FirmwareUpgrade::ListDeviceFiles() {
    const Payload request{kUpgrade, 0x08};
    // Which pair marks the answer has not been settled with the device: both are taken.
    const auto isList = [](const Payload& a) {
        return StartsWith(a, kUpgradeAnswer, 0x08) || StartsWith(a, kUpgradeAnswer, 0x00);
    };
    Payload answer = AskUntilAnswered(request, link_.Timings().query, 3);
    if (!AskAgainUntil(request, link_.Timings().query, answer, kRepeats, isList)) {
        return false;
    }
    const std::vector<DeviceFileEntry> entries = ParseFileList(answer);
    skips_ = SkipList{};
    for (std::size_t f = 0; f < package_.files.size(); ++f) {
        const PackageFile& file = package_.files[f];
        const std::string wireName = LowBytesOfChars(file.name);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (entries[e].name != wireName || entries[e].digest != file.digest) {
                continue;
            }
            skips_.names.push_back(file.name);
            if (!(f == 0 && e == 0)) {
                skips_.doneBytes += file.size;
            }
            break;
        }
    }
    return true;
}

FirmwareUpgrade::Payload FirmwareUpgrade::StartRecord() const {
    const bool resume = !skips_.names.empty();
    PayloadWriter writer(kUpgrade, 0x01);
    writer.TextField(WideToAnsi(package_.parentName))
        .TextField(WideToAnsi(package_.folderName))
        .TextField(WideToAnsi(package_.infoFileName))
        .U16(static_cast<std::uint16_t>(package_.files.size()))
        .U32(static_cast<std::uint32_t>(package_.totalSize))
        .Byte(resume ? 0 : 1)
        .U16(static_cast<std::uint16_t>(skips_.names.size()));
    for (const std::string& name : skips_.names) {
        writer.TextField(WideToAnsi(name));
    }
    return writer.Get();
}

Milliseconds FirmwareUpgrade::StartTimeout() const {
    Milliseconds timeout = link_.Timings().start;
    if (!skips_.names.empty()) {
        timeout += Milliseconds(link_.Timings().startPerThousandBytes *
                                static_cast<long long>(skips_.doneBytes / 1000));
    }
    return timeout;
}

void FirmwareUpgrade::AddProgress(std::uint64_t bytes) {
    progressBytes_ += bytes;
    ui_.progress.SetPosition(static_cast<int>(progressBytes_ / 1024));
}

bool FirmwareUpgrade::TransferPackage() {
    const Payload start = StartRecord();
    Payload answer = AskUntilAnswered(start, StartTimeout(), 3);
    if (!AskAgainUntil(start, StartTimeout(), answer, kRepeats,
                       [](const Payload& a) { return IsOk(0x01, a); })) {
        return Fail();
    }
    for (const PackageFile& file : package_.files) {
        if (skips_.Contains(file.name)) {
            AddProgress(file.size);
            continue;
        }
        if (!SendPackageFile(file)) {
            return false;
        }
    }
    return EndUpgrade();
}

bool FirmwareUpgrade::EndUpgrade() {
    const Payload end{kUpgrade, 0x05};
    Payload answer = AskUntilAnswered(end, link_.Timings().end, 3);
    if (!IsOk(0x05, answer)) {
        answer = link_.Exchange(end, link_.Timings().endRetry).answer;
    }
    if (!IsOk(0x05, answer)) {
        return Fail();
    }
    link_.SendOnly({0x21, 0x11});
    link_.Pause(link_.Timings().busyPause);
    ui_.ShowUpgradeSuccess();
    ui_.controls.SetControlsEnabled(true);
    link_.Comm().ClosePort();
    return true;
}

bool FirmwareUpgrade::SendChunk(const Payload& request) {
    Payload answer = link_.Exchange(request, link_.Timings().chunk).answer;
    return AskAgainUntil(
        request, link_.Timings().chunk, answer, 3, [](const Payload& a) { return IsOk(0x03, a); },
        false);
}

bool FirmwareUpgrade::SendPackageFile(const PackageFile& file) {
    const std::string path = package_.FilePath(file);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail();
    }
    const std::string wireName = LowBytesOfChars(file.name);
    PayloadWriter header(kUpgrade, 0x02);
    header.U16(static_cast<std::uint16_t>(wireName.size() + 1))
        .Bytes(wireName)
        .Byte(0)
        .U32(static_cast<std::uint32_t>(file.size));
    Payload answer = AskUntilAnswered(header.Get(), link_.Timings().fileHeader, 1);
    if (!AskAgainUntil(header.Get(), link_.Timings().fileHeader, answer, 6,
                       [](const Payload& a) { return IsOk(0x02, a); })) {
        return Fail();
    }
    std::vector<char> chunk(kChunkSize);
    std::uint64_t offset = 0;
    while (offset < file.size) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, file.size - offset));
        if (!in.read(chunk.data(), static_cast<std::streamsize>(wanted))) {
            return Fail();
        }
        PayloadWriter request(kUpgrade, 0x03);
        request.U32(static_cast<std::uint32_t>(offset))
            .U16(static_cast<std::uint16_t>(wanted))
            .Bytes(chunk.data(), wanted);
        if (!SendChunk(request.Get())) {
            return Fail();
        }
        offset += wanted;
        AddProgress(wanted);
    }
    char digest[CMD5CHECK::kDigestTextSize] = {};
    if (!CMD5CHECK::MD5File(path, digest)) {
        return Fail();
    }
    PayloadWriter check(kUpgrade, 0x04);
    check.Bytes(digest, kDigestChars);
    answer = AskUntilAnswered(check.Get(), link_.Timings().digest, 1);
    if (!AskAgainUntil(check.Get(), link_.Timings().digest, answer, kRepeats,
                       [](const Payload& a) { return IsOk(0x04, a); })) {
        return Fail();
    }
    return true;
}

}  // namespace updatedeck
