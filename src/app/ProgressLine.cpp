#include "ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace updatedeck {
namespace {

// The terminal's width in columns; 0 where it does not say.
std::size_t TerminalColumns(std::FILE* out) {
    winsize size{};
    return ioctl(fileno(out), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// `line` cut to at most `columns` - 1 columns, so that the cursor stays on the line. A
// character from U+1100 on is counted as two columns, as most of them (CJK) take: a cut a
// little early does no harm, a line that wraps does.
std::string FitToWidth(const std::string& line, std::size_t columns) {
    if (columns < 2) {
        return line;
    }
    std::size_t used = 0;
    for (std::size_t at = 0; at < line.size();) {
        const auto lead = static_cast<unsigned char>(line[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const bool wide = lead >= 0xE1;
        used += wide ? 2 : 1;
        if (used > columns - 1) {
            return line.substr(0, at);
        }
        at += length;
    }
    return line;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* out) : ProgressLine(out, isatty(fileno(out)) == 1) {}

ProgressLine::ProgressLine(std::FILE* out, bool redraw) : out_(out), redraw_(redraw) {}

void ProgressLine::Show(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (redraw_) {
        // Back to the line's start, and the rest of a longer line before cleared.
        std::fprintf(out_, "\r%s\x1b[K", FitToWidth(line, TerminalColumns(out_)).c_str());
        open_ = true;
    } else {
        std::fprintf(out_, "%s\n", line.c_str());
    }
    std::fflush(out_);
}

void ProgressLine::Break() {
    std::lock_guard lock(mutex_);
    if (open_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        open_ = false;
    }
}

}  // namespace updatedeck
