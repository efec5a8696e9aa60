#pragma once

#include <json/value.h>

namespace updatedeck {

// Writes `document` to standard output as the one JSON document of a --json run, UTF-8 as it is.
void PrintJson(const Json::Value& document);

}  // namespace updatedeck
