/*
 * Writes device traffic to standard error as hex when the environment asks for it. Sent, Received
 * and Failed each check the switch first, so a disabled trace formats nothing. Received payloads
 * pass through FormatReceived, which masks the identity's first text; sent bytes are written as
 * they are.
 */
#include "DeviceTrace.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace updatedeck {
namespace {

bool ReadTraceSwitch() {
    const char* value = std::getenv("UPDATEDECK_TRACE");
    return value && std::string_view(value).find("device") != std::string_view::npos;
}

// Where the identity's first text lies in a 61 03 answer: [begin, end) of its characters.
bool IdentityIdSpan(const std::uint8_t* payload, std::size_t count, std::size_t& begin,
                    std::size_t& end) {
    if (count < 4 || payload[0] != 0x61 || payload[1] != 0x03) {
        return false;
    }
    // The length is high byte first and counts one byte more than is masked: 00 0D gives 13, so
    // the span is [4, 16), 12 characters. A length of 0 masks nothing.
    const std::size_t length = (static_cast<std::size_t>(payload[2]) << 8) | payload[3];
    begin = 4;
    end = begin + (length > 0 ? length - 1 : 0);
    // A payload cut short, as in a shortened error text, may end inside the field.
    if (end > count) {
        end = count;
    }
    return true;
}

}  // namespace

bool DeviceTrace::Enabled() {
    // The environment is read once, at the first call; later changes have no effect.
    static const bool enabled = ReadTraceSwitch();
    return enabled;
}

std::string DeviceTrace::Hex(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::string DeviceTrace::FormatReceived(const std::uint8_t* payload, std::size_t count) {
    std::size_t begin = 0;
    std::size_t end = 0;
    if (!IdentityIdSpan(payload, count, begin, end)) {
        return Hex(payload, count);
    }
    std::string text = Hex(payload, begin);
    for (std::size_t i = begin; i < end; ++i) {
        text += " **";
    }
    if (end < count) {
        text += ' ' + Hex(payload + end, count - end);
    }
    return text;
}

void DeviceTrace::Sent(const std::uint8_t* bytes, std::size_t count) {
    if (Enabled()) {
        std::fprintf(stderr, "device> %s\n", Hex(bytes, count).c_str());
    }
}

void DeviceTrace::Received(const std::uint8_t* payload, std::size_t count) {
    if (Enabled()) {
        std::fprintf(stderr, "device< %s\n", FormatReceived(payload, count).c_str());
    }
}

void DeviceTrace::Failed(const std::string& text) {
    if (Enabled()) {
        std::fprintf(stderr, "device! %s\n", text.c_str());
    }
}

}  // namespace updatedeck
