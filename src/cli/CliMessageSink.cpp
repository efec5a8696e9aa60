/*
 * Writes each message to one stream and flushes it.
 */
#include "CliMessageSink.h"

namespace updatedeck {

void CliMessageSink::ShowMessage(const std::string& text, const std::string& title) {
    if (title.empty()) {
        std::fprintf(out_, "%s\n", text.c_str());
    } else {
        std::fprintf(out_, "%s: %s\n", title.c_str(), text.c_str());
    }
    std::fflush(out_);
}

void CliMessageSink::ShowConnectionFailure(const std::string& text, const std::string& title) {
    ShowMessage(text, title);
    if (!connectionHint_.empty()) {
        // The empty title drops the "title: " prefix, so the hint stands alone on its own line.
        ShowMessage(connectionHint_, "");
    }
}

}  // namespace updatedeck
