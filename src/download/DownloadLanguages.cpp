#include "DownloadLanguages.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include "app/LanguageList.h"

namespace updatedeck {
namespace {

struct LanguageNames {
    int id;
    std::initializer_list<std::string_view> names;
};

// The first line whose names hold the text gives the id.
const std::initializer_list<LanguageNames> kLanguageNames = {
    {1,
     {"德语", "German", "Deutsch", "Duits", "Alemán", "Allemand", "Alemão", "Немецкий", "Tedesco"}},
    {5,
     {"西班牙语", "Spanish", "Spanisch", "Spaanse", "Español", "Espagnol", "Espanhola", "Испанский",
      "Spagnolo", "Espanhol"}},
    {4,
     {"法语", "French", "Französisch", "Franse", "Francés", "Français", "Francesa", "Французский",
      "Francese", "Francês"}},
    {6,
     {"葡萄牙语", "Portuguese", "Portugiesisch", "Portugees", "Portugués", "Portugais", "Português",
      "Португальский", "Portoghese"}},
    {3, {"俄语", "Russian", "Russisch", "Ruso", "Russe", "Russo", "Русский"}},
    {1003,
     {"意大利语", "Italian", "Italienisch", "Italiano", "Italien", "Italiaans", "итальянский"}},
};

// Kept apart from the table above because Dutch has no id there: LanguageNameToId gives English
// for these names, so a caller has to ask NamesDutch to tell the two apart.
const std::initializer_list<std::string_view> kDutchNames = {
    "荷兰语",      "Dutch",       "Niederländisch", "Nederlands", "Holandés",
    "Néerlandais", "Holländisch", "Holandês",       "Голландский"};

constexpr std::string_view kObdPiece = "OBDII";

}  // namespace

std::optional<int> FindLanguageName(std::string_view name) {
    for (const LanguageNames& line : kLanguageNames) {
        if (std::find(line.names.begin(), line.names.end(), name) != line.names.end()) {
            return line.id;
        }
    }
    return std::nullopt;
}

int LanguageNameToId(std::string_view name) {
    return FindLanguageName(name).value_or(kEnglishLanId);
}

bool RunReadsLanguageBoxes(bool cardRun, VariantLayoutKind layout) {
    return cardRun && layout == VariantLayoutKind::CheckBoxes;
}

bool NamesDutch(std::string_view name) {
    return std::find(kDutchNames.begin(), kDutchNames.end(), name) != kDutchNames.end();
}

std::vector<std::string> CombinationLanguages(std::string_view combination) {
    // An empty piece stays: it names no language, which makes it an English pass ("OBDII+" is
    // what the box shows for a product without languages of its own).
    std::vector<std::string> pieces;
    for (;;) {
        // For "OBDII+English+German" the rounds see "OBDII", which is dropped, then "English" and
        // "German". In the last round `plus` is npos and substr takes all that is left.
        const std::size_t plus = combination.find('+');
        const std::string_view piece = combination.substr(0, plus);
        if (piece != kObdPiece) {
            pieces.emplace_back(piece);
        }
        if (plus == std::string_view::npos) {
            return pieces;
        }
        // Skips the "+" too. After "OBDII+" this leaves an empty text, so one more round adds the
        // empty piece and ends the loop.
        combination.remove_prefix(plus + 1);
    }
}

// Gives one id per entry, duplicates included. A text that does not start with a number becomes 0
// and still counts as a pass.
std::vector<int> SelectionPasses(const std::vector<std::string>& selection) {
    std::vector<int> ids;
    for (const std::string& text : selection) {
        ids.push_back(std::atoi(text.c_str()));
    }
    return ids;
}

bool RunHasLanguage(const VariantState& variant, bool cardRun) {
    if (RunReadsLanguageBoxes(cardRun, variant.layout)) {
        return !variant.languageSelection.empty();
    }
    return !CombinationLanguages(variant.combinationText).empty();
}

}  // namespace updatedeck
