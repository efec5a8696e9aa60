#include "CSystemCheckDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>
#include <thread>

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
    // The session heading is also the fallback, so a new group in SystemCheckGroups needs its own
    // branch here.
    return group == "network" ? "GroupNetwork" : "GroupSession";
}

bool InGroup(const DoctorFinding& finding, const std::string& group) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The dot keeps similar names apart: for "card", an id "card.x" belongs to the group and
    // "cards.x" does not.
    return finding.id.rfind(group + ".", 0) == 0;
}

}  // namespace

// What the worker posts through. Closing the window must not wait for a network check that
// takes its time-outs, so the worker outlives the window: it posts only while `window` is set,
// and the window clears it under the lock before it goes. A call posted before that is dropped
// with the window's other pending events.
struct CSystemCheckDlg::Channel {
    // Guards `window`. Post holds it from the test until the call is queued, so the window cannot
    // be destroyed in between.
    std::mutex mutex;
    CSystemCheckDlg* window = nullptr;

    template <typename Call>
    void Post(Call call) {
        std::lock_guard lock(mutex);
        if (CSystemCheckDlg* target = window) {
            // Queued, so `call` runs later from the window's event loop, outside this lock.
            QMetaObject::invokeMethod(
                target, [target, call = std::move(call)] { call(*target); }, Qt::QueuedConnection);
        }
    }
};

CSystemCheckDlg::CSystemCheckDlg(SystemCheckRunner runner, LanguageTexts texts, QWidget* parent)
    : QDialog(parent), runner_(std::move(runner)), texts_(std::move(texts)) {
    setObjectName("CSystemCheckDlg");
    setWindowIcon(AppIcon());
    setWindowTitle(Text("Title"));
    resize(kDialogSize);
    state_ = new QLabel(Text("Running"), this);
    progress_ = new QProgressBar(this);
    // A first range of one step per group; ShowProgress replaces it with the total the runner
    // reports.
    progress_->setRange(0, static_cast<int>(SystemCheckGroups().size()));
    progress_->setValue(0);
    progress_->setAccessibleName(Text("Running"));
    // Findings carry system and server text: shown as plain text, never as markup.
    report_ = new QPlainTextEdit(this);
    report_->setObjectName("systemCheckReport");
    report_->setReadOnly(true);
    report_->setAccessibleName(Text("Title"));
    report_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    copy_ = new QPushButton(Text("Copy"), this);
    // There is nothing to copy until ShowReport has filled the text.
    copy_->setEnabled(false);
    close_ = new QPushButton(Text("Close"), this);
    connect(copy_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(report_->toPlainText()); });
    // Closing is allowed while the check still runs; the worker then finishes without a window.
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
    // There is no channel if Start was never called. Otherwise the lock waits at most for a post
    // in progress, not for the check.
    if (channel_) {
        std::lock_guard lock(channel_->mutex);
        channel_->window = nullptr;
    }
}

void CSystemCheckDlg::Start() {
    // The channel stays set after the check ends, so each window runs one check and further calls
    // do nothing.
    if (channel_) {
        return;
    }
    channel_ = std::make_shared<Channel>();
    // Set before the thread starts, so that even its first progress call finds the window.
    channel_->window = this;
    // The runner holds copies of what it checks, so the worker needs nothing of the window's.
    std::thread([channel = channel_, runner = runner_] {
        const DoctorReport report = runner([&channel](int done, int total) {
            channel->Post(
                [done, total](CSystemCheckDlg& window) { window.ShowProgress(done, total); });
        });
        // The report is copied into the call, because the worker's own may be gone by the time the
        // window runs it.
        channel->Post([report](CSystemCheckDlg& window) { window.ShowReport(report); });
    }).detach();
}

void CSystemCheckDlg::ShowProgress(int done, int total) {
    progress_->setRange(0, total);
    progress_->setValue(done);
}

void CSystemCheckDlg::ShowReport(const DoctorReport& report) {
    int counts[3] = {0, 0, 0};
    for (const DoctorFinding& finding : report.Findings()) {
        // The status value is the index, so its values must stay within 0 to 2, and their order is
        // the order of the numbers in the "Done" text. Findings with statuses 0, 0 and 2 give the
        // counts 2, 0 and 1.
        ++counts[static_cast<int>(finding.status)];
    }
    DoctorTexts doctorTexts(texts_);
    state_->setText(
        ToQString(doctorTexts.Get("Done", {std::to_string(counts[0]), std::to_string(counts[1]),
                                           std::to_string(counts[2])})));
    // Fills the bar whatever step was reported last.
    progress_->setValue(progress_->maximum());
    report_->setPlainText(ReportText(report));
    copy_->setEnabled(true);
    finished_ = true;
}

QString CSystemCheckDlg::ReportText(const DoctorReport& report) const {
    QString text;
    const DoctorStatusWords words = DoctorTexts(texts_).StatusWords();
    for (const std::string& group : SystemCheckGroups()) {
        text += Text(GroupHeadingKey(group)) + "\n";
        for (const DoctorFinding& finding : report.Findings()) {
            if (InGroup(finding, group)) {
                text += "  " + ToQString(DoctorLine(finding, words)) + "\n";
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
        // The check object is built when the runner is called, so it lives on the worker for just
        // that run.
        return SystemCheck(appDir, settings, DoctorTexts(texts)).Run(groupDone);
    };
}

void CSystemCheckDlg::Show(QWidget* parent, const AppContext& context, const LanguageTexts& texts) {
    CSystemCheckDlg dialog(RunnerFor(context, texts), texts, parent);
    // Must come before exec(), which blocks until the window closes. Calls posted before its event
    // loop runs wait in the queue.
    dialog.Start();
    dialog.exec();
}

}  // namespace updatedeck
