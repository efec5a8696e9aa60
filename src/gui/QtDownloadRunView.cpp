#include "QtDownloadRunView.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "AccessibleName.h"
#include "BlockingWork.h"
#include "CComboListCtrl.h"
#include "QtText.h"
#include "app/ControlsEnabler.h"
#include "app/DesktopNotifier.h"
#include "app/Texts.h"
#include "catalogue/CatalogueListView.h"
#include "storage/CardEjector.h"

namespace updatedeck {
namespace {

constexpr auto kLineEvery = std::chrono::milliseconds(200);

}  // namespace

QtDownloadRunView::QtDownloadRunView(CComboListCtrl* list, QProgressBar* bar, QLabel* line,
                                     ControlsEnabler& controls, MessageSink& messages,
                                     RunProgressTexts texts, AwayNotice notice)
    : list_(list),
      bar_(bar),
      line_(line),
      controls_(controls),
      messages_(messages),
      texts_(std::move(texts)),
      notice_(std::move(notice)) {}

int QtDownloadRunView::RowCount() {
    int rows = 0;
    // The pointer is tested inside the handed-over work because the widget can only go away on its
    // own thread; a test made earlier on the worker could be out of date. A list that has gone
    // counts as having no rows.
    RunOnThreadOf(list_, [&] { rows = list_ ? list_->rowCount() : 0; });
    return rows;
}

std::string QtDownloadRunView::Cell(int row, int column) {
    std::string text;
    RunOnThreadOf(list_, [&] {
        if (list_ && row >= 0 && row < list_->rowCount()) {
            text = list_->CellText(row, column).toStdString();
        }
    });
    return text;
}

void QtDownloadRunView::SetCell(int row, int column, const std::string& text) {
    RunOnThreadOf(list_, [&] {
        if (list_ && row >= 0 && row < list_->rowCount()) {
            list_->SetCellText(row, column, ToQString(text));
        }
    });
}

void QtDownloadRunView::SetInstalledFromThisPc(int row, bool fromThisPc) {
    RunOnThreadOf(list_, [&] {
        if (list_ && row >= 0 && row < list_->rowCount()) {
            list_->MarkStandIn(row, kInstalledColumn, fromThisPc);
        }
    });
}

void QtDownloadRunView::SetControlsEnabled(bool enabled) {
    controls_.SetControlsEnabled(enabled);
}

void QtDownloadRunView::ShowProgress(const RunProgress& progress) {
    // A new pass or package starts the bar again; the transfer moves it by the bytes received.
    const int position =
        progress.total > 0 ? static_cast<int>(progress.received * kBarRange / progress.total) : 0;
    RunOnThreadOf(bar_, [&] {
        if (bar_) {
            bar_->setRange(0, kBarRange);
            // 512 of 2048 bytes gives 250. More bytes than announced would pass 1000 and are held
            // at the end of the bar.
            bar_->setValue(std::min(position, kBarRange));
        }
    });
    last_ = progress;
    ShowLine(progress);
}

void QtDownloadRunView::ShowLine(const RunProgress& progress) {
    // Every line shown restarts the 200 ms wait that SetPosition keeps to.
    lastLine_ = std::chrono::steady_clock::now();
    const QString text = ToQString(FormatRunProgress(progress, texts_));
    RunOnThreadOf(line_, [&] {
        if (line_) {
            SetLineText(line_, text);
        }
    });
}

void QtDownloadRunView::SetRange(int lower, int upper) {
    RunOnThreadOf(bar_, [&] {
        if (bar_) {
            bar_->setRange(lower, upper);
        }
    });
    upgradeRange_ = upper;
    upgradeStart_ = std::chrono::steady_clock::now();
    lastLine_ = {};  // the first position is shown at once
}

void QtDownloadRunView::SetPosition(int position) {
    RunOnThreadOf(bar_, [&] {
        if (bar_) {
            bar_->setValue(position);
        }
    });
    // The scanner takes 4 KiB at a time: the line follows a few times a second.
    const auto now = std::chrono::steady_clock::now();
    // With positions 50 ms apart, one is shown and the next three are skipped. The last position,
    // equal to the range, is let through at any time, so the line does not stop short of the end.
    if (now - lastLine_ < kLineEvery && position < upgradeRange_) {
        return;
    }
    RunProgress progress = last_;
    progress.phase = RunProgress::Phase::SendingToScanner;
    progress.package.clear();
    // Positions are in KiB and the report is in bytes: 4 becomes 4096. Negative values are raised
    // to 0 first, as the cast would turn them into huge unsigned numbers.
    progress.received = static_cast<std::uint64_t>(std::max(position, 0)) * 1024;
    progress.total = static_cast<std::uint64_t>(std::max(upgradeRange_, 0)) * 1024;
    EstimateRate(progress, now - upgradeStart_);
    ShowLine(progress);
}

void QtDownloadRunView::ShowMessage(const std::string& text, const std::string& title) {
    RunOnThreadOf(list_, [&] {
        BeforeBox(text);
        messages_.ShowMessage(text, title);
    });
}

// The run's thread asks UDisks2 and ejects; the window's thread only shows the boxes. The run
// has not ended meanwhile, so the controls stay disabled and the window cannot be closed.
void QtDownloadRunView::ShowInformation(const std::string& text, const std::string& title) {
    const bool ejectable = eject_.ejector && eject_.ejector->CanEject(eject_.card);
    bool eject = false;
    RunOnThreadOf(list_, [&] {
        BeforeBox(text);
        if (ejectable) {
            eject = messages_.ShowInformationWithChoice(text, title, eject_.label);
        } else {
            messages_.ShowInformation(text, title);
        }
    });
    if (eject) {
        EjectCard(title);
    }
}

void QtDownloadRunView::EjectCard(const std::string& title) {
    QString before;
    const QString ejecting = ToQString(eject_.ejecting);
    RunOnThreadOf(line_, [&] {
        if (line_) {
            before = line_->accessibleDescription();  // whole, where the line shortens it
            SetLineText(line_, ejecting);
        }
    });
    const std::string why = eject_.ejector->Eject(eject_.card);
    RunOnThreadOf(list_, [&] {
        if (line_) {
            SetLineText(line_, before);
        }
        if (!why.empty()) {
            messages_.ShowMessage(FillPlaceholders(eject_.failed, {why}), title);
        }
    });
}

void QtDownloadRunView::RunFinished() {
    // A run that ended with a box has had its chance to tell while the box was up.
    if (!boxShown_) {
        NoticeIfAway(notice_.ended);
    }
}

void QtDownloadRunView::BeforeBox(const std::string& text) {
    boxShown_ = true;
    NoticeIfAway(text);
}

// A box over a window the user is not looking at goes unseen, and the run waits for it.
void QtDownloadRunView::NoticeIfAway(const std::string& body) {
    if (noticed_ || !notice_.notifier || !list_ || list_->window()->isActiveWindow()) {
        return;
    }
    noticed_ = true;
    notice_.notifier->Notify(notice_.summary, body);
}

}  // namespace updatedeck
