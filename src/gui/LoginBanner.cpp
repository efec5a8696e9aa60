#include "LoginBanner.h"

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

    // The mark on a slightly lighter tile edge, so that it stands out from the band's blue.
    const double side = band.height() * 0.6;
    const QRectF tile(band.x() + band.height() * 0.2, band.center().y() - side / 2, side, side);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(tile.adjusted(-1, -1, 1, 1), side / 6, side / 6);
    PaintAppMark(painter, tile);

    QFont name = font();
    name.setBold(true);
    name.setPixelSize(static_cast<int>(side * 0.5));
    painter.setFont(name);
    painter.setPen(Qt::white);
    const QRectF textArea(tile.right() + side * 0.35, band.top(), band.right() - tile.right(),
                          band.height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, "UpdateDeck");
}

}  // namespace updatedeck
