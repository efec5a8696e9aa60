/*
 * Unmounts the card at a mount point and powers off its drive through UDisks2 on the system bus.
 * Both public methods open their own bus connection and follow the same chain: mount point to
 * device in the mount table, device to block object, block object to a drive that can be powered
 * off. A break anywhere in the chain gives an empty result, which CanEject reports as false and
 * Eject as an unknown drive. Nothing found is kept, so Eject looks everything up anew.
 */
#include "CardEjector.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "MountTable.h"
#include "app/AtomicFile.h"

namespace updatedeck {
namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
// Asking which drive holds a device is quick; unmounting writes out what is cached first.
constexpr std::uint64_t kQuestionMicros = 3'000'000;
constexpr std::uint64_t kEjectMicros = 60'000'000;

using Bus = std::unique_ptr<sd_bus, sd_bus* (*)(sd_bus*)>;

// Empty when the bus cannot be opened, so callers test it before use.
Bus OpenSystemBus() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        return Bus(nullptr, sd_bus_flush_close_unref);
    }
    return Bus(bus, sd_bus_flush_close_unref);
}

// A call's outcome: the reply, or the error's text.
struct Answer {
    sd_bus_message* reply = nullptr;
    std::string error;
    // Unref accepts null, so a call that got no reply needs no special case. Strings read from the
    // reply point into it and must be copied before this runs.
    ~Answer() { sd_bus_message_unref(reply); }
};

// The device mounted at `mountPoint`: "/dev/sdb1".
std::optional<std::string> DeviceMountedAt(const std::string& mountInfoPath,
                                           const std::string& mountPoint) {
    std::string table;
    if (!ReadWholeFile(mountInfoPath, table)) {
        return std::nullopt;
    }
    for (const MountEntry& entry : ParseMountInfo(table)) {
        // A source that is no device path, such as tmpfs, gives UDisks2 nothing to resolve.
        if (entry.mountPoint == mountPoint && entry.source.starts_with("/dev/")) {
            return entry.source;
        }
    }
    return std::nullopt;
}

// For a failed call only: `called` is then a negative errno, so -110 without a message or name
// gives "error 110".
std::string ErrorText(int called, const sd_bus_error& error) {
    if (error.message != nullptr) {
        return error.message;
    }
    return error.name != nullptr ? error.name : "error " + std::to_string(-called);
}

// UDisks2's object for the block device at `device`.
std::optional<std::string> BlockObject(sd_bus* bus, const std::string& device) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    Answer answer;
    sd_bus_message* call = nullptr;
    int called =
        sd_bus_message_new_method_call(bus, &call, kService, "/org/freedesktop/UDisks2/Manager",
                                       "org.freedesktop.UDisks2.Manager", "ResolveDevice");
    // The first failure is carried through the remaining steps, which are then skipped. The first
    // dictionary holds one entry, "path" with a string variant; the second is the empty options.
    called =
        called < 0 ? called : sd_bus_message_append(call, "a{sv}", 1, "path", "s", device.c_str());
    called = called < 0 ? called : sd_bus_message_append(call, "a{sv}", 0);
    called = called < 0 ? called : sd_bus_call(bus, call, kQuestionMicros, &error, &answer.reply);
    sd_bus_message_unref(call);
    sd_bus_error_free(&error);
    const char* object = nullptr;
    // The reply is an array of object paths, of which the first is taken. An empty array makes the
    // read return 0, hence `<= 0`: no block object matches the device.
    if (called < 0 || sd_bus_message_enter_container(answer.reply, 'a', "o") < 0 ||
        sd_bus_message_read(answer.reply, "o", &object) <= 0 || object == nullptr) {
        return std::nullopt;
    }
    return std::string(object);
}

