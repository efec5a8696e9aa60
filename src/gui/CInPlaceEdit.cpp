/*
 * Lays a line editor over one list cell. Begin loads the cell's text and starts an edit; Enter,
 * Escape or a loss of focus ends it in End, which reports the result through editEnded. The flag
 * `editing_` lets the several ways out overlap: the first one reports, the later ones return at
 * once.
 */
#include "CInPlaceEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>

namespace updatedeck {

CInPlaceEdit::CInPlaceEdit(QWidget* parent, QWidget* list) : QLineEdit(parent), list_(list) {
    setObjectName("inPlaceEdit");
    hide();
}

bool CInPlaceEdit::Accepts(const QString& allowed, const QString& typed) {
    if (allowed.isEmpty()) {
        return true;
    }
    for (const QChar c : typed) {
        if (!allowed.contains(c)) {
            return false;
        }
    }
    return true;
}

void CInPlaceEdit::Begin(int row, int column, const QString& cellText, const QString& allowed) {
    row_ = row;
    column_ = column;
    originalText_ = cellText;
    allowed_ = allowed;
    cancelled_ = false;
    editing_ = true;
    setText(cellText);
    selectAll();
    show();
    raise();
    setFocus(Qt::MouseFocusReason);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // End reads this flag to choose the text, so it must be set before Finish.
            cancelled_ = true;
            Finish();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Finish();
            return;
        default:
            break;
    }
    const bool clipboardKey = event->matches(QKeySequence::Copy) ||
                              event->matches(QKeySequence::Paste) ||
                              event->matches(QKeySequence::Cut);
    const QString typed = event->text();
    // Backspace and the arrow keys carry no printable text, so they work even when a set such as
    // "0123456789" is given; typing "a" then beeps and is dropped.
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    if (!clipboardKey && printable && !Accepts(allowed_, typed)) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The box's own context menu takes the focus with this reason, and the edit goes on.
    if (event->reason() != Qt::PopupFocusReason) {
        End();
    }
}

void CInPlaceEdit::Finish() {
    if (editing_) {
        // Moving the focus normally runs End through focusOutEvent; the call below covers a list
        // that cannot take it.
        list_->setFocus(Qt::OtherFocusReason);
    }
    End();
}

void CInPlaceEdit::End() {
    if (!editing_) {
        return;
    }
    // Cleared before hide(), which can itself take the focus away and enter End again.
    editing_ = false;
    const QString text = cancelled_ ? originalText_ : this->text();
    hide();
    emit editEnded(row_, column_, text);
}

}  // namespace updatedeck
