/*
 * Plays the UDisks2 service on the bus at a given address, with one block device and one drive, so
 * that unmounting and powering off can be tried without a real card reader. The tables tie each
 * D-Bus method and property to a static callback, which gets the object back as `self` and answers
 * from disk_. Unmount and PowerOff calls are also noted in calls_, which a mutex guards between
 * Record and Calls.
 */
#include "FakeUDisks.h"

#include <cstring>

namespace updatedeck::testing {
namespace {

// The constructor registers objects at these paths and the callbacks return them, so a client that
// follows an answer arrives at an object that exists.
constexpr const char* kBlockPath = "/org/freedesktop/UDisks2/block_devices/sdz1";
constexpr const char* kDrivePath = "/org/freedesktop/UDisks2/drives/Card_Reader";

}  // namespace

const sd_bus_vtable FakeUDisks::kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ResolveDevice", "a{sv}a{sv}", "ao", &FakeUDisks::OnResolve,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};
// The offset of 0 makes sd-bus hand the getter the object pointer unchanged, which its cast relies
// on.
const sd_bus_vtable FakeUDisks::kBlock[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Drive", "o", &FakeUDisks::GetDrive, 0, 0),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable FakeUDisks::kFilesystem[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Unmount", "a{sv}", "", &FakeUDisks::OnUnmount, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};
const sd_bus_vtable FakeUDisks::kDrive[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("CanPowerOff", "b", &FakeUDisks::GetCanPowerOff, 0, 0),
    SD_BUS_METHOD("PowerOff", "a{sv}", "", &FakeUDisks::OnPowerOff, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// The service gets `this` while the object is still being built, and its callbacks use the other
// members. Members are initialised in the order the class declares them, not in the order of this
// list, so those must be declared before service_.
FakeUDisks::FakeUDisks(const std::string& address, Disk disk)
    : disk_(std::move(disk)),
      service_(
          address, "org.freedesktop.UDisks2",
          {
              {"/org/freedesktop/UDisks2/Manager", "org.freedesktop.UDisks2.Manager", kManager},
              {kBlockPath, "org.freedesktop.UDisks2.Block", kBlock},
              {kBlockPath, "org.freedesktop.UDisks2.Filesystem", kFilesystem},
              {kDrivePath, "org.freedesktop.UDisks2.Drive", kDrive},
          },
          this) {}

FakeUDisks::~FakeUDisks() = default;

// The device is asked for by its path, as {"path": <"/dev/...">}.
int FakeUDisks::OnResolve(sd_bus_message* message, void* self, sd_bus_error*) {
    const auto& fake = *static_cast<FakeUDisks*>(self);
    std::string asked;
    if (sd_bus_message_enter_container(message, 'a', "{sv}") > 0) {
        while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
            const char* key = nullptr;
            const char* value = nullptr;
            sd_bus_message_read(message, "s", &key);
            if (std::strcmp(key, "path") == 0 &&
                sd_bus_message_read(message, "v", "s", &value) >= 0) {
                asked = value;
            } else {
                // The value has to be consumed even when it is not wanted, or leaving the entry
                // fails and the loop cannot reach the next one.
                sd_bus_message_skip(message, "v");
            }
            sd_bus_message_exit_container(message);
        }
        sd_bus_message_exit_container(message);
    }
    if (asked == fake.disk_.device) {
        return sd_bus_reply_method_return(message, "ao", 1, kBlockPath);
    }
    // An unknown device is answered with an empty array, not with an error.
    return sd_bus_reply_method_return(message, "ao", 0);
}

int FakeUDisks::OnUnmount(sd_bus_message* message, void* self, sd_bus_error* error) {
    auto& fake = *static_cast<FakeUDisks*>(self);
    // Noted before the busy check, so a refused unmount appears in Calls too.
    fake.Record("Unmount");
    if (fake.disk_.unmountBusy) {
        return sd_bus_error_set(error, "org.freedesktop.UDisks2.Error.DeviceBusy",
                                "target is busy");
    }
    return sd_bus_reply_method_return(message, "");
}

int FakeUDisks::OnPowerOff(sd_bus_message* message, void* self, sd_bus_error*) {
    static_cast<FakeUDisks*>(self)->Record("PowerOff");
    return sd_bus_reply_method_return(message, "");
}

int FakeUDisks::GetDrive(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                         void* self, sd_bus_error*) {
    const bool onDrive = static_cast<FakeUDisks*>(self)->disk_.onDrive;
    // A D-Bus object path cannot be empty, so "/" stands for no drive.
    return sd_bus_message_append(reply, "o", onDrive ? kDrivePath : "/");
}

int FakeUDisks::GetCanPowerOff(sd_bus*, const char*, const char*, const char*,
                               sd_bus_message* reply, void* self, sd_bus_error*) {
    // sd-bus takes a "b" argument as an int.
    const int can = static_cast<FakeUDisks*>(self)->disk_.canPowerOff ? 1 : 0;
    return sd_bus_message_append(reply, "b", can);
}

void FakeUDisks::Record(const char* call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
}

std::vector<std::string> FakeUDisks::Calls() const {
    // The list is copied under the lock, so the caller can walk it while further calls are noted.
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace updatedeck::testing
