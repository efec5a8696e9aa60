/*
 * Walks UTF-8 text character by character to count, cut, repair or convert it to UTF-16LE, and
 * converts UTF-16LE back. The walks rest on DecodeChar and step over a byte it rejects as a unit
 * of its own, so they move forward on any input. Utf8Sanitize and Utf8ToUtf16Le turn such a byte
 * into U+FFFD, while counting and cutting leave it as it is. The comparisons at the end fold ASCII
 * letters only.
 */
#include "Utf8.h"

#include <cstdint>

namespace updatedeck {
namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes one character; returns its length, or 0 when the sequence is invalid.
std::size_t DecodeChar(std::string_view text, std::size_t pos, char32_t& out) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes. Anything below it is an overlong form: C0 AF
    // would decode to 0x2F, which is under 0x80 and so is rejected.
    char32_t minimum = 0;
    if (lead < 0x80) {
        out = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is invalid; the check also keeps the loop below
    // from reading past the end.
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(c)) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (c & 0x3F);
    }
    // Surrogates are refused too, as they are halves of UTF-16 pairs and not characters.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    out = value;
    return length;
}

// Does not check `c`, so callers replace lone surrogates before they get here.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Writes the low byte first by shifting, whatever the byte order of the machine.
void AppendUtf16Le(std::string& out, char16_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// Independent of the locale; bytes outside A to Z pass through, so accented letters match only in
// the same case.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// `pos` must lie inside the text. The result is never 0, which the loops that add it to their
// position depend on.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos) {
    char32_t ignored;
    const std::size_t length = DecodeChar(text, pos, ignored);
    return length == 0 ? 1 : length;
}

std::size_t Utf8CountChars(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += Utf8CharLength(text, pos)) {
        ++count;
    }
    return count;
}

std::string Utf8Truncate(std::string_view text, std::size_t maxChars) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < maxChars && pos < text.size(); ++n) {
        // The cut falls between characters, never inside one: "aéb" cut to 2 gives "aé", which is
        // three bytes.
        pos += Utf8CharLength(text, pos);
    }
    return std::string(text.substr(0, pos));
}

std::string Utf8Sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        const std::size_t length = DecodeChar(text, pos, c);
        if (length == 0) {
            AppendUtf8(out, kReplacement);
            // Only one byte is skipped, so the bytes after a broken start are looked at afresh: E2
            // 82 41 gives two U+FFFD and then "A".
            ++pos;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // An odd last byte is half a unit and is left out.
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char16_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra step of `i` passes over the low half.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        const bool lone = unit >= 0xD800 && unit <= 0xDFFF;
        AppendUtf8(out, lone ? kReplacement : unit);
    }
    return out;
}

std::string Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c;
        const std::size_t length = DecodeChar(text, pos, c);
        if (length == 0) {
            c = kReplacement;
        }
        pos += length == 0 ? 1 : length;
        if (c >= 0x10000) {
            // Splits the value back into two halves of ten bits: 0x1F600 leaves 0xF600, which
            // becomes D83D and DE00.
            c -= 0x10000;
            AppendUtf16Le(out, static_cast<char16_t>(0xD800 + (c >> 10)));
            AppendUtf16Le(out, static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            AppendUtf16Le(out, static_cast<char16_t>(c));
        }
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // With equal sizes, the prefix test covers the whole of both texts.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) {
            return false;
        }
    }
    return true;
}

std::string TrimBlanks(std::string_view text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    // Text that is empty or all blanks ends here, so the search from the back always finds a
    // character.
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace updatedeck
