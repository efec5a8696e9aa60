#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace updatedeck::scanner {

// An answer payload as the device lays it out: numbers high byte first, and text fields of a
// two-byte length (the text and its terminator), the text and a zero byte.
class AnswerBuilder {
  public:
    AnswerBuilder(std::uint8_t kind, std::uint8_t operation) : bytes_{kind, operation} {}
    AnswerBuilder& Byte(std::uint8_t value);
    AnswerBuilder& Number16(std::uint16_t value);
    AnswerBuilder& Number32(std::uint32_t value);
    AnswerBuilder& Raw(std::string_view bytes);
    AnswerBuilder& Text(std::string_view text);
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace updatedeck::scanner
