/*
 * Copies text byte by byte into a new string, sending control bytes through AppendEscaped, which
 * spells each as four visible characters.
 */
#include "TerminalSafe.h"

#include <cstdio>

namespace updatedeck {
namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    // Backslash, x, two digits and the terminator fill exactly five bytes.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        // Both bytes are consumed here: C2 9B becomes "\xC2\x9B", while C2 A9 passes unchanged.
        if (c1) {
            AppendEscaped(out, byte);
            AppendEscaped(out, static_cast<unsigned char>(text[++i]));
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendEscaped(out, byte);
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace updatedeck
