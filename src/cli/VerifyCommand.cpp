#include "VerifyCommand.h"

#include <cstdio>
#include <string>

#include "CliField.h"
#include "CliJson.h"
#include "CliProgressSink.h"
#include "DownloadCommand.h"
#include "app/CliTexts.h"
#include "app/TerminalSafe.h"
#include "download/CardRepairRun.h"
#include "storage/CardContentCheck.h"

namespace updatedeck {
namespace {

// The end of the progress range and the factor that scales done / total to it, so the two stay in
// step.
constexpr int kPercent = 100;

// The card as `history` names a target: "SERIAL(MOUNTPOINT)", the mount point alone without an
// identity.
std::string CardText(const CardContentReport& report, const std::string& cardDrive) {
    return report.card.serial.empty() ? cardDrive : report.card.serial + "(" + cardDrive + ")";
}

void PrintLine(const PackageOnCard& package, const char* state, const CardFileProblem* file) {
    std::string line = CliField(package.name) + "\t" + CliField(package.version) + "\t" + state;
    if (file) {
        line += '\t';
        line += CliField(file->path);
        if (!file->reason.empty()) {
            line += '\t';
            line += CliField(file->reason);
        }
    }
    std::printf("%s\n", line.c_str());
}

// One line for a whole package; one line for each file of a package that is not.
void PrintLines(const CardContentReport& report) {
    for (const PackageOnCard& package : report.packages) {
        if (package.Whole()) {
            PrintLine(package, "whole", nullptr);
        }
        for (const CardFileProblem& file : package.damaged) {
            PrintLine(package, "damaged", &file);
        }
        for (const CardFileProblem& file : package.missing) {
            PrintLine(package, "missing", &file);
        }
    }
}

// Missing files are listed without a reason, so their entries hold only the path.
Json::Value ProblemsJson(const std::vector<CardFileProblem>& problems, bool withReason) {
    Json::Value list(Json::arrayValue);
    for (const CardFileProblem& problem : problems) {
        Json::Value entry(Json::objectValue);
        entry["path"] = problem.path;
        if (withReason) {
            entry["reason"] = problem.reason;
        }
        list.append(entry);
    }
    return list;
}

Json::Value PackageJson(const PackageOnCard& package) {
    Json::Value entry(Json::objectValue);
    entry["name"] = package.name;
    entry["package"] = package.package;
    entry["version"] = package.version;
    entry["lanId"] = package.lanId;
    entry["installed"] = package.time;
    // Only two words are used: a package that is not whole reads "damaged" even if its files are
    // listed as missing.
    entry["result"] = package.Whole() ? "whole" : "damaged";
    entry["files"] = Json::UInt64(package.files);
    entry["bytes"] = Json::UInt64(package.bytes);
    entry["damaged"] = ProblemsJson(package.damaged, true);
    entry["missing"] = ProblemsJson(package.missing, false);
    return entry;
}

void PrintReportJson(const CardContentReport& report) {
    Json::Value document(Json::objectValue);
    document["card"]["serial"] = report.card.serial;
    document["card"]["mountPoint"] = report.card.mountPoint;
    document["whole"] = report.Whole();
    document["packages"] = Json::Value(Json::arrayValue);
    for (const PackageOnCard& package : report.packages) {
        document["packages"].append(PackageJson(package));
    }
    PrintJson(document);
}

std::string Joined(const std::map<std::string, std::string>& rows) {
    std::string text;
    for (const auto& [name, version] : rows) {
        text += (text.empty() ? "" : ", ") + name + " " + version;
    }
    return text;
}

// The damaged packages reinstalled from the store and the rows it could not mend downloaded as
// a Download of those rows alone would: signed in for the card's scanner, onto the card. The card
// as checked afterwards.
CardContentReport Repair(CliRun& run, const CardContentReport& before) {
    const std::string& appDir = run.context.session.appDir;
    CliDownload download;
    CardRepairRunParts parts;
    parts.storeDone = [](const CardRepairOutcome& fromStore) {
        for (const std::string& failure : fromStore.failures) {
            std::fprintf(stderr, "%s\n", TerminalSafe(failure).c_str());
        }
    };
    parts.openDownload = [&run, &download](const std::string& cardSerial) {
        CliOptions options = run.options;
        options.signIn.serialText = cardSerial;
        options.signIn.serialGiven = true;
        options.json = false;
        if (OpenCliDownload(run, options, download) != 0) {
            download.start.reset();
        }
        return download.start;
    };
    const CardRepairRunOutcome outcome =
        CardRepairRun(run.context, run.options.card, std::move(parts)).Run(before);
    if (outcome.download) {
        ShowDownloadEnd(run, download, *outcome.download);
    }
    if (const RowVersions notReinstalled = outcome.NotReinstalled(); !notReinstalled.empty()) {
        run.messages.ShowMessage(CliText(appDir, "RepairNotKept", Joined(notReinstalled)), "");
    }
    return outcome.after;
}

}  // namespace

int RunVerifyCommand(CliRun& run) {
    const std::string& appDir = run.context.session.appDir;
    const std::string& cardDrive = run.options.card;
    CliProgressSink progress(run.messages.progressLine());
    progress.SetRange(0, kPercent);
    CardContentReport report = CheckCardContent(
        cardDrive, InstallHistory::InAppDir(appDir),
        [&progress](std::uint64_t done, std::uint64_t total) {
            progress.SetPosition(static_cast<int>(done * kPercent / (total ? total : 1)));
        });
    run.messages.progressLine().Break();
    if (!report.ok) {
        run.messages.ShowMessage(CliText(appDir, "VerifyFailed", report.error), "");
        return 1;
    }
    if (run.options.repair && !report.Whole()) {
        report = Repair(run, report);
        if (!report.ok) {
            run.messages.ShowMessage(CliText(appDir, "VerifyFailed", report.error), "");
            return 1;
        }
    }
    if (run.options.json) {
        PrintReportJson(report);
    } else {
        PrintLines(report);
    }
    const char* summary = report.packages.empty() ? "VerifyNoHistory"
                          : report.Whole()        ? "VerifyWhole"
                                                  : "VerifyDamaged";
    std::fprintf(stderr, "%s\n", CliText(appDir, summary, CardText(report, cardDrive)).c_str());
    return report.Whole() ? 0 : 1;
}

}  // namespace updatedeck
