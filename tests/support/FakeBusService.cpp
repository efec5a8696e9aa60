/*
 * Runs an sd-bus service on its own thread, with setup done entirely in the constructor before
 * that thread starts. The connection is published in bus_ only once every object is registered and
 * the name is taken, so a failed step leaves bus_ null and no thread running. Shutdown goes in
 * reverse: the thread is joined first, then the slots and the connection are released.
 */
#include "FakeBusService.h"

#include <cstdlib>

namespace updatedeck::testing {

std::optional<std::string> PrivateBusAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (std::getenv("UPDATEDECK_PRIVATE_BUS") == nullptr || address == nullptr) {
        return std::nullopt;
    }
    return address;
}

FakeBusService::FakeBusService(const std::string& address, const char* name,
                               const std::vector<Object>& objects, void* userdata) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) {
        return;
    }
    bool started = sd_bus_set_address(bus, address.c_str()) >= 0 &&
                   sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0;
    for (const Object& object : objects) {
        sd_bus_slot* slot = nullptr;
        // After one failure the remaining objects are skipped, but their null slots are still
        // stored; sd_bus_slot_unref accepts null.
        started = started && sd_bus_add_object_vtable(bus, &slot, object.path, object.interface,
                                                      object.vtable, userdata) >= 0;
        slots_.push_back(slot);
    }
    if (!started || sd_bus_request_name(bus, name, 0) < 0) {
        Release(bus);
        return;
    }
    bus_ = bus;
    thread_ = std::thread([this] { Serve(); });
}

FakeBusService::~FakeBusService() {
    Stop();
}

void FakeBusService::Stop() {
    // A repeated call, such as the destructor's after an explicit Stop, finds no thread to join,
    // no slots and a null bus.
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    Release(bus_);
    bus_ = nullptr;
}

void FakeBusService::Release(sd_bus* bus) {
    for (sd_bus_slot* slot : slots_) {
        sd_bus_slot_unref(slot);
    }
    slots_.clear();
    sd_bus_flush_close_unref(bus);
}

void FakeBusService::Serve() {
    while (!stopping_) {
        const int processed = sd_bus_process(bus_, nullptr);
        if (processed < 0) {
            return;
        }
        if (processed == 0) {
            // The timeout is in microseconds: an idle loop looks at stopping_ again after at most
            // 50 ms, which bounds how long Stop waits for it.
            sd_bus_wait(bus_, 50'000);
        }
    }
}

}  // namespace updatedeck::testing
