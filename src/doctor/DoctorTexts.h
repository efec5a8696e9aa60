#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "DoctorReport.h"
#include "app/Texts.h"

namespace updatedeck {

// The system check's sentences, from the [Doctor] section of the language file, with the
// details put in place of "{1}", "{2}"... A key the file lacks gives the key itself, so that a
// language file of an older release still shows which finding it was.
class DoctorTexts {
  public:
    DoctorTexts() = default;
    explicit DoctorTexts(LanguageTexts texts) : texts_(std::move(texts)) {}
    std::string Get(std::string_view key, std::initializer_list<std::string> details = {}) const;
    // The status words of the report's lines; a word the file lacks stays English.
    DoctorStatusWords StatusWords() const;

  private:
    LanguageTexts texts_;
};

// The details go in once, left to right, so that a detail holding "{2}" (a folder name, a
// server's text) is never taken for a place.
std::string FillPlaces(const std::string& text, std::initializer_list<std::string> details);

}  // namespace updatedeck
