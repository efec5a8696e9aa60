/*
 * Sends a firmware package folder to the scanner over a DeviceLink, as one run of requests and
 * answers. Both entry points meet in SendAndEnable and SendPackage, which scan the folder, compare
 * its size with the device's room, check the device and ask about an interrupted upgrade before
 * the transfer starts. That last question fills skips_, which the start record, its time-out and
 * the file loop read, so it must come before TransferPackage. Ask keeps the outcome of the latest
 * request in asking_, from which AnswerProblem words a failure for Fail to store in failure_.
 */
#include "FirmwareUpgrade.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "DeviceCommands.h"
#include "DeviceTrace.h"
#include "Payload.h"
#include "app/CMD5CHECK.h"
#include "app/SessionState.h"
#include "app/TextCodec.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

// First byte of the upgrade requests; the second byte selects the operation. Answers normally
// carry the first byte plus 0x40, so 0x24 is answered by 0x64 and the mode question 0x21 by 0x61.
// The capacity answer is the exception and starts with 0x23.
constexpr std::uint8_t kUpgrade = 0x24;
constexpr std::uint8_t kUpgradeAnswer = 0x64;
constexpr std::uint8_t kBusy = 0x19;
// Sends that AskAgainUntil may add to the first round. With unansweredLimit at 5, a device that
// stays silent on the start record is asked 5 + 5 times before the step fails.
constexpr int kRepeats = 5;
constexpr int kBusyLimit = 3;
constexpr std::size_t kDeviceNameKept = 64;
constexpr std::size_t kListNameKept = 32;
constexpr std::size_t kDigestChars = 32;
// 1.25 MiB of the device's capacity that a package may not use.
constexpr std::uint64_t kCapacityReserve = 1310720;
constexpr std::size_t kAnswerBytesShown = 16;

// The device takes one byte per character of a file name: the low 8 bits of its code.
std::string LowBytesOfChars(const std::string& text) {
    std::string bytes;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8CharLength(text, pos);
        auto lead = static_cast<unsigned char>(text[pos]);
        // The shift leaves just the code bits of a lead byte: mask 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. For C3 A9, 0xC3 gives 3, and the loop makes it (3 << 6) | 0x29 =
        // 0xE9, one byte on the wire. A code above 0xFF loses its upper bits: U+4E2D is sent as
        // 0x2D.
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
    // The full announced length is read even when the name is cut afterwards, so that the reader
    // stands at the next field.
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

// After the two leading bytes come a 2-byte count and, for each file, a 2-byte name length, the
// name and 32 digest characters without a length of their own.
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
            // An answer that ends early keeps the entries read whole before the break. The files
            // lost from the list are simply sent again.
            break;
        }
        entry.name = UpToTerminator(entry.name).substr(0, kListNameKept);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The system's text for the error of the call that just failed.
std::string SystemErrorText() {
    // Streams need not set errno, so callers clear it before the operation; zero here means that
    // the system gave no reason.
    return errno != 0 ? std::strerror(errno) : "read failed";
}

std::string HexByte(std::uint8_t byte) {
    return "0x" + DeviceTrace::Hex(&byte, 1);
}

// An answer as the trace shows it (the device password masked), its first bytes only.
std::string ShownAnswer(const std::vector<std::uint8_t>& answer) {
    const std::size_t count = std::min(answer.size(), kAnswerBytesShown);
    std::string text = DeviceTrace::FormatReceived(answer.data(), count);
    return count < answer.size() ? text + " ..." : text;
}

// Call it only with a result other than kHandshakeOk: the default case words any code it does not
// know as a refusal.
std::string HandshakeProblem(int result, Milliseconds timeout) {
    switch (result) {
        case kHandshakeNoAnswer:
            return "no answer within " + std::to_string(timeout.count()) + " ms";
        case kHandshakeSecondSendFailed:
            return "its second step could not be sent";
        case kHandshakeReopenFailed:
            return "the port could not be opened again after a failed send";
        default:
            return "the device refused it";
    }
}

}  // namespace

