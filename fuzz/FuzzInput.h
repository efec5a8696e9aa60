#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace updatedeck::fuzz {

// Cuts one fuzz input into the pieces a target needs: a leading choice byte and records of a
// two-byte big-endian length followed by that many bytes. A short input yields short or empty
// pieces, never an error, so every byte string is a valid input.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return offset_ >= bytes_.size(); }

    std::uint8_t Choice() { return Empty() ? 0 : static_cast<std::uint8_t>(bytes_[offset_++]); }

    std::string_view Record() {
        if (bytes_.size() - offset_ < 2) {
            offset_ = bytes_.size();
            return {};
        }
        const std::size_t length =
            (static_cast<std::size_t>(static_cast<std::uint8_t>(bytes_[offset_])) << 8) |
            static_cast<std::uint8_t>(bytes_[offset_ + 1]);
        offset_ += 2;
        const std::size_t taken = std::min(length, bytes_.size() - offset_);
        const std::string_view record = bytes_.substr(offset_, taken);
        offset_ += taken;
        return record;
    }

    std::string_view Rest() {
        const std::string_view rest = bytes_.substr(std::min(offset_, bytes_.size()));
        offset_ = bytes_.size();
        return rest;
    }

  private:
    std::string_view bytes_;
    std::size_t offset_ = 0;
};

}  // namespace updatedeck::fuzz
