#include "DoctorCommand.h"

#include <cstdio>

#include "CliJson.h"
#include "app/TerminalSafe.h"
#include "doctor/SystemCheck.h"

namespace updatedeck {
namespace {

Json::Value ReportDocument(const DoctorReport& report) {
    Json::Value document(Json::objectValue);
    document["status"] = report.ExitStatus();
    // Created up front, so a report without findings still carries an empty array.
    document["checks"] = Json::Value(Json::arrayValue);
    for (const DoctorFinding& finding : report.Findings()) {
        Json::Value entry(Json::objectValue);
        entry["id"] = finding.id;
        entry["subject"] = finding.subject;
        // A word for each finding, while the document's own status is the number the process exits
        // with.
        entry["status"] = DoctorStatusWord(finding.status);
        entry["finding"] = finding.finding;
        entry["fix"] = finding.fix;
        document["checks"].append(entry);
    }
    return document;
}

}  // namespace

int RunDoctorCommand(CliRun& run) {
    const std::string& appDir = run.context.session.appDir;
    const DoctorTexts texts(run.session.texts());
    const DoctorReport report = SystemCheck(appDir, run.context.settings, texts).Run();
    if (run.options.json) {
        PrintJson(ReportDocument(report));
    } else {
        const DoctorStatusWords words = texts.StatusWords();
        for (const DoctorFinding& finding : report.Findings()) {
            std::printf("%s\n", TerminalSafe(DoctorLine(finding, words)).c_str());
        }
    }
    return report.ExitStatus();
}

}  // namespace updatedeck
