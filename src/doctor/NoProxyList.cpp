#include "NoProxyList.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <string>

#include "app/Utf8.h"

namespace updatedeck {
namespace {

enum class HostKind { Name, Ipv4 };

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// An IPv4 address and its length in bits, parsed as inet_pton does.
struct Address {
    std::array<unsigned char, 4> bytes{};
    int bits = 32;
};

bool ParseAddress(const std::string& text, Address& address) {
    return inet_pton(AF_INET, text.c_str(), address.bytes.data()) == 1;
}

// "10.0.0.0/8" against the host's address. No prefix (or /0) asks for the whole address.
bool MatchesNetwork(const Address& host, std::string_view entry) {
    int bits = 0;
    const std::size_t slash = entry.find('/');
    if (slash != std::string_view::npos) {
        std::from_chars(entry.data() + slash + 1, entry.data() + entry.size(), bits);
        entry = entry.substr(0, slash);
    }
    Address network;
    if (bits < 0 || bits > host.bits || !ParseAddress(std::string(entry), network)) {
        return false;
    }
    const int compared = bits == 0 ? host.bits : bits;
    for (int bit = 0; bit < compared; ++bit) {
        const unsigned char mask = static_cast<unsigned char>(0x80u >> (bit % 8));
        if ((host.bytes[bit / 8] & mask) != (network.bytes[bit / 8] & mask)) {
            return false;
        }
    }
    return true;
}

// "example.com" and ".example.com" match the name itself and every name under it.
bool MatchesName(std::string_view name, std::string_view entry) {
    if (!entry.empty() && entry.back() == '.') {
        entry.remove_suffix(1);
    }
    if (!entry.empty() && entry.front() == '.') {
        entry.remove_prefix(1);
    }
    if (entry.empty() || entry.size() > name.size()) {
        return false;
    }
    if (entry.size() == name.size()) {
        return EqualsNoCase(entry, name);
    }
    const std::size_t tail = name.size() - entry.size();
    return name[tail - 1] == '.' && EqualsNoCase(entry, name.substr(tail));
}

}  // namespace

bool NoProxyMatches(std::string_view noProxy, std::string_view host) {
    if (noProxy.empty() || host.empty()) {
        return false;
    }
    if (noProxy == "*") {
        return true;
    }
    // An IPv6 address is matched as a name, without its brackets.
    HostKind kind = HostKind::Name;
    Address address;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    } else if (ParseAddress(std::string(host), address)) {
        kind = HostKind::Ipv4;
    } else if (host.back() == '.') {
        host.remove_suffix(1);
    }
    std::size_t at = 0;
    while (at < noProxy.size()) {
        while (at < noProxy.size() && (IsBlank(noProxy[at]) || noProxy[at] == ',')) {
            ++at;
        }
        const std::size_t end = noProxy.find_first_of(" \t,", at);
        const std::string_view entry =
            noProxy.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? noProxy.size() : end;
        if (entry.empty()) {
            continue;
        }
        const bool matches =
            kind == HostKind::Name ? MatchesName(host, entry) : MatchesNetwork(address, entry);
        if (matches) {
            return true;
        }
    }
    return false;
}

}  // namespace updatedeck
