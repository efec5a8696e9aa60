/*
 * Keeps one port name behind one mutex; Get hands out a copy made under the lock, so no caller
 * holds a reference into the shared text.
 */
#include "DevicePortName.h"

#include <mutex>

namespace updatedeck {
namespace {

std::mutex& NameMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& NameValue() {
    static std::string name;
    return name;
}

}  // namespace

std::string DevicePortName::Get() {
    std::lock_guard lock(NameMutex());
    return NameValue();
}

void DevicePortName::Set(const std::string& name) {
    std::lock_guard lock(NameMutex());
    NameValue() = name;
}

}  // namespace updatedeck
