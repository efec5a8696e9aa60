#include "FakeLogind.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace updatedeck::testing {

const sd_bus_vtable FakeLogind::kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", &FakeLogind::OnInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

FakeLogind::FakeLogind(const std::string& address, Answer answer)
    : answer_(answer),
      service_(address, "org.freedesktop.login1",
               {{"/org/freedesktop/login1", "org.freedesktop.login1.Manager", kManager}}, this) {}

FakeLogind::~FakeLogind() {
    // The granted locks' read ends go only once nothing can answer on the bus any more.
    service_.Stop();
    for (int fd : readEnds_) {
        close(fd);
    }
}

int FakeLogind::OnInhibit(sd_bus_message* message, void* self, sd_bus_error* error) {
    return static_cast<FakeLogind*>(self)->Inhibit(message, error);
}

int FakeLogind::Inhibit(sd_bus_message* message, sd_bus_error* error) {
    const char* what = nullptr;
    const char* who = nullptr;
    const char* why = nullptr;
    const char* mode = nullptr;
    const int read = sd_bus_message_read(message, "ssss", &what, &who, &why, &mode);
    if (read < 0) {
        return read;
    }
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({what, who, why, mode});
    }
    if (answer_ == Answer::Stall) {
        return 1;
    }
    if (answer_ == Answer::Refuse) {
        return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "Permission denied");
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return sd_bus_error_set_errno(error, errno);
    }
    // The read end is on the list before the caller can see the reply; the reply carries a copy
    // of the write end, and the fake keeps only the read end.
    {
        std::lock_guard lock(mutex_);
        readEnds_.push_back(ends[0]);
    }
    const int replied = sd_bus_reply_method_return(message, "h", ends[1]);
    close(ends[1]);
    return replied;
}

std::vector<FakeLogind::InhibitCall> FakeLogind::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

int FakeLogind::HeldLocks() const {
    std::lock_guard lock(mutex_);
    int held = 0;
    for (int fd : readEnds_) {
        pollfd end{fd, POLLIN, 0};
        // A read end whose write ends are all closed reports a hang-up.
        if (poll(&end, 1, 0) == 0 || (end.revents & POLLHUP) == 0) {
            ++held;
        }
    }
    return held;
}

}  // namespace updatedeck::testing
