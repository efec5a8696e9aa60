#include "AnswerBuilder.h"

namespace updatedeck::scanner {

AnswerBuilder& AnswerBuilder::Byte(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

AnswerBuilder& AnswerBuilder::Number16(std::uint16_t value) {
    return Byte(static_cast<std::uint8_t>(value >> 8)).Byte(static_cast<std::uint8_t>(value));
}

AnswerBuilder& AnswerBuilder::Number32(std::uint32_t value) {
    return Number16(static_cast<std::uint16_t>(value >> 16))
        .Number16(static_cast<std::uint16_t>(value));
}

AnswerBuilder& AnswerBuilder::Raw(std::string_view bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

AnswerBuilder& AnswerBuilder::Text(std::string_view text) {
    return Number16(static_cast<std::uint16_t>(text.size() + 1)).Raw(text).Byte(0);
}

}  // namespace updatedeck::scanner
