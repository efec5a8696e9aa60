/*
 * Sorts a package by its display name into one of two download kinds and gives the URL table key
 * of each. The interface language decides which words are looked for.
 */
#include "DownloadKind.h"

#include <algorithm>
#include <string>

namespace updatedeck {
namespace {

constexpr int kChineseId = 1002;

// The search starts at byte 1, so a word that opens the text does not count: "My Scanner" gives
// Public, "Scanner X" Diagnostic. An empty text finds nothing.
bool HoldsAfterFirst(std::string_view text, std::string_view word) {
    const std::size_t at = text.find(word, 1);
    return at != std::string_view::npos;
}

}  // namespace

DownloadKind ChooseDownloadKind(std::string_view name, int uiLanId) {
    if (uiLanId == kChineseId) {
        return HoldsAfterFirst(name, "多系统扫描仪") ? DownloadKind::Public
                                                     : DownloadKind::Diagnostic;
    }
    std::string lower(name);
    // Changes ASCII letters only, whatever the locale; the bytes of multi-byte UTF-8 characters
    // pass through unchanged.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return HoldsAfterFirst(lower, "firmware") || HoldsAfterFirst(lower, "scanner")
               ? DownloadKind::Public
               : DownloadKind::Diagnostic;
}

std::string_view DownloadUrlKey(DownloadKind kind) {
    return kind == DownloadKind::Public ? "publicsoft_download" : "downloaddiagsoftwsnew_action";
}

}  // namespace updatedeck
