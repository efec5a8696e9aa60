#include "ProgressLine.h"

#include <unistd.h>

namespace updatedeck {

ProgressLine::ProgressLine(std::FILE* out) : ProgressLine(out, isatty(fileno(out)) == 1) {}

ProgressLine::ProgressLine(std::FILE* out, bool redraw) : out_(out), redraw_(redraw) {}

void ProgressLine::Show(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (redraw_) {
        // Back to the line's start, and the rest of a longer line before cleared.
        std::fprintf(out_, "\r%s\x1b[K", line.c_str());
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
