#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/InstalledColumn.h"
#include "storage/InstallHistory.h"

namespace updatedeck {

// Where a run installs, as its history names it.
struct RunTarget {
    bool card = true;
    std::string cardDrive;     // card: the mount point; its identity file names the card
    std::string deviceSerial;  // device: the scanner's serial number
};

// A run's part of the install history: what each row's target held before the row, and one
// record per row installed or given up.
class RunHistory {
  public:
    // Without a history nothing is read nor recorded.
    RunHistory(InstallHistory* history, std::string appDir, RunTarget target);

    // Whether there is a history to read and record in.
    bool Kept() const { return history_ != nullptr; }
    // The run's target as the list's "Installed version" column shows it: what the history and
    // this run installed on it, else "Version.ini". Reads the history at the first call; only
    // when it is Kept().
    const InstalledColumn& Column();

    // A row's tries begin. Its version before is what the history last installed of `name` on
    // this target, else what "Version.ini" holds under the shown name of `catalogueName`.
    void BeginRow(const std::string& name, const std::string& catalogueName);
    // What the row's last try fetched, and what it wrote onto the card.
    void NotePackage(const std::string& packageName, std::uint64_t bytes);
    // The version id the row fetches, under which its package is kept.
    void NoteVersionDetailId(const std::string& id);
    void NoteFiles(std::vector<PackedFile> files);
    // The row installed `version` or gave up on it (with the key of the message that says why).
    FileResult EndRow(const std::string& version, int lanId, bool installed,
                      const std::string& failureKey);

  private:
    const InstallTarget& Target();

    InstallHistory* history_;
    std::string appDir_;
    RunTarget where_;
    std::optional<InstallTarget> target_;  // read from the card at the first use
    InstalledColumn column_;               // per row name: what this target holds
    InstallRecord row_;
};

}  // namespace updatedeck
