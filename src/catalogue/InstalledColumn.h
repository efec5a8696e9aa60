#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/SessionState.h"
#include "storage/InstallRecord.h"

namespace updatedeck {

// Whose installs the "Installed version" column shows: one card or one scanner (as
// InstallTarget::Matches tells them), else a serial number with its scanner and all its cards.
// Holds nothing when it names neither.
struct ColumnTarget {
    std::optional<InstallTarget> own;
    std::string serial;

    bool Holds(const InstallRecord& record) const;
};

// What the user works on, as the window or the command line knows it. Any of them may be empty.
struct SignedInTarget {
    std::string cardDrive;     // the card chosen
    std::string deviceSerial;  // the scanner connected
    std::string serial;        // the serial number signed in

    // The first of them there is. A card is known by the serial number in its identity file,
    // read here, so that it is the same card wherever it is mounted.
    ColumnTarget Resolve() const;
};

// The card chosen at the sign-in, the scanner the login found connected, the serial number.
SignedInTarget SignedInTargetOf(const SessionState& session);

// The "Installed version" column: what the install history last installed of each row on the
// target, else what "Version.ini" holds, the one version this PC last installed anywhere. The
// history answers the question a technician asks, "what is on this scanner's card"; the file
// only knows what went onto whichever card or scanner was last in front of this PC.
class InstalledColumn {
  public:
    // "Version.ini" of `appDir` alone.
    explicit InstalledColumn(std::string appDir) : appDir_(std::move(appDir)) {}
    // `records` oldest first, as the history reads them; installs given up count for nothing.
    InstalledColumn(std::string appDir, const std::vector<InstallRecord>& records,
                    const ColumnTarget& target);

    // Reads the history of `appDir` once. A history that cannot be read leaves the column to
    // "Version.ini", as it was before there was one.
    static InstalledColumn Read(const std::string& appDir, const SignedInTarget& target);

    // The version of the row named `name`, as the list shows the name.
    std::string Version(const std::string& name) const;
    // What the history alone knows of it.
    std::optional<std::string> Known(const std::string& name) const;
    // An install onto the target since the history was read.
    void Note(const std::string& name, const std::string& version);

  private:
    std::string appDir_;
    std::map<std::string, std::string> versions_;
};

}  // namespace updatedeck
