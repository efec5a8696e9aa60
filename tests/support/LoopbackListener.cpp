/*
 * Opens a listening TCP socket on the loopback address and hands out its connections with a
 * bounded wait. The constructor does all the setup; a failure at any step closes the socket and
 * sets fd_ back to -1, the one value that listening(), Accept and the destructor go by. port_ is
 * written only after the last step succeeds, so it stays 0 otherwise.
 */
#include "support/LoopbackListener.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace updatedeck::testing {
namespace {

// Binds fd to 127.0.0.1:port, listens and reads the port listened on; the name of the call that
// failed (errno says why), or nullptr.
const char* BindAndListen(int fd, int port, int backlog, int& listened) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        return "bind";
    }
    if (listen(fd, backlog) != 0) {
        return "listen";
    }
    // With port 0 the system picks the number during bind, so it has to be read back from the
    // socket; a port given explicitly comes back unchanged.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return "getsockname";
    }
    listened = ntohs(address.sin_port);
    return nullptr;
}

}  // namespace

LoopbackListener::LoopbackListener(int port, int backlog) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error_ = std::string("socket: ") + std::strerror(errno);
        return;
    }
    if (const char* failed = BindAndListen(fd_, port, backlog, port_)) {
        // Saved first, since building the string and close may overwrite errno.
        const int reason = errno;
        error_ = std::string(failed) + " 127.0.0.1:" + std::to_string(port) + ": " +
                 std::strerror(reason);
        close(fd_);
        fd_ = -1;
    }
}

LoopbackListener::~LoopbackListener() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

int LoopbackListener::Accept(std::chrono::milliseconds wait) const {
    if (fd_ < 0) {
        return -1;
    }
    pollfd entry{fd_, POLLIN, 0};
    // A wait of 0 only checks for a connection already queued. A timeout and a poll error both end
    // as -1.
    if (poll(&entry, 1, static_cast<int>(wait.count())) <= 0) {
        return -1;
    }
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

}  // namespace updatedeck::testing
