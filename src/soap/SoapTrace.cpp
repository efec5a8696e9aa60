/*
 * Prints SOAP messages on standard error with their secrets masked. TraceSoapMessage masks a copy
 * and prints that; it does not look at the environment switch itself, so a caller has to ask
 * SoapTraceEnabled first. Masking runs in three passes over the same copy: header lines, the text
 * of sign elements, then the plain secret wherever it is left.
 */
#include "SoapTrace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "XmlScan.h"
#include "app/Utf8.h"

namespace updatedeck {

bool SoapTraceEnabled() {
    const char* trace = std::getenv("UPDATEDECK_TRACE");
    return trace && std::string_view(trace).find("soap") != std::string_view::npos;
}

namespace {

// The value of each header line whose name ends in "Authorization" (letter case aside).
void MaskAuthorizationHeaders(std::string& message) {
    constexpr std::string_view kName = "authorization:";
    for (std::size_t line = 0; line < message.size();) {
        const std::size_t end = std::min(message.find('\n', line), message.size());
        const std::size_t colon = message.find(':', line);
        // The length test keeps the compared piece inside this line. For "Proxy-Authorization: x"
        // the colon is at 19, so the 14 characters from 6 on are compared.
        if (colon < end && colon + 1 >= line + kName.size() &&
            EqualsNoCase(std::string_view(message).substr(colon + 1 - kName.size(), kName.size()),
                         kName)) {
            const std::size_t valueEnd = message[end - 1] == '\r' ? end - 1 : end;
            std::size_t valueStart = colon + 1;
            while (valueStart < valueEnd && message[valueStart] == ' ') {
                ++valueStart;
            }
            message.replace(valueStart, valueEnd - valueStart, "********");
        }
        // Searched again, since the mask may have moved the line's end.
        line = std::min(message.find('\n', line), message.size()) + 1;
    }
}

}  // namespace

std::string MaskSoapSecrets(std::string_view message, std::string_view secret) {
    std::string masked(message);
    MaskAuthorizationHeaders(masked);
    for (auto content = FindStartTagEnd(masked, "sign"); content;
         content = FindStartTagEnd(masked, "sign", *content)) {
        const std::size_t end = std::min(masked.find('<', *content), masked.size());
        masked.replace(*content, end - *content, "********");
    }
    // An empty string is found at every position, so the loop below would insert masks without
    // end.
    if (secret.empty()) {
        return masked;
    }
    for (std::size_t at = masked.find(secret); at != std::string::npos;
         at = masked.find(secret, at)) {
        masked.replace(at, secret.size(), "********");
    }
    return masked;
}

void TraceSoapMessage(const char* direction, std::string_view message, std::string_view secret) {
    const std::string masked = MaskSoapSecrets(message, secret);
    std::fprintf(stderr, "[soap] %s\n%s\n", direction, masked.c_str());
}

}  // namespace updatedeck
