#pragma once

#include <json/value.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/Failure.h"

namespace updatedeck {

// Writes `document` to standard output as the one JSON document of a --json run. Every string
// in it comes out as valid UTF-8: text from outside (a mount point, a name from a file) that is
// not has each stray byte written as "\xHH" instead of passed through.
void PrintJson(const Json::Value& document);

// Whether this process has printed its document yet.
bool JsonDocumentPrinted();

// `text` with every byte that starts no valid UTF-8 character written as "\xHH".
std::string EscapedInvalidUtf8(std::string_view text);

// The queries a load or a run found failed, each as {"query", "why"}.
Json::Value FailedQueriesJson(const std::vector<Failure>& failures);

// The document of a --json run that printed none of its own because it failed: its status and
// the messages it showed, as the lines said them.
Json::Value FailureDocument(int status, const std::vector<std::string>& messages);

}  // namespace updatedeck
