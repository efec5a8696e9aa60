#pragma once

#include <QIcon>

class QPainter;
class QRectF;

namespace updatedeck {

// The program icon, drawn rather than shipped so that the program folder needs no image files.
// data/desktop/updatedeck.svg is the same drawing for the desktop.
QIcon AppIcon();

// The icon's mark (a downward arrow onto a bar: software going onto the scanner) on its blue
// tile, filling `square`.
void PaintAppMark(QPainter& painter, const QRectF& square);

}  // namespace updatedeck
