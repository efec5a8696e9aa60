#include "PasswordUrl.h"

#include "HttpUrl.h"
#include "app/Utf8.h"

namespace updatedeck {

PasswordUrl CheckPasswordUrl(const std::string& url, bool allowPlainHttp) {
    if (const auto parts = SplitHttpUrl(url)) {
        return parts->tls || allowPlainHttp ? PasswordUrl::Allowed : PasswordUrl::Refused;
    }
    // "ftp://host/login" names a scheme all the same; it is refused like plain HTTP, so that the
    // user learns why nothing happens. A broken http or https URL stays a bad URL.
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0 || StartsWithNoCase(url, "http://") ||
        StartsWithNoCase(url, "https://")) {
        return PasswordUrl::NotAUrl;
    }
    return PasswordUrl::Refused;
}

}  // namespace updatedeck
