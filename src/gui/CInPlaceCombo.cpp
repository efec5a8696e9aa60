#include "CInPlaceCombo.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace updatedeck {

namespace {
constexpr int kScrollingChoiceCount = 10;
constexpr int kRowsBesideShortList = 10;
constexpr int kRowsOfLongList = 11;
}  // namespace

CInPlaceCombo::CInPlaceCombo(QWidget* parent, QWidget* list) : QComboBox(parent), list_(list) {
    setObjectName("inPlaceCombo");
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Styles that show the choices as a menu ignore the visible-row count; the plain list
    // keeps the drop-down height under our control.
    setStyleSheet("QComboBox { combobox-popup: 0; }");
    hide();
    connect(this, &QComboBox::activated, this, [this] { Finish(); });
    // Left alone, Escape would close only the drop-down part and leave the editor over the cell.
    view()->installEventFilter(this);
}

int CInPlaceCombo::DropDownRows(int choiceCount) {
    return choiceCount < kScrollingChoiceCount ? choiceCount + kRowsBesideShortList
                                               : kRowsOfLongList;
}

int CInPlaceCombo::PreselectedChoice(const QStringList& choices, const QString& cellText) {
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].startsWith(cellText)) {
            return i;
        }
    }
    return -1;
}

void CInPlaceCombo::Begin(int row, int column, const QStringList& choices, const QString& cellText,
                          int rowHeight) {
    row_ = row;
    column_ = column;
    originalText_ = cellText;
    cancelled_ = false;
    editing_ = true;
    ++editNumber_;
    dropDownHeight_ = rowHeight * DropDownRows(static_cast<int>(choices.size()));
    setMaxVisibleItems(DropDownRows(static_cast<int>(choices.size())));
    clear();
    addItems(choices);
    setCurrentIndex(PreselectedChoice(choices, cellText));
    show();
    raise();
    setFocus(Qt::MouseFocusReason);
}

void CInPlaceCombo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Finish();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool CInPlaceCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && editing_) {
        Cancel();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void CInPlaceCombo::Cancel() {
    cancelled_ = true;
    // Mark the edit cancelled first: closing the drop-down part ends the edit too.
    QComboBox::hidePopup();
    Finish();
}

void CInPlaceCombo::hidePopup() {
    QComboBox::hidePopup();
    // A pick closes the drop-down part before it changes the current choice, so the edit ends
    // once the pick has landed (at once through `activated`, or here after a click elsewhere).
    const int edit = editNumber_;
    QTimer::singleShot(0, this, [this, edit] {
        if (edit == editNumber_) {
            Finish();
        }
    });
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The drop-down part takes the focus while it is open; that is still the same edit.
    if (event->reason() != Qt::PopupFocusReason && !view()->window()->isVisible()) {
        End();
    }
}

void CInPlaceCombo::Finish() {
    if (editing_) {
        list_->setFocus(Qt::OtherFocusReason);
    }
    // The loss of focus ends the edit too, but not when the list cannot take the focus.
    End();
}

void CInPlaceCombo::Choose(int index) {
    if (!editing_ || index < 0 || index >= count()) {
        return;
    }
    setCurrentIndex(index);
    QComboBox::hidePopup();
    Finish();
}

void CInPlaceCombo::End() {
    if (!editing_) {
        return;
    }
    editing_ = false;
    // A cell whose text was none of the choices keeps it unless the user picked one.
    const QString text = cancelled_ || currentIndex() < 0 ? originalText_ : currentText();
    hide();
    emit editEnded(row_, column_, text);
}

}  // namespace updatedeck
