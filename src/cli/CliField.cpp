#include "CliField.h"

#include <cstdio>

#include "app/TerminalSafe.h"

namespace updatedeck {

std::string CliField(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\%03o", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return TerminalSafe(out);
}

}  // namespace updatedeck
