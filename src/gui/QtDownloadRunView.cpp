#include "QtDownloadRunView.h"

#include <QProgressBar>
#include <algorithm>

#include "BlockingWork.h"
#include "CComboListCtrl.h"
#include "QtText.h"
#include "app/ControlsEnabler.h"

namespace updatedeck {

int QtDownloadRunView::RowCount() {
    int rows = 0;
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
            bar_->setValue(std::min(position, kBarRange));
        }
    });
}

void QtDownloadRunView::ShowMessage(const std::string& text, const std::string& title) {
    RunOnThreadOf(list_, [&] { messages_.ShowMessage(text, title); });
}

}  // namespace updatedeck
