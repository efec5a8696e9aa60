/*
 * Joins the window's controls and its session state behind the interfaces the flows call. RunBusy
 * and RunEnded touch the controls directly and so belong on the window's thread, while the
 * enabling and progress calls go through RunOnThreadOf. A device check that had to wait is taken
 * up by starting one shared timer, which RunBusy, RunEnded and SetControlsEnabled can each do.
 */
#include "MainWindowViews.h"

#include <QComboBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "BlockingWork.h"
#include "MainWindowControls.h"
#include "QtText.h"
#include "session/MainWindowState.h"

namespace updatedeck {

MainWindowViews::MainWindowViews(QWidget& window, MainWindowControls& controls,
                                 MainWindowState& state)
    : window_(window), controls_(controls), state_(state) {}

void MainWindowViews::RunBusy(const std::function<void()>& work) {
    state_.BeginBusy();
    // Controls that take no input look it; a run's own disabling is left to the run.
    const bool hold = controls_.quitButton->isEnabled();
    // Qt moves the focus off a widget that gets disabled, so it is noted before that and given
    // back afterwards. The QPointer turns null if the widget is deleted during the work.
    const QPointer<QWidget> focus = window_.focusWidget();
    if (hold) {
        SetControlsEnabled(false);
    }
    RunWithoutInput(&window_, work);
    if (hold) {
        SetControlsEnabled(true);
        if (focus && focus->isEnabled()) {
            focus->setFocus();
        }
    }
    if (state_.EndBusy()) {
        controls_.deviceTimer->start();
    }
}

void MainWindowViews::RunEnded(bool scannerRun) {
    controls_.ResetProgress();
    // The scanner may have gone during the transfer, with no notification for this window yet.
    if (scannerRun || state_.deviceCheckPending()) {
        controls_.deviceTimer->start();
    }
}

std::string MainWindowViews::SerialText() {
    return ToStdString(controls_.serialBox->currentText());
}

std::string MainWindowViews::DeviceSerialNo() {
    return state_.device().deviceSerialNo;
}

VariantSource& MainWindowViews::variant() {
    return state_;
}

CComboListCtrl* MainWindowViews::list() {
    return controls_.list;
}

QProgressBar* MainWindowViews::progressBar() {
    return controls_.progressBar;
}

QLabel* MainWindowViews::progressText() {
    return controls_.progressText;
}

void MainWindowViews::SetControlsEnabled(bool enable) {
    RunOnThreadOf(&window_, [this, enable] {
        controls_.SetEnabled(enable);
        // A pending device check is taken up only when the controls come back, not when they are
        // disabled.
        if (enable && state_.deviceCheckPending()) {
            controls_.deviceTimer->start();
        }
    });
}

void MainWindowViews::SetRange(int lower, int upper) {
    // The lambda refers to this call's parameters, so it has to finish before RunOnThreadOf
    // returns.
    RunOnThreadOf(&window_, [&] { controls_.progressBar->setRange(lower, upper); });
}

// Positions arrive as absolute values through SetPosition, so a step size changes nothing here.
void MainWindowViews::SetStep(int) {}

void MainWindowViews::SetPosition(int position) {
    RunOnThreadOf(&window_, [&] { controls_.progressBar->setValue(position); });
}

}  // namespace updatedeck
