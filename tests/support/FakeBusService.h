#pragma once

#include <systemd/sd-bus.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace updatedeck::testing {

// The bus this run made for itself, where the fakes may take a system service's name; nothing
// on a desktop's own bus, where such a fake does not belong.
std::optional<std::string> PrivateBusAddress();
inline constexpr const char* kNoPrivateBus =
    "needs a private bus: run under dbus-run-session with UPDATEDECK_PRIVATE_BUS=1";

// A service on a private bus for the tests' fakes of system services: it connects to the bus at
// `address`, serves `objects` (their callbacks get `userdata`) and takes `name`, then answers on
// a thread of its own until Stop or its end. A fake holds it as its last member, so that its
// own state outlives the thread that calls into it.
class FakeBusService {
  public:
    struct Object {
        const char* path;
        const char* interface;
        const sd_bus_vtable* vtable;
    };

    FakeBusService(const std::string& address, const char* name, const std::vector<Object>& objects,
                   void* userdata);
    ~FakeBusService();
    FakeBusService(const FakeBusService&) = delete;
    FakeBusService& operator=(const FakeBusService&) = delete;

    bool ready() const { return bus_ != nullptr; }
    // Ends the answering thread and leaves the bus; a fake whose end frees what its callbacks
    // use calls it first.
    void Stop();

  private:
    void Serve();
    void Release(sd_bus* bus);

    sd_bus* bus_ = nullptr;
    std::vector<sd_bus_slot*> slots_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace updatedeck::testing
