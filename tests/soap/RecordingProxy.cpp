#include "RecordingProxy.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace updatedeck::testing {
namespace {

constexpr int kPollMs = 50;
constexpr std::size_t kMaxHead = 64 * 1024;

int ConnectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& data) {
    for (std::size_t sent = 0; sent < data.size();) {
        // send may take only part of the data, so the loop goes on from what was sent.
        // MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE that would end the test
        // process.
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The port after the last colon of "host:port" (the origin is always on loopback here).
int PortOf(const std::string& hostPort) {
    return std::atoi(hostPort.substr(hostPort.rfind(':') + 1).c_str());
}

// Copies bytes both ways until both sides have finished sending or the proxy stops.
void Relay(int a, int b, const std::atomic<bool>& stopping) {
    bool aOpen = true;
    bool bOpen = true;
    char buffer[16384];
    while ((aOpen || bOpen) && !stopping) {
        // poll ignores a negative descriptor, so a side that has finished is no longer waited for.
        pollfd fds[2] = {{aOpen ? a : -1, POLLIN, 0}, {bOpen ? b : -1, POLLIN, 0}};
        if (poll(fds, 2, kPollMs) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            const int from = i == 0 ? a : b;
            const int to = i == 0 ? b : a;
            const ssize_t n = recv(from, buffer, sizeof buffer, 0);
            if (n <= 0 || !SendAll(to, std::string(buffer, static_cast<std::size_t>(n)))) {
                // Only the sending half is closed: the receiver learns that nothing more comes,
                // while the other direction can still carry an answer.
                shutdown(to, SHUT_WR);
                (i == 0 ? aOpen : bOpen) = false;
            }
        }
    }
}

// The head's lines after the request line, but those naming how the connection goes on.
std::string WithoutConnectionLines(const std::string& lines) {
    std::string kept;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = std::min(lines.find("\r\n", at + 2), lines.size());
        const std::string line = lines.substr(at, end - at);
        if (!line.starts_with("\r\nConnection:") && !line.starts_with("\r\nProxy-Connection:")) {
            kept += line;
        }
        at = end;
    }
    return kept;
}

}  // namespace

RecordingProxy::RecordingProxy() {
    if (!listener_.listening()) {
        ADD_FAILURE() << "the proxy cannot listen: " << listener_.error();
        return;
    }
    acceptor_ = std::thread([this] { Accept(); });
}

RecordingProxy::~RecordingProxy() {
    stopping_ = true;
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    for (std::thread& connection : connections_) {
        connection.join();
    }
}

std::string RecordingProxy::Url(const std::string& userinfo) const {
    return "http://" + (userinfo.empty() ? "" : userinfo + "@") +
           "127.0.0.1:" + std::to_string(port());
}

std::vector<std::string> RecordingProxy::Heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
}

void RecordingProxy::Record(const std::string& head) {
    std::lock_guard lock(mutex_);
    heads_.push_back(head);
}

void RecordingProxy::Accept() {
    while (!stopping_) {
        const int client = listener_.Accept(std::chrono::milliseconds(kPollMs));
        if (client >= 0) {
            connections_.emplace_back([this, client] { Serve(client); });
        }
    }
}

void RecordingProxy::Serve(int client) {
    std::string received;
    char buffer[4096];
    std::size_t headEnd;
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos &&
           received.size() < kMaxHead) {
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            close(client);
            return;
        }
        received.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string head = received.substr(0, headEnd + 4);
    std::string rest = received.substr(head.size());
    Record(head);
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    const std::size_t targetStart = requestLine.find(' ') + 1;
    const std::string target =
        requestLine.substr(targetStart, requestLine.find(' ', targetStart) - targetStart);
    const bool tunnel = requestLine.starts_with("CONNECT ");
    // A full-URL target "http://host:port/path": the origin is asked for the path alone.
    const std::size_t pathStart = tunnel ? 0 : target.find('/', target.find("//") + 2);
    const std::string origin = tunnel ? target : target.substr(7, pathStart - 7);
    const int upstream = ConnectLoopback(PortOf(origin));
    if (upstream < 0) {
        SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    } else if (tunnel) {
        SendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n");
        SendAll(upstream, rest);
        Relay(client, upstream, stopping_);
    } else {
        // One request per connection, as a plain proxy that does not read on after it; the
        // origin is asked to close so that the client does not send another on it.
        const std::string method = requestLine.substr(0, targetStart);
        const std::string version = requestLine.substr(requestLine.rfind(' '));
        SendAll(upstream, method + target.substr(pathStart) + version + "\r\nConnection: close" +
                              WithoutConnectionLines(head.substr(requestLine.size())) + rest);
        Relay(client, upstream, stopping_);
    }
    if (upstream >= 0) {
        close(upstream);
    }
    close(client);
}

}  // namespace updatedeck::testing
