#include "NetTrace.h"

#include <cstdio>
#include <cstdlib>

#include "app/Utf8.h"

namespace updatedeck {
namespace {

constexpr std::string_view kMask = "***";

bool ContainsNoCase(std::string_view text, std::string_view part) {
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (EqualsNoCase(text.substr(i, part.size()), part)) {
            return true;
        }
    }
    return false;
}

bool TraceListNames(std::string_view list, std::string_view word) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string item = TrimBlanks(list.substr(0, comma));
        if (EqualsNoCase(item, word) || EqualsNoCase(item, "all")) {
            return true;
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}

}  // namespace

bool NetTraceEnabled() {
    const char* list = std::getenv("UPDATEDECK_TRACE");
    return list != nullptr && TraceListNames(list, "net");
}

void NetTraceLine(std::string_view prefix, std::string_view text) {
    // The library's own information lines quote proxy URLs as the environment gave them.
    const std::string masked = MaskCredentials(text);
    std::fprintf(stderr, "net%.*s %s\n", static_cast<int>(prefix.size()), prefix.data(),
                 masked.c_str());
}

bool IsSecretName(std::string_view name) {
    static constexpr std::string_view kSecretParts[] = {
        "password", "passwd", "pwd", "token", "secret", "authorization", "cookie", "key"};
    const std::string trimmed = TrimBlanks(name);
    if (EqualsNoCase(trimmed, "sign") || EqualsNoCase(trimmed, "signature")) {
        return true;
    }
    for (std::string_view part : kSecretParts) {
        // "login_key" names the account, not a secret.
        if (ContainsNoCase(trimmed, part) && !EqualsNoCase(trimmed, "login_key")) {
            return true;
        }
    }
    return false;
}

std::string MaskHeaderLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsSecretName(line.substr(0, colon))) {
        return std::string(line);
    }
    return std::string(line.substr(0, colon + 1)) + " " + std::string(kMask);
}

namespace {

// "scheme://user:password@host" loses its user information.
std::string MaskUserInfo(std::string_view text) {
    const std::size_t scheme = text.find("://");
    if (scheme == std::string_view::npos) {
        return std::string(text);
    }
    const std::size_t hostStart = scheme + 3;
    const std::size_t hostEnd = text.find_first_of("/?# ", hostStart);
    const std::size_t at = text.substr(0, hostEnd).rfind('@');
    if (at == std::string_view::npos || at < hostStart) {
        return std::string(text);
    }
    return std::string(text.substr(0, hostStart)) + std::string(kMask) +
           std::string(text.substr(at));
}

}  // namespace

std::string MaskQuery(std::string_view original) {
    const std::string unmasked = MaskUserInfo(original);
    const std::string_view text = unmasked;
    const std::size_t query = text.find('?');
    if (query == std::string_view::npos) {
        return std::string(text);
    }
    std::string out(text.substr(0, query + 1));
    std::size_t pos = query + 1;
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of("& ", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view pair = text.substr(pos, end - pos);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && IsSecretName(pair.substr(0, equals))) {
            out += std::string(pair.substr(0, equals + 1)) + std::string(kMask);
        } else {
            out += pair;
        }
        if (end == text.size()) {
            break;
        }
        out += text[end];
        if (text[end] == ' ') {
            out += text.substr(end + 1);
            break;
        }
        pos = end + 1;
    }
    return out;
}

namespace {

bool EndsUserInfoToken(char c) {
    return c == ' ' || c == '\t' || c == '\'' || c == '"' || c == '(' || c == '<' || c == '=' ||
           c == '/' || c == '\n' || c == '\r';
}

// The library names the user it authenticates as: "... with user 'name'".
std::string MaskNamedUsers(std::string text) {
    constexpr std::string_view kIntro = "with user '";
    for (std::size_t at = text.find(kIntro); at != std::string::npos;
         at = text.find(kIntro, at + 1)) {
        const std::size_t start = at + kIntro.size();
        const std::size_t end = text.find('\'', start);
        if (end == std::string::npos) {
            break;
        }
        text.replace(start, end - start, kMask);
    }
    return text;
}

}  // namespace

std::string MaskCredentials(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = text.find('@'); at != std::string_view::npos;
         at = text.find('@', at + 1)) {
        std::size_t start = at;
        while (start > copied && !EndsUserInfoToken(text[start - 1])) {
            --start;
        }
        const std::string_view userInfo = text.substr(start, at - start);
        const bool afterScheme = start >= 3 && text.substr(start - 3, 3) == "://";
        if (userInfo.empty() || (!afterScheme && userInfo.find(':') == std::string_view::npos)) {
            continue;  // an address such as "name@example.com" names no secret
        }
        out.append(text.substr(copied, start - copied));
        out.append(kMask);
        copied = at;
    }
    out.append(text.substr(copied));
    return MaskNamedUsers(std::move(out));
}

std::string MaskField(std::string_view name, std::string_view value) {
    return std::string(name) + "=" + std::string(IsSecretName(name) ? kMask : value);
}

}  // namespace updatedeck