bool SkipList::Contains(const std::string& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Both arguments are kept by reference and must outlive this object, so a temporary DeviceUi must
// not be passed.
FirmwareUpgrade::FirmwareUpgrade(DeviceLink& link, const DeviceUi& ui) : link_(link), ui_(ui) {}

// A staging problem shows up here only beside a failed run. When the run succeeds the text is
// empty, even if some files were not moved.
std::string FirmwareUpgrade::FailureText() const {
    if (!failure_.Failed()) {
        return {};
    }
    return stagingProblem_.empty() ? failure_.Text()
                                   : failure_.Text() + " (staging: " + stagingProblem_ + ")";
}

// The result is false in every case, so that a step can record its failure and end in one return
// statement. A later call replaces the failure kept before.
bool FirmwareUpgrade::Note(std::string step, std::string reason) {
    failure_ = UpgradeFailure{std::move(step), std::move(reason)};
    DeviceTrace::Failed(failure_.Text());
    return false;
}

// Whether the box appears depends on the count SendAndEnable took at the start of the run. A step
// called directly is compared with the count from the last run, or with 0 before the first.
bool FirmwareUpgrade::Fail(std::string step, std::string reason) {
    Note(std::move(step), std::move(reason));
    // A scanner pulled out mid-transfer has already been reported by the link as unreachable;
    // a second box saying the same in other words only confuses.
    if (link_.PortMessagesShown() == portMessagesAtStart_) {
        ui_.ShowUpgradeFail();
    }
    return false;
}

// Tries add up until asking_ is reset, so a step that reports through AnswerProblem must reset it
// before its first request; otherwise the sends of an earlier step would be counted in its reason.
FirmwareUpgrade::Payload FirmwareUpgrade::Ask(const Payload& request, Milliseconds timeout) {
    ExchangeResult result = link_.Exchange(request, timeout);
    ++asking_.tries;
    asking_.timeout = timeout;
    asking_.lost = result.reopenFailed;
    // Copied here because the next statement moves the answer out to the caller.
    asking_.answer = result.answer;
    return std::move(result.answer);
}

// Accepts the first answer of at least minSize bytes, whatever it says; judging it is left to
// AskAgainUntil. A shorter answer counts as none. Sends follow each other without a pause, and an
// empty payload is returned once the limit is used up.
FirmwareUpgrade::Payload FirmwareUpgrade::AskUntilAnswered(const Payload& request,
                                                           Milliseconds timeout,
                                                           std::size_t minSize) {
    for (int i = 0; i < link_.Timings().unansweredLimit; ++i) {
        Payload answer = Ask(request, timeout);
        if (answer.size() >= minSize) {
            return answer;
        }
    }
    return {};
}

// The answer already at hand is tested first, so nothing is sent if it will do. It may be empty
// after a silent first round, so accept has to cope with that. The two rounds add up: a silent
// device gets the file header 5 + 6 times, which at 12 s each and six pauses of 0.5 s takes 135 s
// with the default timings.
bool FirmwareUpgrade::AskAgainUntil(const Payload& request, Milliseconds timeout, Payload& answer,
                                    int times, const Accept& accept, bool pause) {
    for (int i = 0; i < times && !accept(answer); ++i) {
        if (pause) {
            link_.Pause(link_.Timings().retryPause);
        }
        answer = Ask(request, timeout);
    }
    // The loop can end on its count with the newest answer still untested, so it is judged once
    // more here.
    return accept(answer);
}

// Why the requests of the step came to nothing, judged by the last of them: an answer of class
// `kind` and `operation` carries its status in the third byte.
std::string FirmwareUpgrade::AnswerProblem(std::uint8_t kind, std::uint8_t operation) const {
    const std::string after =
        asking_.tries > 1 ? " after " + std::to_string(asking_.tries) + " tries" : "";
    const Payload& answer = asking_.answer;
    // A lost port is tested before the empty answer, so that the loss is named and not reported as
    // a time-out.
    if (asking_.lost) {
        return "the port was lost and could not be opened again (" +
               link_.Comm().LastOpenResult().detail + ")" + after;
    }
    if (answer.empty()) {
        return "no answer within " + std::to_string(asking_.timeout.count()) + " ms" + after;
    }
    if (answer.size() >= 3 && StartsWith(answer, kind, operation)) {
        return "the device answered status " + HexByte(answer[2]) + after;
    }
    return "unexpected answer " + ShownAnswer(answer) + after;
}

std::string FirmwareUpgrade::PortProblem() {
    const std::string name = link_.PortName();
    if (name.empty()) {
        return "no scanner port is known";
    }
    const std::string& detail = link_.Comm().LastOpenResult().detail;
    return detail.empty() ? name + ": cannot be opened" : detail;
}

bool FirmwareUpgrade::RunFirmwareUpgrade(const SessionState& session,
                                         const UpgradeFolders& folders) {
    const StageResult staged = StagePackage(session, folders);
    // SendAndEnable clears failure_ but not this text, so both entry points have to set or clear
    // it before they call it.
    stagingProblem_.clear();
    if (staged.failed > 0) {
        // Not an end of the run: the files stay in their folder for the next one.
        stagingProblem_ =
            std::to_string(staged.failed) + " file(s) not moved, first " + staged.firstFailure;
        DeviceTrace::Failed("staging the package: " + stagingProblem_);
    }
    return SendAndEnable(folders.stagingDir);
}

bool FirmwareUpgrade::SendPackageFolder(const std::string& folder) {
    stagingProblem_.clear();
    return SendAndEnable(folder);
}

// Each return of SendPackage comes back through here, which is what enables the controls after a
// failure at any step.
bool FirmwareUpgrade::SendAndEnable(const std::string& folder) {
    failure_ = {};
    portMessagesAtStart_ = link_.PortMessagesShown();
    const bool succeeded = SendPackage(folder);
    ui_.controls.SetControlsEnabled(true);
    return succeeded;
}

// The order matters: the folder is scanned before the device is asked anything, and the mode, the
// handshake and the upgrade state are settled before the start record goes out.
bool FirmwareUpgrade::SendPackage(const std::string& folder) {
    if (!InspectPackage(folder)) {
        return false;
    }
    if (!link_.OpenDeviceLink()) {
        return Note("opening the scanner's port", PortProblem());
    }
    if (!ConfirmUpgradeMode()) {
        return false;
    }
    if (const int handshake = Handshake(link_); handshake != kHandshakeOk) {
        return Fail("handshake", HandshakeProblem(handshake, link_.Timings().handshake));
    }
    if (!QueryUpgradeState()) {
        return false;
    }
    progressBytes_ = 0;
    // Progress counts in KiB, which keeps the values small enough for int: a package of 3,000,000
    // bytes gives a range of 0 to 2929.
    ui_.progress.SetRange(0, static_cast<int>(package_.totalSize / 1024));
    ui_.progress.SetStep(1);
    ui_.progress.SetPosition(0);
    return TransferPackage();
}

// Asks with 21 14 and expects 61 14 followed by a status, where 0 means ready. Only a missing or
// foreign answer is asked for again; a status other than 0 ends the run at once.
bool FirmwareUpgrade::ConfirmUpgradeMode() {
    const Payload request{0x21, 0x14};
    asking_ = {};
    Payload answer = AskUntilAnswered(request, link_.Timings().query, 3);
    const bool isMode =
        AskAgainUntil(request, link_.Timings().query, answer, link_.Timings().unansweredLimit,
                      [](const Payload& a) { return StartsWith(a, 0x61, 0x14); });
    const char* step = "asking whether the device takes software";
    // The second round accepts an answer of just the two bytes 61 14, so the size must be checked
    // again before the third byte is read.
    if (!isMode || answer.size() < 3) {
        return Fail(step, AnswerProblem(0x61, 0x14));
    }
    if (answer[2] != 0) {
        return Fail(step, "the device is not ready (status " + HexByte(answer[2]) + ")");
    }
    return true;
}

bool FirmwareUpgrade::InspectPackage(const std::string& folder) {
    const PackageScanResult scan = ScanPackageFolder(folder, package_);
    if (scan.status == PackageScan::NamesDifferInCase) {
        // The general failure message could not tell the user which files to look at.
        Note("reading the package folder " + folder, scan.problem);
        ui_.ShowNamesDifferInCase(scan.firstClashing, scan.secondClashing);
        return false;
    }
    if (scan.status != PackageScan::Ok) {
        return Fail("reading the package folder " + folder, scan.problem);
    }
    // CheckCapacity needs the roundedTotal that the scan has just filled in. Both checks record
    // their own failure, so nothing is added here.
    return CheckCapacity() && CheckDevice();
}

// The capacity is asked for once, without repeats. The second byte of the answer selects the size:
// 8 stands for 128 MiB and 1 for 32 MiB, and other values are refused.
bool FirmwareUpgrade::CheckCapacity() {
    asking_ = {};
    const Payload answer = Ask({kUpgrade, 0x88}, link_.Timings().query);
    const char* step = "asking for the device's capacity";
    if (asking_.lost || answer.empty()) {
        // Only the lost-port and no-answer branches of AnswerProblem can be reached from here, so
        // the two codes passed have no effect.
        return Fail(step, AnswerProblem(0x23, 0));
    }
    if (answer.size() < 3 || answer.size() >= kAnswerLimit || answer[0] != 0x23 ||
        answer[2] != 0x24 || (answer[1] != 8 && answer[1] != 1)) {
        return Fail(step, "unexpected answer " + ShownAnswer(answer));
    }
    const std::uint64_t capacity = (answer[1] == 8 ? 128ULL : 32ULL) * 1024 * 1024;
    // Less the reserve, 128 MiB leaves 132907008 bytes and 32 MiB leaves 32243712; a package of
    // exactly that size still passes. The subtraction cannot wrap, since the smaller capacity is
    // well above the reserve. The rounded total is compared, so a file of 1 byte counts as 131072.
    if (capacity - kCapacityReserve < package_.roundedTotal) {
        return Fail(step, "the package needs " + std::to_string(package_.roundedTotal) +
                              " bytes (each file rounded up to 128 KiB), the device has room for " +
                              std::to_string(capacity - kCapacityReserve) + " (" +
                              std::to_string(capacity >> 20) + " MiB less 1.25 MiB)");
    }
    return true;
}

// Failures go through Note, so this check adds no message box of its own.
bool FirmwareUpgrade::CheckDevice() {
    if (!link_.OpenDeviceLink()) {
        return Note("opening the scanner's port", PortProblem());
    }
    if (const int handshake = Handshake(link_); handshake != kHandshakeOk) {
        link_.Comm().ClosePort();
        return Note("handshake", HandshakeProblem(handshake, link_.Timings().handshake));
    }
    // The two reads below report only success or failure, so one wording has to serve for both
    // silence and a wrong answer.
    const std::string noAnswer = "no answer, or a wrong one, within " +
                                 std::to_string(link_.Timings().query.count()) + " ms";
    if (!ReadVersionInfo(link_)) {
        return Note("reading the device's versions", noAnswer);
    }
    if (!ReadDeviceIdentity(link_)) {
        return Note("reading the device's identity", noAnswer);
    }
    return true;
}

// Fills skips_ with what need not be sent again. Doubt leads to a full transfer, not to a failure:
// silence, a foreign answer, a truncated state, another package or an unreadable file list all
// give true with an empty list. Only a device that stays busy ends the run.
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
        // With a limit of 3, the first two busy answers are each followed by a pause and the third
        // fails the step.
        if (busy + 1 >= kBusyLimit) {
            return Fail("asking for an interrupted upgrade",
                        "the device was busy " + std::to_string(kBusyLimit) + " times in a row");
        }
        link_.Pause(link_.Timings().busyPause);
    }
    // Reading starts at the third byte, the same place where a busy status stands, so the busy
    // check above has to come first.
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
    // The file list is requested only when all three names match and the marker is 0. Dropping a
    // name from the comparison could resume a different package.
    if (samePackage && marker == 0 && !ListDeviceFiles()) {
        skips_ = SkipList{};
    }
    if (skips_.names.size() == package_.files.size()) {
        skips_ = SkipList{};  // everything there already: start afresh rather than send nothing
    }
    return true;
}

