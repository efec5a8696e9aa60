#include "DelayProxy.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <utility>

namespace updatedeck::bench {
namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

// Bytes in flight on one direction, each piece due at its arrival time plus the delay; an
// empty piece is the end of the stream.
struct Line {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::pair<Clock::time_point, std::string>> pieces;
};

}  // namespace

DelayProxy::DelayProxy(int targetPort, std::chrono::milliseconds roundTrip,
                       std::shared_ptr<RateCap> downstream)
    : targetPort_(targetPort),
      oneWay_(roundTrip / 2),
      downstream_(std::move(downstream)),
      listener_(0, 64) {
    if (listener_.listening()) {
        acceptor_ = std::thread([this] { Accept(); });
    }
}

DelayProxy::~DelayProxy() {
    stopping_ = true;
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    std::lock_guard lock(mutex_);
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void DelayProxy::Accept() {
    while (!stopping_) {
        const int client = listener_.Accept(std::chrono::milliseconds(50));
        if (client < 0) {
            continue;
        }
        const int connection = ++connections_;
        int yes = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard lock(mutex_);
        threads_.emplace_back([this, client, connection] { Relay(client, connection); });
    }
}

std::vector<RelayedPiece> DelayProxy::pieces() const {
    std::lock_guard lock(notesMutex_);
    return notes_;
}

void DelayProxy::Note(int connection, bool up, const char* data, std::size_t bytes) {
    RelayedPiece piece;
    piece.connection = connection;
    piece.up = up;
    piece.at = Clock::now();
    piece.bytes = bytes;
    std::lock_guard lock(notesMutex_);
    const bool helloPiece = up && helloSeen_.insert(connection).second;
    piece.start.assign(data, helloPiece ? bytes : std::min<std::size_t>(bytes, kKeptStart));
    notes_.push_back(std::move(piece));
}

void DelayProxy::Relay(int client, int connection) {
    // On loopback the client is connected at once; far away its handshake takes a round trip
    // before its first byte can leave, so nothing goes up before one round trip has passed.
    const Clock::time_point handshakeDone = Clock::now() + 2 * oneWay_;
    const int target = targetPort_;
    const int service = target > 0 ? Connect(target) : -1;
    if (service < 0) {
        close(client);
        return;
    }
    std::thread up([&] { Pump(client, service, handshakeDone, connection, true); });
    Pump(service, client, Clock::now(), connection, false);
    up.join();
    close(client);
    close(service);
}

// Reads `from` and writes each piece to `to` once it is due; the reader and the writer run
// apart, so a delay never slows the stream down, it only shifts it.
void DelayProxy::Pump(int from, int to, std::chrono::steady_clock::time_point notBefore,
                      int connection, bool up) {
    Line line;
    std::thread writer([&] {
        while (true) {
            std::unique_lock lock(line.mutex);
            line.arrived.wait(lock, [&] { return !line.pieces.empty(); });
            auto [due, bytes] = std::move(line.pieces.front());
            line.pieces.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(due);
            if (bytes.empty()) {
                shutdown(to, SHUT_WR);
                return;
            }
            if (!up) {
                // Noted before it goes: the client may answer before the send returns.
                Note(connection, false, bytes.data(), bytes.size());
            }
            for (std::size_t sent = 0; sent < bytes.size();) {
                const ssize_t n = send(to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<std::size_t>(n);
            }
        }
    });
    char buffer[16384];
    while (true) {
        pollfd entry{from, POLLIN, 0};
        const int ready = poll(&entry, 1, 100);
        if (ready == 0 && !stopping_) {
            continue;
        }
        const ssize_t got = ready > 0 ? recv(from, buffer, sizeof buffer, 0) : 0;
        if (up && got > 0) {
            Note(connection, true, buffer, static_cast<std::size_t>(got));
        }
        if (!up && got > 0 && downstream_) {
            std::this_thread::sleep_until(downstream_->Take(static_cast<std::size_t>(got)));
        }
        std::lock_guard lock(line.mutex);
        line.pieces.emplace_back(
            std::max(Clock::now(), notBefore) + oneWay_,
            got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string());
        line.arrived.notify_one();
        if (got <= 0) {
            break;
        }
    }
    writer.join();
}

}  // namespace updatedeck::bench
