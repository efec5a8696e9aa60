#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updatedeck {

// Builds request payloads: big-endian numbers and text fields (2-byte length counting the text
// and its terminator, the text, a zero byte).
class PayloadWriter {
  public:
    PayloadWriter(std::uint8_t kind, std::uint8_t operation) : bytes_{kind, operation} {}
    PayloadWriter& Byte(std::uint8_t value);
    PayloadWriter& U16(std::uint16_t value);
    PayloadWriter& U32(std::uint32_t value);
    PayloadWriter& Bytes(const void* data, std::size_t count);
    PayloadWriter& Bytes(std::string_view text) { return Bytes(text.data(), text.size()); }
    // `narrow` is already in the device's encoding.
    PayloadWriter& TextField(std::string_view narrow);
    const std::vector<std::uint8_t>& Get() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Reads answer payloads without ever reading past their end: a short answer makes the reader
// fail instead.
class PayloadReader {
  public:
    PayloadReader(const std::vector<std::uint8_t>& bytes, std::size_t offset)
        : bytes_(bytes), offset_(offset) {}
    bool U16(std::uint16_t& value);
    bool U32(std::uint32_t& value);
    bool Byte(std::uint8_t& value);
    // `count` bytes as they are.
    bool Bytes(std::size_t count, std::string& value);
    bool Skip(std::size_t count);
    std::size_t Left() const { return offset_ < bytes_.size() ? bytes_.size() - offset_ : 0; }
    std::size_t Offset() const { return offset_; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t offset_;
};

// The bytes before the first zero byte.
std::string UpToTerminator(std::string_view bytes);
// Whether a payload starts with the two bytes (and, when given, a status byte).
bool StartsWith(const std::vector<std::uint8_t>& payload, std::uint8_t kind,
                std::uint8_t operation);
bool IsSuccess(const std::vector<std::uint8_t>& payload, std::uint8_t kind, std::uint8_t operation);

}  // namespace updatedeck
