/*
 * Serves HTTP over plain sockets with one accepting thread and one thread per connection. Accept
 * hands each new socket to Serve, which reads a request, calls the handler and repeats until the
 * reply is not kept alive, the client asks to close or reading fails. Waiting for a client is cut
 * into short polls that look at the stopping flag, so Stop can set the flag and then join the
 * threads. Start must succeed before Port means anything.
 */
#include "PlainHttpServer.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace updatedeck::sim {
namespace {

// A stop is noticed within about this time, as the flag is read between polls. The idle limit of
// 10000 ms is therefore at most 100 polls of 100 ms.
constexpr int kPollMs = 100;
constexpr int kIdleLimitMs = 10000;
constexpr int kDrainPollMs = 5;
// Tested before each read, so the last read may carry a request past it by up to one buffer. A
// request that reaches the limit gets no answer: its connection is closed.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

std::string Lower(std::string text) {
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    // Text made of blanks alone finds no first character, which the return below turns into an
    // empty string.
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Waits for the descriptor; false when the server stops or nothing came for the idle limit.
bool WaitFor(int fd, short events, const std::atomic<bool>& stopping) {
    // Counts polls, not real time: a poll cut short by a signal uses up a full 100 ms of the
    // limit.
    for (int waited = 0; waited < kIdleLimitMs && !stopping; waited += kPollMs) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, kPollMs);
        // Errors and hang-ups also count as ready; the send or recv that follows then reports
        // them.
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
    return false;
}

// Takes the head without its closing blank line. "GET /json HTTP/1.1" gives the method "GET" and
// the target "/json"; a first line without a space becomes the method, with an empty target. Later
// lines without a colon are skipped, and a repeated header keeps its last value.
void ParseHead(const std::string& head, PlainRequest& request) {
    std::size_t start = 0;
    bool first = true;
    while (start < head.size()) {
        std::size_t end = head.find("\r\n", start);
        if (end == std::string::npos) {
            end = head.size();
        }
        const std::string line = head.substr(start, end - start);
        // After a last line without a line break this lies beyond the end of the head, which ends
        // the loop.
        start = end + 2;
        if (first) {
            const std::size_t space = line.find(' ');
            request.method = line.substr(0, space);
            const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
            request.target = rest.substr(0, rest.find(' '));
            first = false;
        } else if (const std::size_t colon = line.find(':'); colon != std::string::npos) {
            request.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
        }
    }
}

}  // namespace

// A missing header and an empty one look the same to the caller.
std::string PlainRequest::Header(const std::string& lowerName) const {
    const auto found = headers.find(lowerName);
    return found == headers.end() ? std::string() : found->second;
}

// Repeats until the whole text is handed to the kernel, since send may take only a part. The idle
// limit starts anew for each part, so a slow but steady client is not cut off.
bool PlainReply::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (!WaitFor(fd_, POLLOUT, stopping_)) {
            return false;
        }
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and could end the process.
        const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno != EINTR && errno != EAGAIN) {
            return false;
        }
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }
    return true;
}

void PlainReply::Abort() {
    // What was written reaches the client before the reset, as when a path breaks after those
    // bytes; a reset with bytes still queued would discard them, and the client would see a
    // connection that died before answering.
    for (int waited = 0; waited < kIdleLimitMs && !stopping_; waited += kDrainPollMs) {
        int queued = 0;
        // The count includes bytes sent but not yet acknowledged, so zero means that the peer's
        // side has received them all.
        if (ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kDrainPollMs));
    }
    // Lingering for zero seconds only prepares the reset; it is sent when Serve closes the
    // descriptor. The handler must therefore return without calling KeepAlive.
    linger reset{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

PlainHttpServer::~PlainHttpServer() {
    Stop();
}

bool PlainHttpServer::Start(const std::string& host, int port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Numeric addresses only, so no name lookup takes place and a name such as "localhost" is
    // refused.
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        error = "cannot listen on " + host + ": not a numeric address";
        return false;
    }
    listener_ = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const bool bound = listener_ >= 0 && bind(listener_, found->ai_addr, found->ai_addrlen) == 0 &&
                       listen(listener_, 16) == 0;
    freeaddrinfo(found);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // Asks the socket for its real port, which is the only way to learn it when port 0 was
    // requested.
    if (!bound || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port) +
                " (download): " + std::strerror(errno);
        return false;
    }
    port_ =
        ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    // Started last, so the listener and the port are set before the thread runs.
    acceptor_ = std::thread([this] { Accept(); });
    return true;
}

// The order matters: the acceptor is joined first, so no connection can be added while the others
// are collected, and the listener is closed once nobody polls it. A second call finds nothing left
// to do. The flag stays set, so a stopped server cannot serve again.
void PlainHttpServer::Stop() {
    stopping_ = true;
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
    if (listener_ >= 0) {
        close(listener_);
        listener_ = -1;
    }
}

void PlainHttpServer::Accept() {
    while (!stopping_) {
        pollfd entry{listener_, POLLIN, 0};
        if (poll(&entry, 1, kPollMs) <= 0) {
            continue;
        }
        // Non-blocking, so that send and recv return at once and the waiting stays in WaitFor,
        // where a stop is seen.
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

// Owns the descriptor: every way out of the loop leads to the close at the end. The bytes left
// over from one request are kept outside the loop for the next.
void PlainHttpServer::Serve(int fd) {
    std::string pending;
    while (true) {
        PlainRequest request;
        if (!ReadRequest(fd, pending, request)) {
            break;
        }
        PlainReply reply(fd, stopping_);
        handler_(request, reply);
        if (!reply.KeptAlive() || Lower(request.Header("connection")) == "close") {
            break;
        }
    }
    close(fd);
}

bool PlainHttpServer::ReadRequest(int fd, std::string& pending, PlainRequest& request) {
    std::string bytes;
    bytes.swap(pending);
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = 0;
    char buffer[4096];
    while (bytes.size() < kMaxRequestBytes) {
        // The blank line is searched for only until it is found, so the head is parsed once
        // however many reads the body takes.
        if (headEnd == std::string::npos &&
            (headEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
            ParseHead(bytes.substr(0, headEnd), request);
            // Without the header the text is empty and the length 0, so the request ends with its
            // head.
            wanted = std::strtoul(request.Header("content-length").c_str(), nullptr, 10);
        }
        // With the blank line at 40 and a length of 10, the request is whole at 40 + 4 + 10 = 54
        // bytes. If 60 have arrived, the last 6 go to the next request.
        if (headEnd != std::string::npos && bytes.size() >= headEnd + 4 + wanted) {
            request.body = bytes.substr(headEnd + 4, wanted);
            pending = bytes.substr(headEnd + 4 + wanted);
            return true;
        }
        if (!WaitFor(fd, POLLIN, stopping_)) {
            return false;
        }
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            return false;
        }
        // An interrupted or empty read gives -1, which must count as 0 bytes: as an unsigned size
        // it would be enormous.
        bytes.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    return false;
}

}  // namespace updatedeck::sim
