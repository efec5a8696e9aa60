#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/VariantState.h"

namespace updatedeck {

// The id of a language named in any of the languages the combination box is written in; 1001
// (English) for a name it does not know.
int LanguageNameToId(std::string_view name);
// The same, nothing for a name it does not know.
std::optional<int> FindLanguageName(std::string_view name);

// Whether a run takes its languages from the ticked language boxes (a card run with check
// boxes) rather than from the combination box's text (every other run).
bool RunReadsLanguageBoxes(bool cardRun, VariantLayoutKind layout);

// True when the text names the Dutch language, for which there is no download.
bool NamesDutch(std::string_view name);

// The language pieces of a combination text ("OBDII+English+German"): split at "+", every piece
// but "OBDII", in order. Empty pieces are kept ("OBDII+" and "" give one), as every piece that
// names no language is an English pass.
std::vector<std::string> CombinationLanguages(std::string_view combination);

// Whether a run with this variant has a language to download: the ticked boxes of a card run with
// check boxes, the combination text's pieces otherwise. A run without one installs nothing.
bool RunHasLanguage(const VariantState& variant, bool cardRun);

// Passes of a check-box selection: each decimal text read as a number, in the order ticked.
std::vector<int> SelectionPasses(const std::vector<std::string>& selection);

}  // namespace updatedeck
