#include "CliMessageSink.h"
#include "app/TerminalSafe.h"

namespace updatedeck {
namespace {

// A message may run over several lines of its own; each is shown as TerminalSafe shows text.
std::string TerminalLines(const std::string& text) {
    std::string shown;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        shown += TerminalSafe(std::string_view(text).substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return shown + TerminalSafe(std::string_view(text).substr(start));
}

}  // namespace

void CliMessageSink::ShowMessage(const std::string& text, const std::string& title) {
    // The terminal gets the text made safe; the document of a --json run, the text itself.
    const std::string line = title.empty() ? text : title + ": " + text;
    const std::string shown =
        title.empty() ? TerminalLines(text) : TerminalSafe(title) + ": " + TerminalLines(text);
    std::lock_guard lock(mutex_);
    progressLine_.Break();
    std::fprintf(out_, "%s\n", shown.c_str());
    std::fflush(out_);
    shown_.push_back(line);
}

std::vector<std::string> CliMessageSink::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

void CliMessageSink::ShowConnectionFailure(const std::string& text, const std::string& title) {
    ShowMessage(text, title);
    if (!connectionHint_.empty()) {
        // The empty title drops the "title: " prefix, so the hint stands alone on its own line.
        ShowMessage(connectionHint_, "");
    }
}

}  // namespace updatedeck
