#pragma once

#include <QIcon>

namespace updatedeck {

// The program icon, drawn rather than shipped so that the program folder needs no image files.
QIcon AppIcon();

}  // namespace updatedeck