// The drive that holds the block device `block`, where UDisks2 can power it off.
std::optional<std::string> DriveOf(sd_bus* bus, const std::string& block) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const char* drive = nullptr;
    const int read =
        sd_bus_get_property(bus, kService, block.c_str(), "org.freedesktop.UDisks2.Block", "Drive",
                            &error, &reply, "o");
    std::optional<std::string> found;
    // "/" is the drive of a device that is on none, such as a loop device.
    if (read >= 0 && sd_bus_message_read(reply, "o", &drive) >= 0 && drive != nullptr &&
        std::string_view(drive) != "/") {
        // Copied here because `drive` points into the reply released next.
        found = drive;
    }
    sd_bus_message_unref(reply);
    // Both variables serve the second query too. Freeing the error also resets it, but `reply`
    // must be cleared by hand, or a failed query could leave the old pointer to be released twice.
    reply = nullptr;
    sd_bus_error_free(&error);
    if (!found) {
        return std::nullopt;
    }
    // An int, not a bool, because sd-bus stores a "b" value as an int.
    int canPowerOff = 0;
    const int asked =
        sd_bus_get_property(bus, kService, found->c_str(), "org.freedesktop.UDisks2.Drive",
                            "CanPowerOff", &error, &reply, "b");
    const bool can =
        asked >= 0 && sd_bus_message_read(reply, "b", &canPowerOff) >= 0 && canPowerOff;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    // A drive that cannot be powered off counts as none, so Eject does not even unmount its card.
    return can ? found : std::nullopt;
}

// An empty-options call to `method` of `interface` on `object`; empty when it succeeded.
std::string CallWithNoOptions(sd_bus* bus, const std::string& object, const char* interface,
                              const char* method) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    Answer answer;
    sd_bus_message* call = nullptr;
    int called =
        sd_bus_message_new_method_call(bus, &call, kService, object.c_str(), interface, method);
    called = called < 0 ? called : sd_bus_message_append(call, "a{sv}", 0);
    called = called < 0 ? called : sd_bus_call(bus, call, kEjectMicros, &error, &answer.reply);
    sd_bus_message_unref(call);
    // Taken before the error is freed, since its strings go with it.
    std::string why = called < 0 ? ErrorText(called, error) : "";
    sd_bus_error_free(&error);
    return why;
}

// Both objects are needed: Unmount is called on the block device, PowerOff on the drive.
struct CardDrive {
    std::string block, drive;
};

std::optional<CardDrive> FindCardDrive(sd_bus* bus, const std::string& mountInfoPath,
                                       const std::string& mountPoint) {
    const auto device = DeviceMountedAt(mountInfoPath, mountPoint);
    const auto block = device ? BlockObject(bus, *device) : std::nullopt;
    const auto drive = block ? DriveOf(bus, *block) : std::nullopt;
    if (!drive) {
        return std::nullopt;
    }
    return CardDrive{*block, *drive};
}

}  // namespace

// Blocks the calling thread while UDisks2 answers.
bool UDisksCardEjector::CanEject(const std::string& mountPoint) {
    const Bus bus = OpenSystemBus();
    return bus && FindCardDrive(bus.get(), mountInfoPath_, mountPoint).has_value();
}

std::string UDisksCardEjector::Eject(const std::string& mountPoint) {
    const Bus bus = OpenSystemBus();
    const auto card = bus ? FindCardDrive(bus.get(), mountInfoPath_, mountPoint) : std::nullopt;
    if (!card) {
        return "UDisks2 does not know the card's drive";
    }
    // Powered off only once unmounted: a drive cut off with its file system mounted may lose
    // what is still cached.
    std::string why =
        CallWithNoOptions(bus.get(), card->block, "org.freedesktop.UDisks2.Filesystem", "Unmount");
    // A failed Unmount leaves the power on and its text is returned. If PowerOff fails instead,
    // the card is already unmounted when the error comes back.
    if (why.empty()) {
        why =
            CallWithNoOptions(bus.get(), card->drive, "org.freedesktop.UDisks2.Drive", "PowerOff");
    }
    return why;
}

}  // namespace updatedeck
