#pragma once

#include <cstdint>
#include <string>

#include "DoctorReport.h"
#include "DoctorTexts.h"
#include "HostFacts.h"

namespace updatedeck {

// Why the program works where it does.
enum class FolderReason { Portable, Installed, AppDirOption };

struct WorkingFolder {
    std::string folder;
    FolderReason reason = FolderReason::Portable;
    std::string shippedDir;  // where an installed program's shipped files are
};

// Which working folder a start with `appDir` uses, and why: the folder a start without
// --app-dir would take is the portable or installed one, any other was given.
WorkingFolder DescribeWorkingFolder(const std::string& appDir);

// Below this, a package may not fit while it is downloaded and unpacked.
inline constexpr std::uint64_t kLowSpaceBytes = 1ULL << 30;

// The working folder: which one and why, whether this user can write there, and the room
// there is for downloads.
class WorkingFolderCheck {
  public:
    WorkingFolderCheck(const HostFacts& host, WorkingFolder folder, const DoctorTexts& texts);
    DoctorReport Run() const;

  private:
    const HostFacts& host_;
    WorkingFolder folder_;
    const DoctorTexts& texts_;
};

}  // namespace updatedeck
