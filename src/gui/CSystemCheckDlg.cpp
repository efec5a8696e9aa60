#include "CSystemCheckDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppIcon.h"
#include "QtText.h"
#include "app/AppContext.h"
#include "doctor/DoctorTexts.h"
#include "doctor/SystemCheck.h"

namespace updatedeck {
namespace {

constexpr QSize kDialogSize(760, 480);

const char* GroupHeadingKey(const std::string& group) {
    if (group == "folder") {
        return "GroupFolder";
    }
    if (group == "scanner") {
        return "GroupScanner";
    }
    if (group == "card") {
        return "GroupCard";
    }
    return group == "network" ? "GroupNetwork" : "GroupSession";
}

bool InGroup(const DoctorFinding& finding, const std::string& group) {
    return finding.id.rfind(group + ".", 0) == 0;
}

}  // namespace

CSystemCheckDlg::CSystemCheckDlg(SystemCheckRunner runner, LanguageTexts texts, QWidget* parent)
    : QDialog(parent), runner_(std::move(runner)), texts_(std::move(texts)) {
    setObjectName("CSystemCheckDlg");
    setWindowIcon(AppIcon());
    setWindowTitle(Text("Title"));
    resize(kDialogSize);
    state_ = new QLabel(Text("Running"), this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, static_cast<int>(SystemCheckGroups().size()));
    progress_->setValue(0);
    // Findings carry system and server text: shown as plain text, never as markup.
    report_ = new QPlainTextEdit(this);
    report_->setObjectName("systemCheckReport");
    report_->setReadOnly(true);
    report_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    copy_ = new QPushButton(Text("Copy"), this);
    copy_->setEnabled(false);
    close_ = new QPushButton(Text("Close"), this);
    connect(copy_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(report_->toPlainText()); });
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(state_);
    layout->addWidget(progress_);
    layout->addWidget(report_, 1);
    layout->addLayout(buttons);
}

CSystemCheckDlg::~CSystemCheckDlg() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void CSystemCheckDlg::Start() {
    if (worker_.joinable()) {
        return;
    }
    // The worker only posts to this window; the destructor waits for it, so `this` outlives
    // every call it posts.
    worker_ = std::jthread([this] {
        const DoctorReport report = runner_([this](int done, int total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this, [this, report] { ShowReport(report); }, Qt::QueuedConnection);
    });
}

void CSystemCheckDlg::ShowProgress(int done, int total) {
    progress_->setRange(0, total);
    progress_->setValue(done);
}

void CSystemCheckDlg::ShowReport(const DoctorReport& report) {
    int counts[3] = {0, 0, 0};
    for (const DoctorFinding& finding : report.Findings()) {
        ++counts[static_cast<int>(finding.status)];
    }
    DoctorTexts doctorTexts(texts_);
    state_->setText(
        ToQString(doctorTexts.Get("Done", {std::to_string(counts[0]), std::to_string(counts[1]),
                                           std::to_string(counts[2])})));
    progress_->setValue(progress_->maximum());
    report_->setPlainText(ReportText(report));
    copy_->setEnabled(true);
    finished_ = true;
}

QString CSystemCheckDlg::ReportText(const DoctorReport& report) const {
    QString text;
    for (const std::string& group : SystemCheckGroups()) {
        text += Text(GroupHeadingKey(group)) + "\n";
        for (const DoctorFinding& finding : report.Findings()) {
            if (InGroup(finding, group)) {
                text += "  " + ToQString(DoctorLine(finding)) + "\n";
            }
        }
        text += "\n";
    }
    return text;
}

QString CSystemCheckDlg::Text(const char* key) const {
    return ToQString(DoctorTexts(texts_).Get(key));
}

SystemCheckRunner CSystemCheckDlg::RunnerFor(const AppContext& context,
                                             const LanguageTexts& texts) {
    // Copies: the check runs on its worker while the window goes on using the context.
    return [appDir = context.session.appDir, settings = context.settings,
            texts](const std::function<void(int, int)>& groupDone) {
        return SystemCheck(appDir, settings, DoctorTexts(texts)).Run(groupDone);
    };
}

void CSystemCheckDlg::Show(QWidget* parent, const AppContext& context, const LanguageTexts& texts) {
    CSystemCheckDlg dialog(RunnerFor(context, texts), texts, parent);
    dialog.Start();
    dialog.exec();
}

}  // namespace updatedeck
