/*
 * Parse cuts the text into lines that each keep their own break, and Serialize joins them again.
 * There is no index of names: each lookup walks the lines, so an edit has nothing else to keep in
 * step. Get and Set go through FindSection and then FindKey, which hand on line indexes; Insert
 * shifts the lines behind it, so an index must not be kept across a call to it.
 */
#include "IniDocument.h"

#include "Utf8.h"

namespace updatedeck {
namespace {

// Text after the first ']' is ignored, so "[Setting] x" gives "Setting". "[]" gives an empty name,
// which is not the same as no name: the line is still a header and ends the section above it.
std::optional<std::string> SectionName(std::string_view line) {
    const std::string trimmed = TrimBlanks(line);
    if (trimmed.size() < 2 || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = trimmed.find(']');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    return TrimBlanks(std::string_view(trimmed).substr(1, close - 1));
}

struct KeyValue {
    std::string key;
    std::string value;
};

// Splits at the first '=', so "Url=a=b" gives the key "Url" and the value "a=b". Lines with no
// '=', an empty key or a leading ';' give nothing; they stay in the document but are skipped by
// lookups.
std::optional<KeyValue> SplitKeyLine(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    KeyValue kv{TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1))};
    if (kv.key.empty() || kv.key.front() == ';') {
        return std::nullopt;
    }
    return kv;
}

std::string DropEnclosingQuotes(std::string value) {
    // A lone quote is both front and back of its text, so the size test keeps it as it is and
    // keeps size - 2 from wrapping.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    bool sawBreak = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        Line line;
        if (lf == std::string_view::npos) {
            line.text = std::string(text.substr(pos));
            pos = text.size();
        } else {
            // In "a\r\nb" the '\n' is at 2, so the text is the one character "a", the break is
            // "\r\n" and the next line starts at 3. The lf > pos test keeps an empty first line
            // from reading before the text.
            const bool crlf = lf > pos && text[lf - 1] == '\r';
            line.text = std::string(text.substr(pos, lf - pos - (crlf ? 1 : 0)));
            line.eol = crlf ? "\r\n" : "\n";
            // The first break found becomes the one used for added lines; a text without breaks
            // leaves newline_ at its default.
            if (!sawBreak) {
                doc.newline_ = line.eol;
                sawBreak = true;
            }
            pos = lf + 1;
        }
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

// Names are compared without their surrounding blanks on both sides: the file's names lose
// theirs when read, so a name asked for with blanks must too, or a key just written with such a
// name could never be found again.
std::optional<std::size_t> IniDocument::FindSection(std::string_view section) const {
    const std::string wanted = TrimBlanks(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (name && EqualsNoCase(*name, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::FindKey(std::size_t header, std::string_view key) const {
    const std::string wanted = TrimBlanks(key);
    // The walk ends at the next header, so keys in a later section of the same name are not
    // reached.
    for (std::size_t i = header + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i) {
        const auto kv = SplitKeyLine(lines_[i].text);
        if (kv && EqualsNoCase(kv->key, wanted)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t IniDocument::SectionInsertPoint(std::size_t header) const {
    std::size_t insertAt = header + 1;
    for (std::size_t i = header + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i) {
        // Blank lines before the next header stay below an added key: with the header at 0, a key
        // at 1, a blank at 2 and the next header at 3, the result is 2.
        if (!TrimBlanks(lines_[i].text).empty()) {
            insertAt = i + 1;
        }
    }
    return insertAt;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    const auto header = FindSection(section);
    if (!header) {
        return std::nullopt;
    }
    const auto at = FindKey(*header, key);
    if (!at) {
        return std::nullopt;
    }
    // FindKey returns only lines that SplitKeyLine accepts, so the result here has a value.
    return DropEnclosingQuotes(SplitKeyLine(lines_[*at].text)->value);
}

void IniDocument::Insert(std::size_t at, std::string text) {
    // The line before the new one must end with a break, or the two would run together.
    if (at > 0 && lines_[at - 1].eol.empty()) {
        lines_[at - 1].eol = newline_;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  Line{std::move(text), newline_});
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(key) + "=" + std::string(value);
    const auto header = FindSection(section);
    if (!header) {
        // The header must go in before the key, and the size is read anew for the second call, so
        // the key lands right under it.
        Insert(lines_.size(), std::string(1, '[').append(section).append("]"));
        Insert(lines_.size(), std::move(line));
        return;
    }
    if (const auto at = FindKey(*header, key)) {
        // Only the text is replaced; the line keeps its own break, even an empty one at the end of
        // the document.
        lines_[*at].text = std::move(line);
        return;
    }
    Insert(SectionInsertPoint(*header), std::move(line));
}

// A section name that occurs twice is listed twice, though Get and Keys read only the first.
std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (auto name = SectionName(line.text)) {
            names.push_back(std::move(*name));
        }
    }
    return names;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    const auto header = FindSection(section);
    // A missing section starts the loop at the end, so the result is empty.
    for (std::size_t i = header ? *header + 1 : lines_.size();
         i < lines_.size() && !SectionName(lines_[i].text); ++i) {
        if (auto kv = SplitKeyLine(lines_[i].text)) {
            keys.push_back(std::move(kv->key));
        }
    }
    return keys;
}

std::string IniDocument::Serialize() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += line.eol;
    }
    return out;
}

}  // namespace updatedeck
