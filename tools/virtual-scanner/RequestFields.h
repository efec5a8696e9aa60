#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace updatedeck::scanner {

// Reads the fields of a request payload from a given offset. Every read fails, leaving the
// value as it was, when the payload ends before the field does.
class RequestFields {
  public:
    RequestFields(const std::vector<std::uint8_t>& payload, std::size_t offset)
        : payload_(payload), at_(offset) {}
    bool Byte(std::uint8_t& value);
    bool Number16(std::uint16_t& value);
    bool Number32(std::uint32_t& value);
    bool Raw(std::size_t count, std::string& value);
    // A two-byte length and that many bytes, of which the text is what precedes the first
    // zero byte.
    bool Text(std::string& value);
    std::size_t Left() const { return at_ < payload_.size() ? payload_.size() - at_ : 0; }

  private:
    const std::vector<std::uint8_t>& payload_;
    std::size_t at_;
};

}  // namespace updatedeck::scanner
