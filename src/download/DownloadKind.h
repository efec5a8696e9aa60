#pragma once

#include <string_view>

namespace updatedeck {

// Which download address a row is fetched from.
enum class DownloadKind { Public, Diagnostic };

// Public when, after the name's first character, it holds "多系统扫描仪" (Chinese interface) or,
// in lower case, "firmware" or "scanner" (any other interface language).
DownloadKind ChooseDownloadKind(std::string_view name, int uiLanId);

// The key of the URL table entry of the kind.
std::string_view DownloadUrlKey(DownloadKind kind);

}  // namespace updatedeck
