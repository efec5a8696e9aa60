#include "CliMessageSink.h"

namespace updatedeck {

void CliMessageSink::ShowMessage(const std::string& text, const std::string& title) {
    const std::string line = title.empty() ? text : title + ": " + text;
    std::lock_guard lock(mutex_);
    std::fprintf(out_, "%s\n", line.c_str());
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
        ShowMessage(connectionHint_, "");
    }
}

}  // namespace updatedeck
