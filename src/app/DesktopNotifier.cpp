#include "DesktopNotifier.h"

#include <systemd/sd-bus.h>

#include <cstdint>

namespace updatedeck {
namespace {

// The program's icon as the desktop file names it.
constexpr const char* kIconName = "updatedeck";
// The service's own choice of how long the notice stays.
constexpr std::int32_t kServiceTimeout = -1;

int AppendNotice(sd_bus_message* call, const std::string& summary, const std::string& body) {
    int appended = sd_bus_message_append(call, "susss", "UpdateDeck", 0U, kIconName,
                                         summary.c_str(), body.c_str());
    // No actions, no hints.
    appended = appended < 0 ? appended : sd_bus_message_append(call, "as", 0);
    appended = appended < 0 ? appended : sd_bus_message_open_container(call, 'a', "{sv}");
    appended = appended < 0 ? appended : sd_bus_message_close_container(call);
    return appended < 0 ? appended : sd_bus_message_append(call, "i", kServiceTimeout);
}

}  // namespace

void SessionBusNotifier::Notify(const std::string& summary, const std::string& body) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        return;
    }
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, "org.freedesktop.Notifications",
                                       "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", "Notify") >= 0 &&
        AppendNotice(call, summary, body) >= 0 && sd_bus_message_set_expect_reply(call, 0) >= 0) {
        sd_bus_send(bus, call, nullptr);
    }
    sd_bus_message_unref(call);
    // Flushing writes the notice out before the connection goes.
    sd_bus_flush_close_unref(bus);
}

}  // namespace updatedeck
