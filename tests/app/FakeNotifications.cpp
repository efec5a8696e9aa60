#include "FakeNotifications.h"

namespace updatedeck::testing {

const sd_bus_vtable FakeNotifications::kService[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &FakeNotifications::OnNotify,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

FakeNotifications::FakeNotifications(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) {
        return;
    }
    const bool started = sd_bus_set_address(bus, address.c_str()) >= 0 &&
                         sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0;
    if (!started ||
        sd_bus_add_object_vtable(bus, &slot_, "/org/freedesktop/Notifications",
                                 "org.freedesktop.Notifications", kService, this) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0) {
        sd_bus_slot_unref(slot_);
        slot_ = nullptr;
        sd_bus_flush_close_unref(bus);
        return;
    }
    bus_ = bus;
    thread_ = std::thread([this] { Serve(); });
}

FakeNotifications::~FakeNotifications() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    sd_bus_slot_unref(slot_);
    sd_bus_flush_close_unref(bus_);
}

void FakeNotifications::Serve() {
    while (!stopping_) {
        const int processed = sd_bus_process(bus_, nullptr);
        if (processed < 0) {
            return;
        }
        if (processed == 0) {
            sd_bus_wait(bus_, 50'000);
        }
    }
}

int FakeNotifications::OnNotify(sd_bus_message* message, void* self, sd_bus_error*) {
    return static_cast<FakeNotifications*>(self)->Notify(message);
}

int FakeNotifications::Notify(sd_bus_message* message) {
    const char* app = nullptr;
    std::uint32_t replaces = 0;
    const char* icon = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    const int read = sd_bus_message_read(message, "susss", &app, &replaces, &icon, &summary, &body);
    if (read < 0) {
        return read;
    }
    std::lock_guard lock(mutex_);
    notices_.push_back({app, icon, summary, body});
    return sd_bus_reply_method_return(message, "u", static_cast<std::uint32_t>(notices_.size()));
}

std::vector<FakeNotifications::Notice> FakeNotifications::Notices() const {
    std::lock_guard lock(mutex_);
    return notices_;
}

}  // namespace updatedeck::testing
