#include "SoapTrace.h"

#include <cstdio>
#include <cstdlib>
#include <regex>

namespace updatedeck {

bool SoapTraceEnabled() {
    const char* trace = std::getenv("UPDATEDECK_TRACE");
    return trace && std::string_view(trace).find("soap") != std::string_view::npos;
}

std::string MaskSoapSecrets(std::string_view message, std::string_view secret) {
    static const std::regex sign("(<(?:[A-Za-z_][\\w.-]*:)?sign(?:\\s[^>]*)?>)[^<]*");
    std::string masked = std::regex_replace(std::string(message), sign, "$1********");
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