// A file is skipped only if both name and digest match, so one with the right name but other
// contents is sent again. When this gives false the caller falls back to a full transfer, which is
// why no failure is recorded.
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
        // The device lists names in their one-byte form, so the comparison uses that form. The
        // skip list stores file.name instead, because Contains is later asked with it.
        const std::string wireName = LowBytesOfChars(file.name);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (entries[e].name != wireName || entries[e].digest != file.digest) {
                continue;
            }
            skips_.names.push_back(file.name);
            if (!(f == 0 && e == 0)) {
                skips_.doneBytes += file.size;
            }
            // One match is enough. If the device listed a file twice, a second entry in names
            // would spoil the count in the start record and the comparison with the number of
            // package files.
            break;
        }
    }
    return true;
}

// Without files to skip the record says 1 for a fresh start, a count of 0 and no names. With 3 of
// 12 files held it says 12 files, the total size, 0 for resuming, a count of 3 and the three
// names.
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

// With 2,500,000 bytes already on the device and the default timings, this gives 5000 + 60 * 2500
// = 155000 ms. The time applies to each send of the start record, not to the step as a whole.
Milliseconds FirmwareUpgrade::StartTimeout() const {
    Milliseconds timeout = link_.Timings().start;
    if (!skips_.names.empty()) {
        timeout += Milliseconds(link_.Timings().startPerThousandBytes *
                                static_cast<long long>(skips_.doneBytes / 1000));
    }
    return timeout;
}

