#include "SoapTrace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "XmlScan.h"

namespace updatedeck {

bool SoapTraceEnabled() {
    const char* trace = std::getenv("UPDATEDECK_TRACE");
    return trace && std::string_view(trace).find("soap") != std::string_view::npos;
}

std::string MaskSoapSecrets(std::string_view message, std::string_view secret) {
    std::string masked(message);
    for (auto content = FindStartTagEnd(masked, "sign"); content;
         content = FindStartTagEnd(masked, "sign", *content)) {
        const std::size_t end = std::min(masked.find('<', *content), masked.size());
        masked.replace(*content, end - *content, "********");
    }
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
