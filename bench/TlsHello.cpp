/*
 * Tells a resumed TLS session from a new one by walking a client hello past its fixed headers and
 * three length-prefixed fields to the extensions, where a kept session shows. Reader's ok flag
 * stays false after one short read, so the loop can test it once per extension.
 */
#include "TlsHello.h"

#include <cstddef>
#include <cstdint>

namespace updatedeck::bench {
namespace {

constexpr std::uint8_t kHandshakeRecord = 0x16;
constexpr std::uint8_t kClientHello = 0x01;
constexpr std::size_t kRecordHeader = 5;
constexpr std::size_t kHandshakeHeader = 4;
constexpr std::size_t kVersionAndRandom = 2 + 32;
constexpr unsigned kSessionTicket = 0x0023;
constexpr unsigned kPreSharedKey = 0x0029;

// Reads big-endian numbers of the hello; a read past the end leaves `ok` false.
struct Reader {
    std::string_view bytes;
    std::size_t at = 0;
    bool ok = true;

    // A failed read gives 0 and does not move; Skip may run past the end, since the next read then
    // fails.
    unsigned Number(std::size_t width) {
        if (at + width > bytes.size()) {
            ok = false;
            return 0;
        }
        unsigned value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value = value << 8 | static_cast<std::uint8_t>(bytes[at++]);
        }
        return value;
    }
    void Skip(std::size_t count) { at += count; }
};

}  // namespace

HelloKind ReadClientHello(std::string_view bytes) {
    if (bytes.size() < kRecordHeader + kHandshakeHeader ||
        static_cast<std::uint8_t>(bytes[0]) != kHandshakeRecord ||
        static_cast<std::uint8_t>(bytes[kRecordHeader]) != kClientHello) {
        return HelloKind::NotHello;
    }
    // Starts at byte 5 + 4 + 34 = 43, the session id's length; a 32-byte id then puts the cipher
    // suites' length at 76.
    Reader hello{bytes, kRecordHeader + kHandshakeHeader + kVersionAndRandom};
    hello.Skip(hello.Number(1));  // session id
    hello.Skip(hello.Number(2));  // cipher suites
    hello.Skip(hello.Number(1));  // compression methods
    const std::size_t end = hello.Number(2) + hello.at;
    while (hello.ok && hello.at < end) {
        const unsigned type = hello.Number(2);
        const unsigned length = hello.Number(2);
        // An empty ticket extension only says that the client supports tickets, so it needs
        // content to count.
        if (type == kPreSharedKey || (type == kSessionTicket && length > 0)) {
            return hello.ok ? HelloKind::Resuming : HelloKind::Fresh;
        }
        hello.Skip(length);
    }
    return HelloKind::Fresh;
}

}  // namespace updatedeck::bench
