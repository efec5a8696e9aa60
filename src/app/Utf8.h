#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace updatedeck {

// Text in memory is Unicode held as UTF-8. Length limits count characters, so these helpers
// walk whole characters rather than bytes.

// Byte length of the UTF-8 character that starts at `pos` (1 for a stray or invalid byte).
std::size_t Utf8CharLength(std::string_view text, std::size_t pos);
std::size_t Utf8CountChars(std::string_view text);
// The first `maxChars` characters of `text`.
std::string Utf8Truncate(std::string_view text, std::size_t maxChars);
// A copy in which every invalid byte sequence is replaced by U+FFFD.
std::string Utf8Sanitize(std::string_view text);

std::string Utf16LeToUtf8(std::string_view utf16Bytes);
std::string Utf8ToUtf16Le(std::string_view utf8);

// Case-insensitive comparisons in the manner of profile names: ASCII letters fold, other
// characters compare as they are.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
std::string TrimBlanks(std::string_view text);

}  // namespace updatedeck
