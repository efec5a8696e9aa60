#pragma once

#include <string>

namespace updatedeck {

// A field of a tab-separated line. A text may hold a tab, a line break or a backslash (a mount
// point, a name); they are written as the mount table writes them, "\011" and so on, so that
// every record stays one line of its fields. Other control characters are shown as
// TerminalSafe shows them.
std::string CliField(const std::string& text);

}  // namespace updatedeck
