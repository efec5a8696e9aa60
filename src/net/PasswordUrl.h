#pragma once

#include <string>

namespace updatedeck {

// Whether a password may go to a URL. Anyone on the path reads a plain HTTP request, so a
// password is sent only over TLS unless the settings allow plain HTTP for a test set-up.
enum class PasswordUrl {
    Allowed,  // https (or http where allowed)
    Refused,  // another scheme: nothing may be sent
    NotAUrl,  // empty or malformed: the transport reports it as it reports any bad URL
};

PasswordUrl CheckPasswordUrl(const std::string& url, bool allowPlainHttp);

}  // namespace updatedeck
