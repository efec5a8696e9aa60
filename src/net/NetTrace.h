#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// Network tracing for support: when UPDATEDECK_TRACE names "net" (a comma-separated list, or
// "all"), request lines, header lines and form field names go to standard error. Secrets
// (passwords, tokens, signatures, credentials) never appear: their values are masked.
bool NetTraceEnabled();
void NetTraceLine(std::string_view prefix, std::string_view text);

// True for a header, field or query parameter name whose value is a secret.
bool IsSecretName(std::string_view name);
// "Name: value" with the value masked when the name is a secret.
std::string MaskHeaderLine(std::string_view line);
// A request line or URL whose user information and secret query values are masked.
std::string MaskQuery(std::string_view text);
std::string MaskField(std::string_view name, std::string_view value);
// Any text (a library's message, an information line) with the user information of every URL
// in it masked, "scheme://user:pw@host" and a bare "user:pw@host" alike, and the user the
// library says it authenticates as.
std::string MaskCredentials(std::string_view text);

}  // namespace updatedeck
