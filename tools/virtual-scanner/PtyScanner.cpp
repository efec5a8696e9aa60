#include "PtyScanner.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace updatedeck::scanner {
namespace {

namespace fs = std::filesystem;

// Start, length field, sequence byte and check byte around every payload.
constexpr std::size_t kFrameOverhead = 8;
// Noise sent before answers on request; free of 0x55 so that it never starts a frame.
const Bytes kNoise{0x00, 0x13, 0xF8, 0xAA, 0x37, 0xF0, 0xFF};

}  // namespace

PtyScanner::PtyScanner(const ScannerConfig& config) : config_(config), core_(config) {
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe_[0] = wakePipe_[1] = -1;
    }
}

PtyScanner::~PtyScanner() {
    Withdraw();
    CloseTerminal();
    for (int fd : wakePipe_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

std::string PtyScanner::PortPath() const {
    return (fs::path(config_.devRoot) / config_.ttyName).string();
}

bool PtyScanner::Start(std::string& error) {
    hungUp_ = false;
    frames_.Reset();
    return OpenTerminal(error) && Announce(error);
}

bool PtyScanner::OpenTerminal(std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = std::string("pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = "pseudo-terminal: no slave name";
        return false;
    }
    slaveName_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave_ < 0 || tcgetattr(slave_, &tio) != 0) {
        error = std::string("pseudo-terminal slave: ") + std::strerror(errno);
        return false;
    }
    // Without raw mode the terminal would echo the answers back to the master as if they were
    // requests, and would translate or act on control bytes inside binary frames.
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    return true;
}

bool PtyScanner::Announce(std::string& error) {
    std::error_code failure;
    const fs::path device =
        fs::path(config_.sysRoot) / "class" / "tty" / config_.ttyName / "device";
    fs::create_directories(device, failure);
    fs::create_directories(config_.devRoot, failure);
    // Written before the link appears, so whoever finds the port by its link can already read the
    // description.
    std::ofstream(device / "interface") << config_.description << "\n";
    const fs::path link = PortPath();
    // A link left by an earlier run would make create_symlink fail.
    fs::remove(link, failure);
    fs::create_symlink(slaveName_, link, failure);
    if (failure) {
        error = "announcing " + link.string() + ": " + failure.message();
        return false;
    }
    return true;
}

void PtyScanner::Withdraw() {
    std::error_code ignored;
    // The error_code overloads report a failure instead of throwing it, which matters in the
    // destructor; after a hang-up both names are already gone.
    fs::remove_all(fs::path(config_.sysRoot) / "class" / "tty" / config_.ttyName, ignored);
    fs::remove(PortPath(), ignored);
}

void PtyScanner::CloseTerminal() {
    // Setting each descriptor to -1 makes a second call harmless, as when the destructor follows
    // HangUp.
    for (int* fd : {&slave_, &master_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

void PtyScanner::Stop() {
    // The flag is set before the byte is written, so a poll woken by the byte finds it set. Nobody
    // reads the byte, so the pipe stays readable and later waits return at once too.
    stopping_ = true;
    if (wakePipe_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(wakePipe_[1], &byte, 1);
    }
}

std::chrono::nanoseconds PtyScanner::WireTime(std::size_t bytes) const {
    // Multiplying first keeps the fraction: at 11520 bytes per second, 1152 bytes take 100,000,000
    // ns, or 100 ms. The rate must not be zero.
    return std::chrono::nanoseconds(static_cast<long long>(bytes) * 1'000'000'000LL /
                                    config_.bytesPerSecond);
}

bool PtyScanner::SleepUntil(TimePoint until) {
    for (;;) {
        if (stopping_) {
            return false;
        }
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero()) {
            return true;
        }
        pollfd wake{wakePipe_[0], POLLIN, 0};
        // Rounded up, because 0.4 ms cut to 0 would make poll return at once and the loop spin
        // until the time is reached.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        poll(&wake, 1, static_cast<int>(ms));
    }
}

void PtyScanner::Run() {
    while (!stopping_) {
        if (master_ < 0) {
            return;
        }
        pollfd fds[2] = {{master_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        // A signal may interrupt poll; revents are then still 0, so the loop just comes back to
        // the stop test.
        if (poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if ((fds[0].revents & POLLIN) && !ReadRequests()) {
            if (config_.replugAfterMs < 0) {
                return;
            }
            std::string error;
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.replugAfterMs);
            if (!SleepUntil(until) || !Start(error)) {
                return;
            }
        }
    }
}

// Takes what the master has; false once the scanner hung up.
bool PtyScanner::ReadRequests() {
    std::uint8_t buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) {
        return true;
    }
    const int terminal = master_;  // bytes read from a terminal left behind are dropped
    for (ssize_t i = 0; i < got && !hungUp_ && master_ == terminal; ++i) {
        if (!frames_.Midway()) {
            frameStart_ = std::chrono::steady_clock::now();
        }
        if (frames_.Take(buffer[i])) {
            HandleFrame(frames_.Payload().size() + kFrameOverhead);
        }
    }
    return !hungUp_;
}

void PtyScanner::HandleFrame(std::size_t frameBytes) {
    if (config_.paced) {
        // The request could not have arrived before the line carried all of its bytes.
        rxFree_ = std::max(rxFree_, frameStart_) + WireTime(frameBytes);
        if (!SleepUntil(rxFree_)) {
            return;
        }
    }
    const std::uint8_t sequence = frames_.Sequence();
    const ScannerReply reply = core_.Handle(frames_.Payload());
    if (reply.hangUp) {
        HangUp();
        return;
    }
    if (reply.answer) {
        SendAnswer(*reply.answer, sequence);
    }
    if (reply.reattach) {
        // Switching by re-attaching: the old port disappears and a new one is announced under
        // the same name, as a USB device that enumerates again.
        Withdraw();
        CloseTerminal();
        std::string error;
        if (!Start(error)) {
            hungUp_ = true;
        }
    }
}

void PtyScanner::SendAnswer(const Bytes& answer, std::uint8_t sequence) {
    Bytes bytes = config_.garbage ? kNoise : Bytes{};
    const Bytes frameBytes = AnswerFrame(sequence, answer);
    bytes.insert(bytes.end(), frameBytes.begin(), frameBytes.end());
    if (config_.paced) {
        txFree_ = std::max(txFree_, std::chrono::steady_clock::now()) + WireTime(bytes.size());
        if (!SleepUntil(txFree_)) {
            return;
        }
    }
    WriteAll(bytes);
}

void PtyScanner::WriteAll(const Bytes& bytes) {
    std::size_t written = 0;
    while (written < bytes.size() && !stopping_) {
        const ssize_t put = write(master_, bytes.data() + written, bytes.size() - written);
        if (put > 0) {
            written += static_cast<std::size_t>(put);
            continue;
        }
        // A full terminal or a signal leads to another try; other errors drop the rest of the
        // answer.
        if (put < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
        pollfd out{master_, POLLOUT, 0};
        // The wake pipe is not watched here, so the 100 ms limit is what brings the loop back to
        // its stop test.
        poll(&out, 1, 100);
    }
}

void PtyScanner::HangUp() {
    hungUp_ = true;
    // The count of chunks taken is not reset, so without this the first chunk after re-plugging
    // would hang up again.
    core_.DisarmHangUp();  // one pull per run of the program
    Withdraw();
    CloseTerminal();
}

}  // namespace updatedeck::scanner
