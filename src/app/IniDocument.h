#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updatedeck {

// The lines of one INI file, decoded to wide text, with the lookup and replacement rules of
// private-profile files: section and key names match without regard to case, the first
// matching section and key win, a value is trimmed and loses one pair of enclosing quotes.
// Lines that are not touched by a change are written back exactly as they were read.
class IniDocument {
  public:
    static IniDocument Parse(std::string_view text);

    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Replaces the key's line in place, or adds the key at the end of its section, or adds the
    // section at the end of the document.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(std::string_view section) const;

    std::string Serialize() const;

  private:
    struct Line {
        std::string text;  // without its line break
        std::string eol;   // "\r\n", "\n" or "" for a last line without a break
    };

    std::optional<std::size_t> FindSection(std::string_view section) const;
    // Index of the first line after the section's last non-blank line.
    std::size_t SectionInsertPoint(std::size_t header) const;
    std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;
    void Insert(std::size_t at, std::string text);

    std::vector<Line> lines_;
    std::string newline_ = "\r\n";
};

}  // namespace updatedeck
