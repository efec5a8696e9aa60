/*
 * Keeps the findings of a run in order, tells whether one of them failed, and turns a finding into
 * a line of text. DoctorLine joins the padded status word, id, subject, finding and fix, then
 * passes the whole through OneLine, so control characters from any part are blanked.
 */
#include "DoctorReport.h"

#include <algorithm>

#include "app/Utf8.h"

namespace updatedeck {

const char* DoctorStatusWord(DoctorStatus status) {
    switch (status) {
        case DoctorStatus::Ok:
            return "OK";
        case DoctorStatus::Warn:
            return "WARN";
        case DoctorStatus::Fail:
            return "FAIL";
    }
    // Reached only by a value outside the enum, which then reads as a failure and not as all well.
    return "FAIL";
}

const std::string& DoctorStatusWords::For(DoctorStatus status) const {
    switch (status) {
        case DoctorStatus::Ok:
            return ok;
        case DoctorStatus::Warn:
            return warn;
        case DoctorStatus::Fail:
            return fail;
    }
    return fail;
}

void DoctorReport::Add(DoctorFinding finding) {
    findings_.push_back(std::move(finding));
}

void DoctorReport::Append(const DoctorReport& other) {
    findings_.insert(findings_.end(), other.findings_.begin(), other.findings_.end());
}

bool DoctorReport::HasFailure() const {
    return std::any_of(findings_.begin(), findings_.end(), [](const DoctorFinding& finding) {
        return finding.status == DoctorStatus::Fail;
    });
}

namespace {

// A mount point or a server's text may hold line breaks or escapes; a report line holds none.
std::string OneLine(std::string text) {
    for (char& c : text) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and
        // would be blanked as well.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

std::string DoctorLine(const DoctorFinding& finding, const DoctorStatusWords& words) {
    // Counted in characters, not bytes, so translated words line up. With the English words the
    // width is 4 and "OK" gets two blanks; the subtraction below cannot go under zero, as the word
    // is one of the three measured.
    const std::size_t width = std::max(
        {Utf8CountChars(words.ok), Utf8CountChars(words.warn), Utf8CountChars(words.fail)});
    std::string word = words.For(finding.status);
    word.append(width - Utf8CountChars(word), ' ');
    std::string line = word + "  " + finding.id + "  ";
    if (!finding.subject.empty()) {
        line += finding.subject + ": ";
    }
    line += finding.finding;
    if (!finding.fix.empty()) {
        line += " \xE2\x80\x94 " + finding.fix;
    }
    return OneLine(line);
}

}  // namespace updatedeck
