/*
 * Stands in for the desktop's notification service: the vtable sends each Notify to a static
 * handler, which gets its object back from the `self` pointer and records the call. The mutex
 * guards the list, because the calls arrive on the service's thread while the test reads from its
 * own.
 */
#include "FakeNotifications.h"

namespace updatedeck::testing {

const sd_bus_vtable FakeNotifications::kService[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &FakeNotifications::OnNotify,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

FakeNotifications::FakeNotifications(const std::string& address)
    : service_(address, "org.freedesktop.Notifications",
               {{"/org/freedesktop/Notifications", "org.freedesktop.Notifications", kService}},
               this) {}

FakeNotifications::~FakeNotifications() = default;

int FakeNotifications::OnNotify(sd_bus_message* message, void* self, sd_bus_error*) {
    return static_cast<FakeNotifications*>(self)->Notify(message);
}

int FakeNotifications::Notify(sd_bus_message* message) {
    const char* app = nullptr;
    std::uint32_t replaces = 0;
    const char* icon = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    // Reads just the first five arguments; the actions, hints and timeout after them stay unread
    // in the message.
    const int read = sd_bus_message_read(message, "susss", &app, &replaces, &icon, &summary, &body);
    if (read < 0) {
        return read;
    }
    std::lock_guard lock(mutex_);
    notices_.push_back({app, icon, summary, body});
    // The id is the list's size after the push: 1 for the first notice, 2 for the next. A call
    // that asks to replace a notice still adds an entry.
    return sd_bus_reply_method_return(message, "u", static_cast<std::uint32_t>(notices_.size()));
}

std::vector<FakeNotifications::Notice> FakeNotifications::Notices() const {
    std::lock_guard lock(mutex_);
    return notices_;
}

}  // namespace updatedeck::testing
