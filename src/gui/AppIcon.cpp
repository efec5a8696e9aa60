#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace updatedeck {

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0, 102, 204));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        painter.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double m = size / 4.0;
        // A downward arrow onto a bar: software going onto the scanner.
        painter.drawLine(QPointF(size / 2.0, m * 0.8), QPointF(size / 2.0, size - m * 1.6));
        painter.drawLine(QPointF(m * 1.2, size / 2.0 - m * 0.2),
                         QPointF(size / 2.0, size - m * 1.6));
        painter.drawLine(QPointF(size - m * 1.2, size / 2.0 - m * 0.2),
                         QPointF(size / 2.0, size - m * 1.6));
        painter.drawLine(QPointF(m, size - m * 0.9), QPointF(size - m, size - m * 0.9));
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace updatedeck
