#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// UPDATEDECK_TRACE containing "soap" prints every request and reply envelope on standard error.
bool SoapTraceEnabled();

// The message with the text of every <sign> element, the value of every Authorization and
// Proxy-Authorization header, and every occurrence of `secret` (the session token) replaced
// by asterisks.
std::string MaskSoapSecrets(std::string_view message, std::string_view secret);

void TraceSoapMessage(const char* direction, std::string_view message, std::string_view secret);

}  // namespace updatedeck
