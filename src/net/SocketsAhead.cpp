#include "SocketsAhead.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "HttpUrl.h"

namespace updatedeck {
namespace {

bool ProxyNamed() {
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

bool SamePeer(const sockaddr* a, const sockaddr* b) {
    if (a->sa_family == AF_INET && b->sa_family == AF_INET) {
        const auto* x = reinterpret_cast<const sockaddr_in*>(a);
        const auto* y = reinterpret_cast<const sockaddr_in*>(b);
        return x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr;
    }
    const auto* x = reinterpret_cast<const sockaddr_in6*>(a);
    const auto* y = reinterpret_cast<const sockaddr_in6*>(b);
    return a->sa_family == AF_INET6 && b->sa_family == AF_INET6 && x->sin6_port == y->sin6_port &&
           std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof x->sin6_addr) == 0;
}

// Connects without waiting longer than `timeoutMs` for an address that does not answer.
bool ConnectWithin(curl_socket_t fd, const sockaddr* peer, socklen_t length, long timeoutMs) {
    if (::connect(fd, peer, length) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd writable{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    return ::poll(&writable, 1, static_cast<int>(timeoutMs)) == 1 &&
           ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

SocketsAhead::~SocketsAhead() {
    for (const Socket& socket : waiting_) {
        ::close(socket.fd);
    }
}

void SocketsAhead::Open(const std::string& url, int count, long timeoutMs) {
    const auto parts = SplitHttpUrl(url);
    if (!parts || count <= 0 || ProxyNamed()) {
        return;
    }
    std::string host = parts->host;
    if (host.size() > 2 && host.front() == '[') {
        host = host.substr(1, host.size() - 2);
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(parts->port).c_str(), &hints, &found) != 0) {
        return;
    }
    Socket model;
    std::memcpy(&model.peer, found->ai_addr, found->ai_addrlen);
    model.length = found->ai_addrlen;
    const int family = found->ai_family;
    freeaddrinfo(found);
    std::vector<std::jthread> openers;
    for (int i = 0; i < count; ++i) {
        openers.emplace_back([this, model, family, timeoutMs] {
            Socket socket = model;
            // libcurl makes every socket it uses non-blocking; this one starts so.
            socket.fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
            if (socket.fd < 0) {
                return;
            }
            if (!ConnectWithin(socket.fd, reinterpret_cast<const sockaddr*>(&socket.peer),
                               socket.length, timeoutMs)) {
                ::close(socket.fd);
                return;
            }
            std::lock_guard lock(mutex_);
            waiting_.push_back(socket);
        });
    }
}

int SocketsAhead::Waiting() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(waiting_.size());
}

bool SocketsAhead::OfferTo(CURL* handle) {
    return curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &SocketsAhead::OpenSocket) ==
               CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, &SocketsAhead::SocketOptions) ==
               CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, this) == CURLE_OK;
}

curl_socket_t SocketsAhead::OpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address) {
    auto* ahead = static_cast<SocketsAhead*>(self);
    if (purpose == CURLSOCKTYPE_IPCXN) {
        std::lock_guard lock(ahead->mutex_);
        const auto match =
            std::find_if(ahead->waiting_.begin(), ahead->waiting_.end(), [&](const Socket& socket) {
                return SamePeer(reinterpret_cast<const sockaddr*>(&socket.peer), &address->addr);
            });
        if (match != ahead->waiting_.end()) {
            const curl_socket_t fd = match->fd;
            ahead->waiting_.erase(match);
            return fd;
        }
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// libcurl must not connect a socket that is connected already: one of those taken, which has a
// peer where a new socket has none.
int SocketsAhead::SocketOptions(void*, curl_socket_t fd, curlsocktype) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0
               ? CURL_SOCKOPT_ALREADY_CONNECTED
               : CURL_SOCKOPT_OK;
}

}  // namespace updatedeck
