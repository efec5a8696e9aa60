/*
 * Reports which working folder is in use and why, whether it can be written to, and how much room
 * it has. DescribeWorkingFolder works out the reason by comparing the given folder with the one a
 * plain start would choose; WorkingFolderCheck turns that reason and the host's volume facts into
 * findings.
 */
#include "WorkingFolderCheck.h"

#include "ByteCount.h"
#include "app/InstalledLayout.h"

namespace updatedeck {

// The start folders are worked out anew from the current environment, so the answer depends on the
// environment at the time of the call. The shipped folder is filled in only when the program
// folder matches.
WorkingFolder DescribeWorkingFolder(const std::string& appDir) {
    const StartFolders start = ChooseStartFolders(CurrentStartEnvironment());
    if (start.programDir != appDir) {
        return {appDir, FolderReason::AppDirOption, {}};
    }
    return {appDir, start.installed ? FolderReason::Installed : FolderReason::Portable,
            start.shippedDir};
}

// The host facts and texts are kept by reference and must outlive the check; the folder
// description is its own copy.
WorkingFolderCheck::WorkingFolderCheck(const HostFacts& host, WorkingFolder folder,
                                       const DoctorTexts& texts)
    : host_(host), folder_(std::move(folder)), texts_(texts) {}

DoctorReport WorkingFolderCheck::Run() const {
    DoctorReport report;
    const std::string& path = folder_.folder;
    const std::string why = folder_.reason == FolderReason::Installed
                                ? texts_.Get("FolderInstalled", {folder_.shippedDir})
                            : folder_.reason == FolderReason::AppDirOption
                                ? texts_.Get("FolderAppDir")
                                : texts_.Get("FolderPortable");
    report.Add({"folder.used", path, DoctorStatus::Ok, why, {}});
    const VolumeState volume = host_.Volume(path);
    // A volume that could not be measured counts as not writable. The report ends here without a
    // "folder.space" finding, since the free bytes would say nothing useful.
    if (!volume.measured || volume.readOnly) {
        report.Add({"folder.writable", path, DoctorStatus::Fail, texts_.Get("FolderNotWritable"),
                    texts_.Get("FixFolderNotWritable")});
        return report;
    }
    report.Add({"folder.writable", path, DoctorStatus::Ok, texts_.Get("FolderWritable"), {}});
    const std::string free = ByteCount(volume.freeBytes);
    // The limit itself passes: exactly 1073741824 free bytes is Ok, one byte less is a warning.
    if (volume.freeBytes < kLowSpaceBytes) {
        report.Add({"folder.space", path, DoctorStatus::Warn, texts_.Get("FolderLowSpace", {free}),
                    texts_.Get("FixFolderLowSpace")});
    } else {
        report.Add({"folder.space", path, DoctorStatus::Ok, texts_.Get("FolderSpace", {free}), {}});
    }
    return report;
}

}  // namespace updatedeck
