#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace updatedeck {

// Finds frames in a byte stream, one byte at a time. State survives between calls, so a frame
// that arrives in two receptions is still put together.
class FrameDecoder {
  public:
    // `expectedThird` is the direction byte of frames to accept: F8 for answers of the device,
    // F0 for requests (the virtual scanner's side). Frames with a length field outside
    // 0 < L <= maxLength are dropped.
    explicit FrameDecoder(std::uint8_t expectedThird = 0xF8, std::size_t maxLength = 4109);

    // True when `byte` completed a frame; its payload and sequence byte are then available.
    bool Feed(std::uint8_t byte);
    void Reset();

    const std::vector<std::uint8_t>& Payload() const { return payload_; }
    std::uint8_t Sequence() const { return sequence_; }
    bool InFrame() const { return state_ != State::Start1; }

  private:
    enum class State { Start1, Start2, Third, Fourth, LengthHigh, LengthLow, Body };

    bool FeedBody(std::uint8_t byte);
    void Restart();

    std::uint8_t expectedThird_;
    std::size_t maxLength_;
    State state_ = State::Start1;
    std::uint8_t check_ = 0;
    std::size_t length_ = 0;    // L of the frame being read
    std::size_t bodyRead_ = 0;  // bytes after the length field taken so far
    std::uint8_t sequence_ = 0;
    std::vector<std::uint8_t> building_;
    std::vector<std::uint8_t> payload_;
};

}  // namespace updatedeck
