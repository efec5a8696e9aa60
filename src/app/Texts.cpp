#include "Texts.h"

#include <vector>

#include "LanguageFileCache.h"
#include "ProfileFile.h"
#include "Utf8.h"

namespace updatedeck {
namespace {

// Next to "AppLanguageName", which keeps holding the name alone so that older releases sharing
// the folder still read it; a file without this key holds no pick.
constexpr std::string_view kPickedByHandKey = "PickedByHand";

// The private-profile read of one value, from the file parsed once for the whole process.
std::string ReadCachedString(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view fallback,
                             std::size_t maxChars) {
    const auto document = LanguageFileCache::Shared().Get(file);
    const auto value = document ? document->Get(section, key) : std::nullopt;
    return Utf8Truncate(value ? *value : fallback, maxChars);
}

// The N of a "{N}" starting at `at`, else 0.
std::size_t MarkNumber(std::string_view text, std::size_t at) {
    if (text[at] != '{') {
        return 0;
    }
    std::size_t number = 0;
    std::size_t digit = at + 1;
    for (; digit < text.size() && digit - at <= 3 && text[digit] >= '0' && text[digit] <= '9';
         ++digit) {
        number = number * 10 + static_cast<std::size_t>(text[digit] - '0');
    }
    return digit > at + 1 && digit < text.size() && text[digit] == '}' ? number : 0;
}

}  // namespace

std::string LoadText(const std::string& file, std::string_view section, std::string_view key) {
    return ReadCachedString(file, section, key, "", kTextMaxChars);
}

std::string ReadStoredLanguage(const std::string& appDir, std::string_view fallback,
                               std::size_t maxChars) {
    return ReadCachedString(SysConfigFile(appDir), "Language", "AppLanguageName", fallback,
                            maxChars);
}

bool WriteStoredLanguage(const std::string& appDir, std::string_view languageName,
                         LanguageOrigin origin) {
    const bool picked = origin == LanguageOrigin::PickedByHand && !languageName.empty();
    // One replacement of the file, so that a name is never read with the other one's mark.
    return WriteProfileStrings(SysConfigFile(appDir),
                               {{"Language", "AppLanguageName", std::string(languageName)},
                                {"Language", std::string(kPickedByHandKey), picked ? "1" : "0"}})
        .ok;
}

bool LanguagePickedByHand(const std::string& appDir) {
    return ReadCachedString(SysConfigFile(appDir), "Language", kPickedByHandKey, "", 1) == "1";
}

LanguageTexts::LanguageTexts(const std::string& file)
    : document_(LanguageFileCache::Shared().Get(file)) {}

std::string LanguageTexts::Get(std::string_view section, std::string_view key) const {
    const auto value = document_ ? document_->Get(section, key) : std::nullopt;
    return value ? Utf8Truncate(*value, kTextMaxChars) : std::string();
}

std::string LanguageTexts::Format(std::string_view section, std::string_view key,
                                  std::initializer_list<std::string_view> args) const {
    return FillPlaceholders(Get(section, key), args);
}

std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::vector<bool> placed(values.size(), false);
    std::string filled;
    // One pass from left to right, so that an argument holding "{2}" (a file name, a reason)
    // is shown as it is and not filled in turn.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t number = MarkNumber(text, at);
        if (number >= 1 && number <= values.size()) {
            filled += values[number - 1];
            placed[number - 1] = true;
            at = text.find('}', at) + 1;
        } else {
            filled += text[at++];
        }
    }
    std::string unplaced;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!placed[i] && !values[i].empty()) {
            unplaced += unplaced.empty() ? "" : ", ";
            unplaced += values[i];
        }
    }
    if (unplaced.empty()) {
        return filled;
    }
    return filled.empty() ? unplaced : filled + ": " + unplaced;
}

}  // namespace updatedeck
