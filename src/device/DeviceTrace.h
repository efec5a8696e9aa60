#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace updatedeck {

// Hex traces of device frames on standard error, switched on by UPDATEDECK_TRACE containing
// "device" (e.g. UPDATEDECK_TRACE=net,device).
class DeviceTrace {
  public:
    static bool Enabled();
    // "device> 55 AA F0 ..." for frames sent, "device< ..." for payloads received.
    static void Sent(const std::uint8_t* bytes, std::size_t count);
    static void Received(const std::uint8_t* payload, std::size_t count);
    // "device! sending chunk 3 of A.BIN: ..." when a step of an upgrade fails.
    static void Failed(const std::string& text);
    // The text written for a received payload. The first identity field carries the device
    // password, so its characters are shown as "**".
    static std::string FormatReceived(const std::uint8_t* payload, std::size_t count);
    static std::string Hex(const std::uint8_t* bytes, std::size_t count);
};

}  // namespace updatedeck
