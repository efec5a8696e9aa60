/*
 * Takes a blocking sleep and idle lock from logind and keeps its own copy of the descriptor, as
 * the lock lasts until the last copy is closed. A failure leaves fd_ at -1, so Release does
 * nothing and a later Hold tries again.
 */
#include "SleepInhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace updatedeck {

void LogindSleepInhibitor::Hold(const std::string& why) {
    if (fd_ >= 0) {
        return;
    }
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        return;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called = sd_bus_call_method(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        "Inhibit", &error, &reply, "ssss", "sleep:idle", "UpdateDeck", why.c_str(), "block");
    int fd = -1;
    // The descriptor belongs to the reply; a copy outlives it and the bus connection.
    if (called >= 0 && sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) {
        // Close-on-exec keeps a program started meanwhile from inheriting the lock.
        fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
}

void LogindSleepInhibitor::Release() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace updatedeck
