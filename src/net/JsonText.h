#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <string_view>

namespace updatedeck {

// Parses a reply text. Nothing when it is not a JSON object.
std::optional<Json::Value> ParseJsonReply(std::string_view text);

// A member read as text: a string as it is, a number as its decimal text, true and false as
// words, anything else (missing, null, array, object) as empty text.
std::string JsonText(const Json::Value& object, const char* member);

// A member read as an integer: a missing member is 0; nothing when it is present but not an
// integer, so such an answer counts as a failure.
std::optional<long long> JsonCode(const Json::Value& object, const char* member);

}  // namespace updatedeck
