#include "OtherVersions.h"

#include <algorithm>

#include "app/Texts.h"

namespace updatedeck {

std::string OtherVersionsNote(const std::vector<VersionSwap>& swaps, const std::string& text) {
    std::vector<std::string> lines;
    for (const VersionSwap& swap : swaps) {
        std::string line = FillPlaceholders(text, {swap.name, swap.chosen, swap.installed});
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
            lines.push_back(std::move(line));
        }
    }
    std::string note;
    for (const std::string& line : lines) {
        note += (note.empty() ? "" : "\n") + line;
    }
    return note;
}

std::string WithNote(const std::string& message, const std::string& note) {
    if (note.empty()) {
        return message;
    }
    return message.empty() ? note : message + "\n\n" + note;
}

}  // namespace updatedeck