// Bytes are summed before dividing, so rounding losses do not pile up. Two files of 5000 bytes end
// at 10000 / 1024 = 9, while rounding chunk by chunk would stop at 8.
void FirmwareUpgrade::AddProgress(std::uint64_t bytes) {
    progressBytes_ += bytes;
    ui_.progress.SetPosition(static_cast<int>(progressBytes_ / 1024));
}

// Works from package_ and skips_ as the earlier steps left them. The first file that fails ends
// the transfer, and the end request is then not sent.
bool FirmwareUpgrade::TransferPackage() {
    const Payload start = StartRecord();
    asking_ = {};
    Payload answer = AskUntilAnswered(start, StartTimeout(), 3);
    if (!AskAgainUntil(start, StartTimeout(), answer, kRepeats,
                       [](const Payload& a) { return IsOk(0x01, a); })) {
        const std::string step = skips_.names.empty()
                                     ? "starting the upgrade"
                                     : "resuming the upgrade with " +
                                           std::to_string(skips_.names.size()) + " files kept";
        return Fail(step, AnswerProblem(kUpgradeAnswer, 0x01));
    }
    for (const PackageFile& file : package_.files) {
        if (skips_.Contains(file.name)) {
            // The progress range covers the whole package, so skipped files have to be counted for
            // the bar to reach its end.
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
    asking_ = {};
    Payload answer = AskUntilAnswered(end, link_.Timings().end, 3);
    if (!IsOk(0x05, answer)) {
        // One last try with its own time-out, made after a refusal as well as after silence.
        answer = Ask(end, link_.Timings().endRetry);
    }
    if (!IsOk(0x05, answer)) {
        return Fail("ending the upgrade", AnswerProblem(kUpgradeAnswer, 0x05));
    }
    // The outcome of this send is not looked at: the device has already accepted the end of the
    // upgrade, and the run counts as a success. The pause comes before the port is closed.
    link_.SendOnly({0x21, 0x11});
    link_.Pause(link_.Timings().busyPause);
    if (announceSuccess_) {
        ui_.ShowUpgradeSuccess();
    }
    // TransferPackage can also be called without SendAndEnable, so the controls are enabled here
    // too.
    ui_.controls.SetControlsEnabled(true);
    link_.Comm().ClosePort();
    return true;
}

// One send and up to three repeats without a pause, so a silent device costs 4 * 15 s = 60 s per
// chunk by default. The reset makes the reported tries those of this chunk alone.
bool FirmwareUpgrade::SendChunk(const Payload& request) {
    asking_ = {};
    Payload answer = Ask(request, link_.Timings().chunk);
    return AskAgainUntil(
        request, link_.Timings().chunk, answer, 3, [](const Payload& a) { return IsOk(0x03, a); },
        false);
}

// The file is opened before it is announced, so the device never hears of one that cannot be
// opened. Header, data and digest must follow in this order, and the first failure stops the rest.
bool FirmwareUpgrade::SendPackageFile(const PackageFile& file) {
    const std::string path = package_.FilePath(file);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail("opening " + path, SystemErrorText());
    }
    return SendFileHeader(file) && SendFileData(file, in) && CheckFileDigest(file);
}

bool FirmwareUpgrade::SendFileHeader(const PackageFile& file) {
    const std::string wireName = LowBytesOfChars(file.name);
    PayloadWriter header(kUpgrade, 0x02);
    // The announced length includes the zero byte written after the name: A.BIN gives 6, then its
    // five characters, then 0.
    header.U16(static_cast<std::uint16_t>(wireName.size() + 1))
        .Bytes(wireName)
        .Byte(0)
        .U32(static_cast<std::uint32_t>(file.size));
    asking_ = {};
    Payload answer = AskUntilAnswered(header.Get(), link_.Timings().fileHeader, 1);
    if (!AskAgainUntil(header.Get(), link_.Timings().fileHeader, answer, 6,
                       [](const Payload& a) { return IsOk(0x02, a); })) {
        return Fail("announcing " + file.name, AnswerProblem(kUpgradeAnswer, 0x02));
    }
    return true;
}

// A file of 10000 bytes goes out as 4096, 4096 and 1808 bytes at offsets 0, 4096 and 8192. An
// empty file sends no chunk and goes straight on to its digest check.
bool FirmwareUpgrade::SendFileData(const PackageFile& file, std::ifstream& in) {
    std::vector<char> chunk(kChunkSize);
    std::uint64_t offset = 0;
    for (int number = 1; offset < file.size; ++number) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, file.size - offset));
        errno = 0;
        // Anything less than the wanted bytes is a failure, which catches a file that shrank after
        // the scan. If 10000 bytes were listed and 9000 are left, the third read gets 808 and the
        // reason names byte 8192 + 808 = 9000.
        if (!in.read(chunk.data(), static_cast<std::streamsize>(wanted))) {
            const std::string reason =
                in.eof() ? "it ends at byte " + std::to_string(offset + in.gcount()) + " of the " +
                               std::to_string(file.size) + " listed"
                         : SystemErrorText();
            return Fail("reading " + package_.FilePath(file), reason);
        }
        // Two leading bytes, a 4-byte offset, a 2-byte count and 4096 data bytes make 4104, within
        // frame::kMaxSendPayload of 4500. A larger kChunkSize has to leave room for these 8 bytes.
        PayloadWriter request(kUpgrade, 0x03);
        request.U32(static_cast<std::uint32_t>(offset))
            .U16(static_cast<std::uint16_t>(wanted))
            .Bytes(chunk.data(), wanted);
        if (!SendChunk(request.Get())) {
            return Fail("sending chunk " + std::to_string(number) + " of " + file.name,
                        AnswerProblem(kUpgradeAnswer, 0x03));
        }
        // The offset moves on only after the device has accepted the chunk, so repeats in
        // SendChunk carry the same offset and data.
        offset += wanted;
        AddProgress(wanted);
    }
    return true;
}

// The digest is computed afresh from the file on disk, not taken from the scan, so the device
// compares against the file as it stands after sending.
bool FirmwareUpgrade::CheckFileDigest(const PackageFile& file) {
    char digest[CMD5CHECK::kDigestTextSize] = {};
    errno = 0;
    if (!CMD5CHECK::MD5File(package_.FilePath(file), digest)) {
        return Fail("digesting " + package_.FilePath(file), SystemErrorText());
    }
    PayloadWriter check(kUpgrade, 0x04);
    // Exactly 32 characters are sent, with neither a length nor a terminator.
    check.Bytes(digest, kDigestChars);
    asking_ = {};
    Payload answer = AskUntilAnswered(check.Get(), link_.Timings().digest, 1);
    if (!AskAgainUntil(check.Get(), link_.Timings().digest, answer, kRepeats,
                       [](const Payload& a) { return IsOk(0x04, a); })) {
        // The device tells only its verdict, not the digest of what it received.
        return Fail("checking the digest of " + file.name,
                    AnswerProblem(kUpgradeAnswer, 0x04) + "; digest sent " + digest);
    }
    return true;
}

}  // namespace updatedeck
