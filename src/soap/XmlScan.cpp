/*
 * Scans XML text for single tags without building a tree. FindStartTagEnd gives the position where
 * an element's content starts, which can be passed on to TextUpToNextTag or back as from to find
 * the next one.
 */
#include "XmlScan.h"

namespace updatedeck {
namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == ':';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<std::size_t> FindStartTagEnd(std::string_view xml, std::string_view localName,
                                           std::size_t from) {
    for (std::size_t open = xml.find('<', from); open != std::string_view::npos;
         open = xml.find('<', open + 1)) {
        std::size_t end = open + 1;
        while (end < xml.size() && IsNameChar(xml[end])) {
            ++end;
        }
        // From "<ns1:sign>" the local name becomes "sign". An end tag gives an empty name, as "/"
        // is no name character, so it does not match a non-empty localName.
        const std::string_view name = xml.substr(open + 1, end - open - 1);
        const std::size_t colon = name.rfind(':');
        const std::string_view local =
            colon == std::string_view::npos ? name : name.substr(colon + 1);
        const bool nameEnds =
            end < xml.size() && (IsBlank(xml[end]) || xml[end] == '>' || xml[end] == '/');
        if (local == localName && nameEnds) {
            const std::size_t close = xml.find('>', end);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            return close + 1;
        }
    }
    return std::nullopt;
}

// The result is a view into xml and lives no longer than its buffer; text of blanks alone gives an
// empty view.
std::string_view TextUpToNextTag(std::string_view xml, std::size_t pos) {
    std::size_t end = xml.find('<', pos);
    if (end == std::string_view::npos) {
        end = xml.size();
    }
    while (pos < end && IsBlank(xml[pos])) {
        ++pos;
    }
    while (end > pos && IsBlank(xml[end - 1])) {
        --end;
    }
    return xml.substr(pos, end - pos);
}

}  // namespace updatedeck
