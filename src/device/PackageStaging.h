#pragma once

#include <string>

namespace updatedeck {

struct SessionState;

// The program folder's download folder and the staging folder whose files go to the scanner.
struct UpgradeFolders {
    std::string downloadDir;  // <appDir>/DownLoadSoft
    std::string stagingDir;   // <appDir>/UpradeDataFile
    std::string firmwareDir;  // <appDir>/DownLoadSoft/HB2/FIRMWARE, matched whatever its case
    static UpgradeFolders InAppDir(const std::string& appDir);
};

struct StageResult {
    std::string sourceFolder;  // empty when there was nothing to move
    int moved = 0;
    int failed = 0;
    std::string firstFailure;  // the first file that could not be moved, and the system's reason
};

// Moves the firmware files into the staging folder: from the first folder of the download
// folder whose name contains "UpradePackage" when a scanner is connected, else from its
// "HB2/FIRMWARE" folder; then removes the source folder. Without a scanner the staged files go
// on to the root of the card (`session.cardDrive`).
StageResult StagePackage(const SessionState& session, const UpgradeFolders& folders);

// Moves every plain file of `from` into `to` under the same name, replacing files there: the
// read-only mark is cleared, the file copied, and the source deleted once the copy succeeded.
// Adds to `result`.
void MoveFolderFiles(const std::string& from, const std::string& to, StageResult& result);

}  // namespace updatedeck
