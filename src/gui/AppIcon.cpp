/*
 * Paints the program mark with vector calls and builds the icon by painting it once per size, so
 * each pixmap is drawn at its own resolution instead of being scaled from another.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace updatedeck {

void PaintAppMark(QPainter& painter, const QRectF& square) {
    // Laid out on a 48 by 48 grid, as in the SVG.
    const double unit = square.width() / 48.0;
    // Maps grid units into the target; for a 96 wide square at (0, 0), at(24, 9.6) gives (48,
    // 19.2).
    const auto at = [&](double x, double y) {
        return QPointF(square.x() + x * unit, square.y() + y * unit);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 102, 204));
    painter.drawRoundedRect(square, 8 * unit, 8 * unit);
    painter.setPen(QPen(Qt::white, 6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(at(24, 9.6), at(24, 28.8));
    painter.drawPolyline(QPolygonF({at(14.4, 21.6), at(24, 28.8), at(33.6, 21.6)}));
    painter.drawLine(at(12, 37.2), at(36, 37.2));
    painter.restore();
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new QPixmap starts with undefined pixels, and the rounded tile leaves its corners
        // unpainted.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        PaintAppMark(painter, QRectF(0, 0, size, size));
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace updatedeck
