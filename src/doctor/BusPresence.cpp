/*
 * Answers two yes-or-no questions by asking the bus daemon whether a name has an owner. Each
 * question opens its own connection and closes it on return, so no state is kept between them.
 * Every failure, from opening to reading the reply, comes out as "no".
 */
#include "BusPresence.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>

namespace updatedeck {
namespace {

// Two seconds, in the microseconds sd-bus expects.
constexpr std::uint64_t kCallTimeoutMicros = 2'000'000;

using Bus = std::unique_ptr<sd_bus, sd_bus* (*)(sd_bus*)>;

Bus OpenSystemBus() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        return Bus(nullptr, sd_bus_flush_close_unref);
    }
    sd_bus_set_method_call_timeout(bus, kCallTimeoutMicros);
    return Bus(bus, sd_bus_flush_close_unref);
}

bool NameHasOwner(sd_bus* bus, const char* name) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int owned = 0;
    const int called =
        sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s", name);
    // sd-bus stores a "b" value as an int, hence the type of owned. It is copied out here, before
    // the reply is released below.
    const bool read = called >= 0 && sd_bus_message_read(reply, "b", &owned) >= 0;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return read && owned != 0;
}

}  // namespace

bool SystemBusPresence::SystemBus() const {
    const Bus bus = OpenSystemBus();
    // Opening is lazy about the peer; asking the bus itself shows it answers.
    return bus && NameHasOwner(bus.get(), "org.freedesktop.DBus");
}

bool SystemBusPresence::Logind() const {
    const Bus bus = OpenSystemBus();
    return bus && NameHasOwner(bus.get(), "org.freedesktop.login1");
}

}  // namespace updatedeck
