#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "DoctorReport.h"
#include "DoctorTexts.h"
#include "app/AppSettings.h"

namespace updatedeck {

class BusPresence;
class DriveList;
class HostFacts;
class NetProbe;

// What the system check looks at outside the process. Null members get this machine's.
struct SystemCheckParts {
    const HostFacts* host = nullptr;
    const DriveList* drives = nullptr;
    NetProbe* probe = nullptr;
    const BusPresence* bus = nullptr;
    std::string procRoot = "/proc";
    std::vector<std::string> udevRuleFolders;  // empty: udev's own
    std::function<std::time_t()> now;          // the wall clock; empty: the system's
};

// The check groups, in the order they run: the prefix of their findings' ids.
const std::vector<std::string>& SystemCheckGroups();

// Every check of the system check, for a program folder and its settings, one group after the
// other. Reads only; safe to run on a worker thread (it holds copies of what it was given).
class SystemCheck {
  public:
    SystemCheck(std::string appDir, AppSettings settings, DoctorTexts texts,
                SystemCheckParts parts = {});

    // `groupDone(done, total)` after each group, on the calling thread.
    DoctorReport Run(const std::function<void(int done, int total)>& groupDone = {});

  private:
    DoctorReport RunGroup(const std::string& group);

    std::string appDir_;
    AppSettings settings_;
    DoctorTexts texts_;
    SystemCheckParts parts_;
};

}  // namespace updatedeck
