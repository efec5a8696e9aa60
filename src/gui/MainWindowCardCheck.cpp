#include "MainWindowCardCheck.h"

#include <QProgressDialog>
#include <set>

#include "CComboListCtrl.h"
#include "CUpdateDeckDlg.h"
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

std::string WithDetail(std::string text, const std::string& detail) {
    const std::size_t place = text.find("{1}");
    return place == std::string::npos ? text + " " + detail : text.replace(place, 3, detail);
}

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
                                         CUpdateDeckDlg& window, const LanguageTexts& texts)
    : context_(context), messages_(messages), window_(window), texts_(texts) {}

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
    ShowReport(report);
}

// The window takes no input while the worker reads; the dialog's bar follows the bytes read.
CardContentReport MainWindowCardCheck::CheckWithProgress(const std::string& cardDrive) {
    QProgressDialog dialog(ToQString(Text("CheckingCard")), QString(), 0, kProgressSteps, &window_);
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
    CComboListCtrl* list = window_.list();
    for (int row = 0; row < list->rowCount(); ++row) {
        const bool tick = damaged.count(ToStdString(list->CellText(row, kNameColumn))) > 0;
        QTableWidgetItem* item = list->item(row, kNameColumn);
        if (tick) {
            item->setCheckState(Qt::Checked);
        } else if (item && item->data(Qt::CheckStateRole).isValid()) {
            item->setData(Qt::CheckStateRole, QVariant());  // an earlier check's tick
        }
    }
}

void MainWindowCardCheck::ShowReport(const CardContentReport& report) {
    const std::string title = Text("MessageBoxHint");
    if (!report.ok) {
        messages_.ShowMessage(WithDetail(Text("CardCheckFailed"), report.error), title);
    } else if (report.packages.empty()) {
        messages_.ShowMessage(Text("CardNoHistory"), title);
    } else if (report.Whole()) {
        messages_.ShowInformation(Text("CardWhole"), title);
    } else {
        std::string text = Text("CardDamaged");
        for (const PackageOnCard& package : report.packages) {
            if (package.Whole()) {
                continue;
            }
            text += "\n" + package.name + " " + package.version + ":";
            if (!package.damaged.empty()) {
                text += ' ';
                text += WithDetail(Text("CardFilesDamaged"), FileList(package.damaged));
            }
            if (!package.missing.empty()) {
                text += ' ';
                text += WithDetail(Text("CardFilesMissing"), FileList(package.missing));
            }
        }
        messages_.ShowMessage(text, title);
    }
}

}  // namespace updatedeck
