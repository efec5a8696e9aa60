/*
 * Paints the login banner from the widget's current size at each repaint: a gradient band, a
 * square mark at the left and the name beside it. The mark's side also sets the gaps and the
 * starting font size.
 */
#include "LoginBanner.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include "AppIcon.h"

namespace updatedeck {

LoginBanner::LoginBanner(QWidget* parent) : QWidget(parent) {
    setObjectName("LoginBanner");
    setMinimumHeight(96);
}

void LoginBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF band = rect();
    QLinearGradient blue(band.topLeft(), band.bottomRight());
    blue.setColorAt(0, QColor(0, 102, 204));
    blue.setColorAt(1, QColor(0, 61, 122));
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawRoundedRect(band, 6, 6);

    // The mark on a faint white edge, so that it stands out from the band's blue; mark and name
    // keep their size however tall the window makes the band.
    const double side = std::min(band.height() * 0.6, 64.0);
    // At a height of 96 the side is 57.6 and the margin 19.2, which is also the left inset. At 200
    // the side stops at 64 and the inset at 25.6, though the margin is 68.
    const double margin = (band.height() - side) / 2;
    const QRectF tile(band.x() + std::min(margin, side * 0.4), band.center().y() - side / 2, side,
                      side);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
    painter.setBrush(Qt::NoBrush);
    // Grown by one pixel so that the inner half of the 2-pixel pen stays outside the mark.
    painter.drawRoundedRect(tile.adjusted(-1, -1, 1, 1), side / 6, side / 6);
    PaintAppMark(painter, tile);

    // Leaves 0.35 of the side free before the name and again at the band's right end.
    const QRectF textArea(tile.right() + side * 0.35, band.top(),
                          band.right() - tile.right() - side * 0.7, band.height());
    const QString name = QStringLiteral("UpdateDeck");
    QFont nameFont = font();
    nameFont.setBold(true);
    nameFont.setPixelSize(static_cast<int>(side * 0.55));
    // Shrinks the name a pixel at a time until it fits, from 31 at a height of 96; at 8 it stops,
    // fitting or not.
    while (nameFont.pixelSize() > 8 &&
           QFontMetricsF(nameFont).horizontalAdvance(name) > textArea.width()) {
        nameFont.setPixelSize(nameFont.pixelSize() - 1);
    }
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, name);
}

}  // namespace updatedeck
