/*
 * Keeps the whole text apart from the shown one and shortens it afresh on each resize, so a label
 * that grows gets its words back.
 */
#include "ElidingLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace updatedeck {

void ElidingLabel::setFullText(const QString& text) {
    fullText_ = text;
    setToolTip(text);
    ShowFitting();
}

void ElidingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    ShowFitting();
}

void ElidingLabel::ShowFitting() {
    const int room = contentsRect().width();
    setText(room > 0 ? fontMetrics().elidedText(fullText_, Qt::ElideMiddle, room) : fullText_);
}

}  // namespace updatedeck
