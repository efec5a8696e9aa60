#include "MainWindowCardCheck.h"

#include <QProgressDialog>
#include <set>

#include "CComboListCtrl.h"
#include "DamagedMarks.h"
#include "QtText.h"
#include "app/AppContext.h"
#include "app/MessageSink.h"
#include "app/Texts.h"
#include "catalogue/CatalogueListView.h"

namespace updatedeck {
namespace {

constexpr const char* kSection = "UpdateDeckDlg";
constexpr int kProgressSteps = 1000;
// A message box lists this many files of a kind per package; the command line lists them all.
constexpr std::size_t kFilesNamed = 5;

// Seven files give the first five paths and then ", … (+2)"; exactly five give no tail, and an
// empty list gives an empty string.
std::string FileList(const std::vector<CardFileProblem>& files) {
    std::string list;
    for (std::size_t i = 0; i < files.size() && i < kFilesNamed; ++i) {
        list += (i ? ", " : "") + files[i].path;
    }
    if (files.size() > kFilesNamed) {
        list += ", … (+" + std::to_string(files.size() - kFilesNamed) + ")";
    }
    return list;
}

}  // namespace

MainWindowCardCheck::MainWindowCardCheck(const AppContext& context, MessageSink& messages,
                                         CardCheckWindowView& window, const LanguageTexts& texts,
                                         CardRepairStarter startRepair)
    : context_(context),
      messages_(messages),
      window_(window),
      texts_(texts),
      startRepair_(std::move(startRepair)) {}

std::string MainWindowCardCheck::Text(const char* key) const {
    return texts_.Get(kSection, key);
}

bool MainWindowCardCheck::Available() const {
    return !context_.session.deviceConnected && !context_.session.cardDrive.empty();
}

void MainWindowCardCheck::Run() {
    if (!Available()) {
        return;
    }
    const CardContentReport report = CheckWithProgress(context_.session.cardDrive);
    TickDamagedRows(report);
    if (ShowReport(report)) {
        startRepair_(report,
                     [this](const CardRepairRunOutcome& outcome) { ShowRepairEnd(outcome); });
    }
}

// The window takes no input while the worker reads; the dialog's bar follows the bytes read.
CardContentReport MainWindowCardCheck::CheckWithProgress(const std::string& cardDrive) {
    QProgressDialog dialog(ToQString(Text("CheckingCard")), QString(), 0, kProgressSteps,
                           &window_.widget());
    dialog.setObjectName("CardCheckProgress");
    dialog.setWindowTitle(ToQString(Text("MessageBoxHint")));
    dialog.setCancelButton(nullptr);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    dialog.show();
    const InstallHistory history = InstallHistory::InAppDir(context_.session.appDir);
    CardContentReport report;
    int shown = 0;  // the worker's alone
    window_.RunBusy([&] {
        report = CheckCardContent(cardDrive, history, [&](std::uint64_t done, std::uint64_t total) {
            const int step = static_cast<int>(done * kProgressSteps / (total ? total : 1));
            // Only a step the bar has not shown yet goes to the window's thread.
            if (step != shown) {
                shown = step;
                QMetaObject::invokeMethod(
                    &dialog, [&dialog, step] { dialog.setValue(step); }, Qt::QueuedConnection);
            }
        });
    });
    dialog.setValue(kProgressSteps);
    return report;
}

void MainWindowCardCheck::TickDamagedRows(const CardContentReport& report) {
    std::set<std::string> damaged;
    for (const PackageOnCard& package : report.packages) {
        if (!package.Whole()) {
            damaged.insert(package.name);
        }
    }
    DamagedMarks(*window_.list()).Mark(damaged);
}

bool MainWindowCardCheck::ShowReport(const CardContentReport& report) {
    const std::string title = Text("MessageBoxHint");
    if (!report.ok) {
        messages_.ShowMessage(texts_.Format(kSection, "CardCheckFailed", {report.error}), title);
    } else if (report.packages.empty()) {
        messages_.ShowMessage(Text("CardNoHistory"), title);
    } else if (report.Whole()) {
        messages_.ShowInformation(Text("CardWhole"), title);
    } else {
        return ShowDamaged(report, title);
    }
    return false;
}

bool MainWindowCardCheck::ShowDamaged(const CardContentReport& report, const std::string& title) {
    std::string text = Text("CardDamaged");
    for (const PackageOnCard& package : report.packages) {
        if (package.Whole()) {
            continue;
        }
        text += "\n" + package.name + " " + package.version + ":";
        if (!package.damaged.empty()) {
            text += ' ';
            text += texts_.Format(kSection, "CardFilesDamaged", {FileList(package.damaged)});
        }
        if (!package.missing.empty()) {
            text += ' ';
            text += texts_.Format(kSection, "CardFilesMissing", {FileList(package.missing)});
        }
    }
    if (!startRepair_) {
        messages_.ShowMessage(text, title);
        return false;
    }
    return messages_.ShowMessageWithChoice(text, title, Text("RepairCard"));
}

// The same words as the command line's repair: whole or not, and what could not be reinstalled.
void MainWindowCardCheck::ShowRepairEnd(const CardRepairRunOutcome& outcome) {
    const std::string title = Text("MessageBoxHint");
    const CardContentReport& after = outcome.after;
    if (!after.ok) {
        messages_.ShowMessage(texts_.Format(kSection, "CardCheckFailed", {after.error}), title);
        return;
    }
    TickDamagedRows(after);
    const std::string& cardDrive = context_.session.cardDrive;
    const std::string card =
        after.card.serial.empty() ? cardDrive : after.card.serial + "(" + cardDrive + ")";
    if (outcome.Whole()) {
        messages_.ShowInformation(texts_.Format("Cli", "VerifyWhole", {card}), title);
        return;
    }
    std::string text = texts_.Format("Cli", "VerifyDamaged", {card});
    if (const RowVersions notReinstalled = outcome.NotReinstalled(); !notReinstalled.empty()) {
        std::string names;
        for (const auto& [name, version] : notReinstalled) {
            names.append(names.empty() ? "" : ", ").append(name).append(" ").append(version);
        }
        text.append("\n").append(texts_.Format(kSection, "RepairNotKept", {names}));
    }
    const std::vector<std::string>& failures = outcome.fromStore.failures;
    for (std::size_t i = 0; i < failures.size() && i < kFilesNamed; ++i) {
        text.append("\n").append(failures[i]);
    }
    messages_.ShowMessage(text, title);
}

}  // namespace updatedeck
