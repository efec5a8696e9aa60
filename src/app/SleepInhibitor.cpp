#include "SleepInhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>

namespace updatedeck {
namespace {

// logind does not hold off the lid switch for a plain sleep lock, so a laptop shut mid-run would
// suspend anyway: the lid switch is held too.
constexpr const char* kInhibitedWhat = "sleep:idle:handle-lid-switch";

// A logind that hangs must not hold up the run it was to protect: past this the run goes on
// without a lock, as it does where there is no logind at all.
constexpr std::uint64_t kCallTimeoutMicros = 3'000'000;

}  // namespace

void LogindSleepInhibitor::Hold(const std::string& why) {
    if (fd_ >= 0) {
        return;
    }
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        return;
    }
    sd_bus_set_method_call_timeout(bus, kCallTimeoutMicros);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called = sd_bus_call_method(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        "Inhibit", &error, &reply, "ssss", kInhibitedWhat, "UpdateDeck", why.c_str(), "block");
    int fd = -1;
    // The descriptor belongs to the reply; a copy outlives it and the bus connection.
    if (called >= 0 && sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) {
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
