#pragma once

#include <string>

#include "DoctorReport.h"
#include "DoctorTexts.h"
#include "HostFacts.h"

namespace updatedeck {

class DriveList;

// The card readers: the removable drives seen and, for each, its file system and the names it
// can hold, the free space, whether it can be written, and whose scanner's identity it holds.
// Nothing is written to a card.
class CardReaderCheck {
  public:
    CardReaderCheck(const DriveList& drives, const HostFacts& host, std::string mountInfoPath,
                    const DoctorTexts& texts);
    DoctorReport Run();

  private:
    void CheckDrive(const std::string& drive, const std::string& mountInfo);
    void CheckFileSystem(const std::string& drive, const std::string& fsType);
    void CheckWritable(const std::string& drive);
    void CheckIdentity(const std::string& drive);

    const DriveList& drives_;
    const HostFacts& host_;
    std::string mountInfoPath_;
    const DoctorTexts& texts_;
    DoctorReport report_;
};

}  // namespace updatedeck
