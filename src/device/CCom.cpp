#include "CCom.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "PortHolder.h"

namespace updatedeck {
namespace {

// A write that makes no progress at all is given this long besides its per-byte allowance, so
// that a short frame is not failed by the scheduler's jitter.
constexpr Milliseconds kWriteGrace{100};

speed_t SpeedFor(int baud) {
    switch (baud) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;
    }
}

tcflag_t DataBitsFlag(int dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

PortError ErrorFor(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return PortError::NotFound;
        case EBUSY:
        case EWOULDBLOCK:
            return PortError::Busy;
        case EACCES:
        case EPERM:
            return PortError::NoPermission;
        case ENOTTY:
            return PortError::NotATerminal;
        default:
            return PortError::Failed;
    }
}

PortOpenResult Failure(int error, const std::string& name) {
    PortOpenResult result{ErrorFor(error), name + ": " + std::strerror(error)};
    // A busy port is most often held by a modem manager or a terminal program the user can close.
    if (result.error == PortError::Busy) {
        const std::string holder = FindPortHolder("/proc", name);
        if (!holder.empty()) {
            result.detail += " (" + holder + ")";
        }
    }
    return result;
}

}  // namespace

CCom::~CCom() {
    ClosePort();
}

PortOpenResult CCom::OpenPort(const std::string& name) {
    ClosePort();
    const int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Failure(errno, name);
    }
    if (!isatty(fd)) {
        close(fd);
        return Failure(ENOTTY, name);
    }
    // TIOCEXCL keeps other opens of the tty out (except root's); flock is the advisory lock that
    // cooperating programs, root's included, look at. Together a second updater cannot share it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        return Failure(error == EWOULDBLOCK ? EBUSY : error, name);
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        close(fd);
        return Failure(error, name);
    }
    fd_ = fd;
    hungUp_ = false;
    name_ = name;
    bufferStart_ = bufferEnd_ = 0;
    return {};
}

void CCom::ClosePort() {
    if (fd_ < 0) {
        return;
    }
    // Unread input is dropped, but output is left to go out: a request written just before
    // the close (the mode switch before a re-attach) must still reach the device, and on a
    // pseudo-terminal an output flush would even drop what the other side has not read yet.
    tcflush(fd_, TCIFLUSH);
    ioctl(fd_, TIOCNXCL);
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
    bufferStart_ = bufferEnd_ = 0;
}

bool CCom::ApplyLineSettings(const LineSettings& settings) {
    const speed_t speed = SpeedFor(settings.baud);
    if (fd_ < 0 || speed == B0) {
        return false;
    }
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) {
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | DataBitsFlag(settings.dataBits);
    if (settings.parity != Parity::None) {
        tio.c_cflag |= PARENB | (settings.parity == Parity::Odd ? PARODD : 0);
    }
    // termios knows one or two stop bits. One and a half exists only with 5 data bits on the
    // usual UARTs, so it stands for one here; two would slow every byte down.
    if (settings.stopBits == StopBits::Two) {
        tio.c_cflag |= CSTOPB;
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) {
        return false;
    }
    settings_ = settings;
    return true;
}

bool CCom::FillBuffer() {
    if (fd_ < 0 || hungUp_) {
        return false;
    }
    const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
        bufferStart_ = 0;
        bufferEnd_ = static_cast<std::size_t>(got);
        return true;
    }
    if (got < 0 && errno != EAGAIN && errno != EINTR) {
        hungUp_ = true;  // EIO: the device went away under us
    }
    return false;
}

int CCom::ReadByte(std::uint8_t& byte) {
    if (bufferStart_ == bufferEnd_ && !FillBuffer()) {
        return 0;
    }
    byte = buffer_[bufferStart_++];
    return 1;
}

PortWait CCom::WaitForInput(Milliseconds timeout) {
    if (bufferStart_ != bufferEnd_) {
        return PortWait::Ready;
    }
    if (fd_ < 0 || hungUp_) {
        return PortWait::Broken;
    }
    pollfd entry{fd_, POLLIN, 0};
    const int waitMs = static_cast<int>(std::clamp<long long>(timeout.count(), 0, 1 << 30));
    const int ready = poll(&entry, 1, waitMs);
    if (ready < 0) {
        return errno == EINTR ? PortWait::TimedOut : PortWait::Broken;
    }
    if (ready == 0) {
        return PortWait::TimedOut;
    }
    if (!(entry.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        return PortWait::Ready;
    }
    // A hung-up tty stays "readable" with nothing to read; take what is left, then report it
    // gone rather than let the caller spin on it.
    if (FillBuffer()) {
        return PortWait::Ready;
    }
    hungUp_ = true;
    return PortWait::Broken;
}

void CCom::DiscardInput() {
    bufferStart_ = bufferEnd_ = 0;
    if (fd_ >= 0) {
        tcflush(fd_, TCIFLUSH);
    }
}

bool CCom::WaitWritable(Clock::TimePoint deadline) {
    const auto left =
        std::chrono::duration_cast<Milliseconds>(deadline - Clock::TimePoint::clock::now());
    if (left.count() <= 0) {
        return false;
    }
    pollfd entry{fd_, POLLOUT, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left.count()));
    return ready >= 0 && !(entry.revents & (POLLHUP | POLLERR | POLLNVAL));
}

std::size_t CCom::WriteBytes(const std::uint8_t* data, std::size_t count) {
    if (fd_ < 0 || hungUp_) {
        return 0;
    }
    // Answer bytes still unread belong to an earlier request; dropping them keeps them from
    // being taken for the answer to this one.
    DiscardInput();
    const auto deadline = std::chrono::steady_clock::now() + kWriteGrace +
                          writePerByte_ * static_cast<long long>(count);
    std::size_t written = 0;
    while (written < count) {
        const ssize_t put = write(fd_, data + written, count - written);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && errno != EAGAIN) {
            hungUp_ = true;
            return 0;
        }
        if (!WaitWritable(deadline)) {
            return 0;
        }
    }
    return written;
}

}  // namespace updatedeck
