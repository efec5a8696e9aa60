#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace updatedeck {

// Link frames: 55 AA, two direction bytes, L = payload length + 1 (big-endian), the sequence
// byte, the payload, and the XOR of everything from the first direction byte to the last
// payload byte.
namespace frame {
inline constexpr std::uint8_t kStart1 = 0x55;
inline constexpr std::uint8_t kStart2 = 0xAA;
inline constexpr std::uint8_t kFromPc = 0xF0;
inline constexpr std::uint8_t kFromDevice = 0xF8;
inline constexpr std::size_t kOverhead = 8;
inline constexpr std::size_t kMaxSendPayload = 4500;
inline constexpr std::size_t kMaxLength = 4109;  // largest L accepted from the device
inline constexpr std::size_t kMaxReceivePayload = kMaxLength - 1;
}  // namespace frame

// A frame as the PC sends it (direction F0 F8) or, for the virtual scanner, as the device sends
// it (F8 F0). The payload must fit the 16-bit length field.
std::vector<std::uint8_t> BuildFrame(std::uint8_t sequence, const std::uint8_t* payload,
                                     std::size_t length, bool fromDevice = false);

}  // namespace updatedeck
