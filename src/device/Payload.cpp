/*
 * Encodes and decodes the byte messages exchanged with the device, with numbers sent high byte
 * first. The writer appends to one growing buffer and returns itself so that calls chain. The
 * reader keeps an offset that moves only when a read succeeds, so after a failure it still stands
 * at the start of the field. The free functions test an answer's leading bytes without moving a
 * reader.
 */
#include "Payload.h"

namespace updatedeck {

PayloadWriter& PayloadWriter::Byte(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

PayloadWriter& PayloadWriter::U16(std::uint16_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(value & 0xFF));
    return *this;
}

PayloadWriter& PayloadWriter::U32(std::uint32_t value) {
    U16(static_cast<std::uint16_t>(value >> 16));
    return U16(static_cast<std::uint16_t>(value & 0xFFFF));
}

PayloadWriter& PayloadWriter::Bytes(const void* data, std::size_t count) {
    const auto* begin = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), begin, begin + count);
    return *this;
}

// The length counts the terminator too: "AB" goes out as 00 03 41 42 00, and an empty text as 00
// 01 00.
PayloadWriter& PayloadWriter::TextField(std::string_view narrow) {
    U16(static_cast<std::uint16_t>(narrow.size() + 1));
    Bytes(narrow);
    return Byte(0);
}

bool PayloadReader::Byte(std::uint8_t& value) {
    if (Left() < 1) {
        return false;
    }
    value = bytes_[offset_++];
    return true;
}

bool PayloadReader::U16(std::uint16_t& value) {
    if (Left() < 2) {
        return false;
    }
    value = static_cast<std::uint16_t>((bytes_[offset_] << 8) | bytes_[offset_ + 1]);
    offset_ += 2;
    return true;
}

bool PayloadReader::U32(std::uint32_t& value) {
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    // Checking for all four bytes first keeps the first U16 from consuming half of a number when
    // only two or three bytes are left.
    if (Left() < 4 || !U16(high) || !U16(low)) {
        return false;
    }
    value = (static_cast<std::uint32_t>(high) << 16) | low;
    return true;
}

bool PayloadReader::Bytes(std::size_t count, std::string& value) {
    if (Left() < count) {
        return false;
    }
    value.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), count);
    offset_ += count;
    return true;
}

bool PayloadReader::Skip(std::size_t count) {
    if (Left() < count) {
        return false;
    }
    offset_ += count;
    return true;
}

std::string UpToTerminator(std::string_view bytes) {
    // Without a zero byte find gives npos, and substr then takes the whole text.
    return std::string(bytes.substr(0, bytes.find('\0')));
}

bool StartsWith(const std::vector<std::uint8_t>& payload, std::uint8_t kind,
                std::uint8_t operation) {
    return payload.size() >= 2 && payload[0] == kind && payload[1] == operation;
}

bool IsSuccess(const std::vector<std::uint8_t>& payload, std::uint8_t kind,
               std::uint8_t operation) {
    // A two-byte answer can match StartsWith but carries no status, so it does not count as
    // success.
    return payload.size() >= 3 && StartsWith(payload, kind, operation) && payload[2] == 0;
}

}  // namespace updatedeck
