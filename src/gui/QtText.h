/*
 * Converts between the program's std::string texts and Qt's QString, with UTF-8 on the std::string
 * side.
 */
#pragma once

#include <QString>
#include <string>

namespace updatedeck {

inline QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string ToStdString(const QString& text) {
    return text.toStdString();
}

}  // namespace updatedeck
