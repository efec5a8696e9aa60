#pragma once

#include <curl/curl.h>
#include <sys/socket.h>

#include <mutex>
#include <string>
#include <vector>

namespace updatedeck {

// TCP connections opened before the requests that will need them, so that workers starting
// at once find their connection's TCP handshake done; the TLS handshake is libcurl's, on the
// first request. A handle offered the sockets takes one whose peer is the address libcurl is
// about to connect to, and opens its own otherwise. A proxy in the environment (libcurl would
// connect to it instead) or an address that cannot be reached opens nothing.
class SocketsAhead {
  public:
    SocketsAhead() = default;
    ~SocketsAhead();
    SocketsAhead(const SocketsAhead&) = delete;
    SocketsAhead& operator=(const SocketsAhead&) = delete;

    // Opens `count` connections to the host and port of the http or https `url` at once and
    // returns when they are open, failed, or took longer than `timeoutMs`.
    void Open(const std::string& url, int count, long timeoutMs);
    // Connections opened and not taken yet.
    int Waiting();
    // Lets the next transfers of `handle` take a waiting connection.
    bool OfferTo(CURL* handle);

  private:
    struct Socket {
        sockaddr_storage peer{};
        socklen_t length = 0;
        curl_socket_t fd = CURL_SOCKET_BAD;
    };
    static curl_socket_t OpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int SocketOptions(void* self, curl_socket_t fd, curlsocktype purpose);

    std::mutex mutex_;
    std::vector<Socket> waiting_;
};

}  // namespace updatedeck
