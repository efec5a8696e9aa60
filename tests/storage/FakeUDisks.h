#pragma once

#include <systemd/sd-bus.h>

#include "support/FakeBusService.h"

#include <mutex>
#include <string>
#include <vector>

namespace updatedeck::testing {

// UDisks2 on a private bus with one block device, served on a thread of its own: it resolves
// the device, tells its drive, and keeps the unmount and power-off calls it is sent.
class FakeUDisks {
  public:
    struct Disk {
        const char* device = "/dev/sdz1";
        bool onDrive = true;       // false: a device of no drive (a loop device)
        bool canPowerOff = true;   // false: a built-in reader
        bool unmountBusy = false;  // the file system is in use
    };

    FakeUDisks(const std::string& address, Disk disk);
    ~FakeUDisks();
    FakeUDisks(const FakeUDisks&) = delete;
    FakeUDisks& operator=(const FakeUDisks&) = delete;

    bool Ready() const { return service_.ready(); }
    // "Unmount" and "PowerOff", in the order they came.
    std::vector<std::string> Calls() const;

  private:
    static const sd_bus_vtable kManager[];
    static const sd_bus_vtable kBlock[];
    static const sd_bus_vtable kFilesystem[];
    static const sd_bus_vtable kDrive[];
    static int OnResolve(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnUnmount(sd_bus_message* message, void* self, sd_bus_error* error);
    static int OnPowerOff(sd_bus_message* message, void* self, sd_bus_error* error);
    static int GetDrive(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                        void* self, sd_bus_error*);
    static int GetCanPowerOff(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                              void* self, sd_bus_error*);
    void Record(const char* call);

    Disk disk_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    FakeBusService service_;  // last: it calls into the members above
};

}  // namespace updatedeck::testing
