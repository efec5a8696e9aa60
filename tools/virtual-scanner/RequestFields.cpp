#include "RequestFields.h"

namespace updatedeck::scanner {

bool RequestFields::Byte(std::uint8_t& value) {
    if (Left() < 1) {
        return false;
    }
    value = payload_[at_++];
    return true;
}

bool RequestFields::Number16(std::uint16_t& value) {
    if (Left() < 2) {
        return false;
    }
    value = static_cast<std::uint16_t>((payload_[at_] << 8) | payload_[at_ + 1]);
    at_ += 2;
    return true;
}

bool RequestFields::Number32(std::uint32_t& value) {
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    if (Left() < 4 || !Number16(high) || !Number16(low)) {
        return false;
    }
    value = (std::uint32_t{high} << 16) | low;
    return true;
}

bool RequestFields::Raw(std::size_t count, std::string& value) {
    if (Left() < count) {
        return false;
    }
    value.assign(payload_.begin() + static_cast<std::ptrdiff_t>(at_),
                 payload_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    return true;
}

bool RequestFields::Text(std::string& value) {
    std::uint16_t length = 0;
    std::string bytes;
    if (Left() < 2 || !Number16(length) || !Raw(length, bytes)) {
        return false;
    }
    value = bytes.substr(0, bytes.find('\0'));
    return true;
}

}  // namespace updatedeck::scanner
