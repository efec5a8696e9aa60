/*
 * Finds elements in XML text by scanning for start tags, without building a tree or checking that
 * tags match. NextStartTag is the base: FindElement repeats it until a local name fits, and the
 * public functions take the text, the content position or the first child of the Body from the tag
 * found. Unescape and XmlEscape convert text on its way in and out.
 */
#include "SoapSimXml.h"

#include <cctype>
#include <cstdlib>

namespace updatedeck::sim {
namespace {

// The colon counts as a name character so that a prefix is read with the name and NextStartTag can
// cut it off. The cast is needed because isalnum is undefined for negative char values.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           c == ':';
}

// `name` points into the searched text, which must outlive the tag; the offsets count from the
// start of that text.
struct Tag {
    std::size_t begin;      // '<'
    std::size_t end;        // after '>'
    std::string_view name;  // local name
    bool selfClosing;
};

std::optional<Tag> NextStartTag(std::string_view xml, std::size_t from) {
    for (std::size_t at = xml.find('<', from); at != std::string_view::npos;
         at = xml.find('<', at + 1)) {
        if (at + 1 >= xml.size() || !IsNameChar(xml[at + 1])) {
            continue;  // end tags, declarations, comments
        }
        std::size_t nameEnd = at + 1;
        while (nameEnd < xml.size() && IsNameChar(xml[nameEnd])) {
            ++nameEnd;
        }
        const std::size_t close = xml.find('>', nameEnd);
        // A start tag that is never closed ends the search, even if the name would have matched.
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        std::string_view name = xml.substr(at + 1, nameEnd - at - 1);
        // "<ns1:Body>" becomes "Body", so callers compare names without knowing the sender's
        // prefixes.
        if (auto colon = name.rfind(':'); colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        }
        return Tag{at, close + 1, name, xml[close - 1] == '/'};
    }
    return std::nullopt;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::size_t semi = text.find(';', i);
        // Without a closing semicolon there is no reference to resolve, so the rest is copied as
        // it stands.
        if (semi == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        const std::string_view entity = text.substr(i + 1, semi - i - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.starts_with('#')) {
            // The digits start after "#x" or "#": "&#x41;" is read in base 16 and "&#65;" in base
            // 10, and both give "A".
            const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
            const unsigned long code = std::strtoul(std::string(entity.substr(hex ? 2 : 1)).c_str(),
                                                    nullptr, hex ? 16 : 10);
            // The code point is written as one to four UTF-8 bytes. For example 0x20AC falls in
            // the three-byte range and becomes E2 82 AC.
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else if (code < 0x10000) {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (code >> 18));
                out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
        }
        // Continues after the semicolon, so resolved text is not resolved again: "&amp;lt;" gives
        // "&lt;". A named reference outside the five above adds nothing to the output.
        i = semi;
    }
    return out;
}

std::optional<Tag> FindElement(std::string_view xml, std::string_view localName, std::size_t from) {
    // The search resumes just after each start tag, not after the element's end, so nested
    // elements are visited too, in document order and at any depth.
    for (auto tag = NextStartTag(xml, from); tag; tag = NextStartTag(xml, tag->end)) {
        if (tag->name == localName) {
            return tag;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ElementText(std::string_view xml, std::string_view localName,
                                       std::size_t from) {
    const auto tag = FindElement(xml, localName, from);
    if (!tag) {
        return std::nullopt;
    }
    if (tag->selfClosing) {
        return std::string();
    }
    // The text stops at the next tag of any kind: "<a>x<b>y</b></a>" gives "x" for `a`. If no tag
    // follows, the rest of the input is taken.
    const std::size_t end = xml.find('<', tag->end);
    return Unescape(xml.substr(tag->end, end == std::string_view::npos ? end : end - tag->end));
}

std::optional<std::size_t> ElementContentStart(std::string_view xml, std::string_view localName) {
    const auto tag = FindElement(xml, localName, 0);
    return tag ? std::optional<std::size_t>(tag->end) : std::nullopt;
}

std::string BodyOperation(std::string_view xml) {
    const auto body = ElementContentStart(xml, "Body");
    if (!body) {
        return {};
    }
    const auto tag = NextStartTag(xml, *body);
    return tag ? std::string(tag->name) : std::string();
}

// Apostrophes pass unchanged, so the result fits element text and attributes in double quotes, but
// not attributes in single quotes.
std::string XmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace updatedeck::sim
