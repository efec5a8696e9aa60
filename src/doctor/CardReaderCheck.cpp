/*
 * Examines the removable drives and turns what it sees into report rows. Run stops after a single
 * warning when the drives cannot be listed or there are none; otherwise each drive goes through
 * the same three checks, each adding one row. The rows collect in report_, which Run does not
 * clear, so use a new object for each run.
 */
#include "CardReaderCheck.h"

#include <fstream>
#include <sstream>

#include "ByteCount.h"
#include "storage/CardIdentity.h"
#include "storage/CardNameRules.h"
#include "storage/MountTable.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {
namespace {

std::string ReadWhole(const std::string& path) {
    // A file that cannot be opened gives an empty text; the file system type then ends up unknown
    // rather than stopping the checks.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The type of the file system mounted at `mountPoint`; the last mount there is the one seen.
std::string FsTypeAt(const std::string& mountInfo, const std::string& mountPoint) {
    // Each later match overwrites the earlier one, since a newer mount hides what was mounted
    // there before. Stays empty when the mount point is not listed.
    std::string type;
    for (const MountEntry& entry : ParseMountInfo(mountInfo)) {
        if (entry.mountPoint == mountPoint) {
            type = entry.fsType;
        }
    }
    return type;
}

}  // namespace

CardReaderCheck::CardReaderCheck(const DriveList& drives, const HostFacts& host,
                                 std::string mountInfoPath, const DoctorTexts& texts)
    : drives_(drives), host_(host), mountInfoPath_(std::move(mountInfoPath)), texts_(texts) {}

DoctorReport CardReaderCheck::Run() {
    const DriveListResult found = drives_.FindRemovableDrives();
    // A failed listing is told apart from an empty one: the first passes on the system's error,
    // the second only says that no drive is there.
    if (!found.ok) {
        report_.Add({"card.drives", mountInfoPath_, DoctorStatus::Warn,
                     texts_.Get("MountTableUnreadable", {found.error}),
                     texts_.Get("FixInsertCard")});
        return report_;
    }
    if (found.drives.empty()) {
        report_.Add({"card.drives",
                     {},
                     DoctorStatus::Warn,
                     texts_.Get("NoRemovableDrive"),
                     texts_.Get("FixInsertCard")});
        return report_;
    }
    report_.Add({"card.drives",
                 {},
                 DoctorStatus::Ok,
                 texts_.Get("DrivesFound", {std::to_string(found.drives.size())}),
                 {}});
    // Read once, so that all drives are judged against the same mount table.
    const std::string mountInfo = ReadWhole(mountInfoPath_);
    for (const std::string& drive : found.drives) {
        CheckDrive(drive, mountInfo);
    }
    return report_;
}

void CardReaderCheck::CheckDrive(const std::string& drive, const std::string& mountInfo) {
    // The checks do not depend on one another, so a card that fails one still gets the other two.
    // Two drives therefore give seven rows: the count above and three for each drive.
    CheckFileSystem(drive, FsTypeAt(mountInfo, drive));
    CheckWritable(drive);
    CheckIdentity(drive);
}

void CardReaderCheck::CheckFileSystem(const std::string& drive, const std::string& fsType) {
    // The "?" is only for display; the name rules are looked up with the type as found, even when
    // it is empty.
    const std::string type = fsType.empty() ? "?" : fsType;
    const CardNameRules rules = NameRulesFor(fsType);
    // The size limit is tested first because its text covers both names and size; the other order
    // would hide the limit on a card that has both. The row is informative and is Ok whichever
    // text is chosen.
    const std::string key = rules.fat32FileSize ? "FatNamesAndSize"
                            : rules.fatNames    ? "FatNames"
                                                : "AnyNames";
    report_.Add({"card.filesystem", drive, DoctorStatus::Ok, texts_.Get(key, {type}), {}});
}

void CardReaderCheck::CheckWritable(const std::string& drive) {
    const VolumeState volume = host_.Volume(drive);
    // Whether the volume could be measured comes first, as the read-only flag and the free space
    // are used only from a successful measurement. Both problems are failures, unlike the warnings
    // for a missing drive or identity.
    if (!volume.measured) {
        report_.Add({"card.writable", drive, DoctorStatus::Fail, texts_.Get("CardUnreadable"),
                     texts_.Get("FixReinsertCard")});
    } else if (volume.readOnly) {
        report_.Add({"card.writable", drive, DoctorStatus::Fail, texts_.Get("CardReadOnly"),
                     texts_.Get("FixCardReadOnly")});
    } else {
        report_.Add({"card.writable",
                     drive,
                     DoctorStatus::Ok,
                     texts_.Get("CardWritable", {ByteCount(volume.freeBytes)}),
                     {}});
    }
}

void CardReaderCheck::CheckIdentity(const std::string& drive) {
    const CardIdentityReading reading = ReadCardIdentityChecked(drive);
    // An identity that did not pass its check is reported with the reason, before its serial
    // number is looked at. An empty serial number after a passed check means the card holds no
    // identity, which has its own text and advice.
    if (!reading.check.ok) {
        report_.Add({"card.identity", drive, DoctorStatus::Warn,
                     texts_.Get("IdentityPassedOver", {reading.check.Describe()}),
                     texts_.Get("FixIdentityPassedOver")});
    } else if (reading.identity.serialNo.empty()) {
        report_.Add({"card.identity", drive, DoctorStatus::Warn, texts_.Get("NoIdentity"),
                     texts_.Get("FixNoIdentity")});
    } else {
        report_.Add({"card.identity",
                     drive,
                     DoctorStatus::Ok,
                     texts_.Get("IdentityOf", {reading.identity.serialNo}),
                     {}});
    }
}

}  // namespace updatedeck
