/*
 * Wraps a payload for the link in either direction, laying the bytes down in wire order so that
 * the checksum can be taken over the buffer itself.
 */
#include "Frame.h"

namespace updatedeck {

std::vector<std::uint8_t> BuildFrame(std::uint8_t sequence, const std::uint8_t* payload,
                                     std::size_t length, bool fromDevice) {
    const std::size_t lengthField = length + 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length + frame::kOverhead);
    bytes.push_back(frame::kStart1);
    bytes.push_back(frame::kStart2);
    bytes.push_back(fromDevice ? frame::kFromDevice : frame::kFromPc);
    bytes.push_back(fromDevice ? frame::kFromPc : frame::kFromDevice);
    bytes.push_back(static_cast<std::uint8_t>(lengthField >> 8));
    bytes.push_back(static_cast<std::uint8_t>(lengthField & 0xFF));
    bytes.push_back(sequence);
    bytes.insert(bytes.end(), payload, payload + length);
    std::uint8_t check = 0;
    // Index 2 skips the start bytes; an empty payload with sequence 05 from the PC gives F0 ^ F8 ^
    // 00 ^ 01 ^ 05 = 0C.
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        check ^= bytes[i];
    }
    bytes.push_back(check);
    return bytes;
}

}  // namespace updatedeck
