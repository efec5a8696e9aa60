#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace updatedeck {

// Conversions between wide text (Unicode, held as UTF-8 in memory), the narrow "ANSI" encoding
// of the process and UTF-8 on the wire. The narrow encoding is an iconv code page chosen once at
// start-up from the settings (UTF-8 unless told otherwise); every conversion in the process uses
// the same one, so signatures computed here match those computed by the peers that share it.

// Sets the narrow encoding. Returns false, leaving the current one, when iconv does not know it.
bool SetAnsiCodePage(const std::string& name);
std::string AnsiCodePage();

// A character the code page cannot represent becomes the code page's default character ("?").
std::string WideToAnsi(std::string_view wide);
// A byte sequence that is not valid in the code page becomes U+FFFD.
std::string AnsiToWide(std::string_view ansi);
std::string Utf8ToAnsi(const char* bytes, std::size_t length);
std::string WideToUtf8(std::string_view wide);

// The same conversions between two named code pages; the building block of the ones above.
std::string ConvertCodePage(std::string_view text, const std::string& from, const std::string& to,
                            std::string_view substitute);

}  // namespace updatedeck
