/*
 * Looks up the check's sentences and status words in the "Doctor" section and puts details into
 * the numbered places. An empty lookup result counts as a missing text and leads to the fallback.
 */
#include "DoctorTexts.h"

#include <utility>
#include <vector>

namespace updatedeck {

// "{2} on {1}" with "a" and "b" gives "b on a". A place without a detail, such as "{3}" here,
// stays as written.
std::string FillPlaces(const std::string& text, std::initializer_list<std::string> details) {
    const std::vector<std::string> values(details);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool place = text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' &&
                           text[i + 1] >= '1' && text[i + 1] <= '9';
        const std::size_t index = place ? static_cast<std::size_t>(text[i + 1] - '1') : 0;
        if (place && index < values.size()) {
            out += values[index];
            // Together with the loop's own step this passes all three characters of the place; the
            // inserted detail is not scanned.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string DoctorTexts::Get(std::string_view key,
                             std::initializer_list<std::string> details) const {
    const std::string text = texts_.Get("Doctor", key);
    if (!text.empty()) {
        return FillPlaces(text, details);
    }
    // The details follow the key, separated by blanks, so the finding's particulars are not lost
    // with its sentence.
    std::string named(key);
    for (const std::string& detail : details) {
        named += " " + detail;
    }
    return named;
}

DoctorStatusWords DoctorTexts::StatusWords() const {
    DoctorStatusWords words;
    // The pairs hold pointers into `words`, so a text found below replaces the English default in
    // the result itself.
    for (auto [key, word] : {std::pair{"StatusOk", &words.ok}, std::pair{"StatusWarn", &words.warn},
                             std::pair{"StatusFail", &words.fail}}) {
        const std::string text = texts_.Get("Doctor", key);
        if (!text.empty()) {
            *word = text;
        }
    }
    return words;
}

}  // namespace updatedeck
