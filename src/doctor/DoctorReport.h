#pragma once

#include <string>
#include <vector>

namespace updatedeck {

// How much a finding stands in the way: a FAIL stops an install, a WARN may, an OK does not.
enum class DoctorStatus { Ok, Warn, Fail };

// "OK", "WARN" or "FAIL" in every language: the word of the machine-readable report, which
// programs read whatever language the reader speaks.
const char* DoctorStatusWord(DoctorStatus status);

// The status words a report's lines show, in the reader's language; English unless given.
struct DoctorStatusWords {
    std::string ok = "OK";
    std::string warn = "WARN";
    std::string fail = "FAIL";

    const std::string& For(DoctorStatus status) const;
};

// One line of the system check: what was looked at (`id`, and `subject` when a check looks at
// several things, a port or a drive), what was found and, unless all is well, the fix in one
// sentence. Texts are localised; `subject` is the system's own name for the thing.
struct DoctorFinding {
    std::string id;
    std::string subject;
    DoctorStatus status = DoctorStatus::Ok;
    std::string finding;
    std::string fix;
};

// Every finding of one run, in the order the checks made them.
class DoctorReport {
  public:
    void Add(DoctorFinding finding);
    void Append(const DoctorReport& other);
    const std::vector<DoctorFinding>& Findings() const { return findings_; }
    bool HasFailure() const;
    // 0 when nothing failed, 1 otherwise (2, for usage errors, is the command line's).
    int ExitStatus() const { return HasFailure() ? 1 : 0; }

  private:
    std::vector<DoctorFinding> findings_;
};

// "FAIL  scanner.access  /dev/ttyACM0: ... — fix" as one line of text: the form the command
// line prints and the windows copy. The status word is padded to the longest of `words`, so
// that the ids of one report stand in one column.
std::string DoctorLine(const DoctorFinding& finding, const DoctorStatusWords& words = {});

}  // namespace updatedeck
