#pragma once

#include <systemd/sd-bus.h>

#include "support/FakeBusService.h"

#include <mutex>
#include <string>
#include <vector>

namespace updatedeck::testing {

// The desktop's notification service on a private bus, served on a thread of its own: it keeps
// every Notify it is sent.
class FakeNotifications {
  public:
    struct Notice {
        std::string app, icon, summary, body;
        bool operator==(const Notice&) const = default;
    };

    // Takes the service's name on the bus at `address`.
    explicit FakeNotifications(const std::string& address);
    ~FakeNotifications();
    FakeNotifications(const FakeNotifications&) = delete;
    FakeNotifications& operator=(const FakeNotifications&) = delete;

    bool Ready() const { return service_.ready(); }
    std::vector<Notice> Notices() const;

  private:
    static const sd_bus_vtable kService[];
    static int OnNotify(sd_bus_message* message, void* self, sd_bus_error* error);
    int Notify(sd_bus_message* message);

    mutable std::mutex mutex_;
    std::vector<Notice> notices_;
    FakeBusService service_;  // last: it calls into the members above
};

}  // namespace updatedeck::testing
