#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace updatedeck::scanner {

// The device's end of the link, written apart from the updater's own framing so that the two
// check each other: a misreading of the frame layout on either side makes the exchanges fail
// instead of passing on both.
//
// Frame: 55 AA, two direction bytes (F0 F8 from the PC, F8 F0 from the device), L = payload
// length + 1 as two bytes high first, the sequence byte, the payload, and a check byte that
// is the XOR of every byte from the first direction byte to the last payload byte.
class RequestFrames {
  public:
    static constexpr std::size_t kLargestPayload = 4500;  // the most the PC ever sends

    // Takes one received byte; true when it completed a request, which Payload() and
    // Sequence() then hold until the next byte.
    bool Take(std::uint8_t byte);
    // Forgets a frame begun on a line that went away.
    void Reset() { step_ = Step::Marker1; }
    bool Midway() const { return step_ != Step::Marker1; }

    const std::vector<std::uint8_t>& Payload() const { return payload_; }
    std::uint8_t Sequence() const { return sequence_; }

  private:
    enum class Step {
        Marker1,
        Marker2,
        FromPc,
        ToDevice,
        SizeHigh,
        SizeLow,
        Sequence,
        Body,
        Check
    };

    void Restart(std::uint8_t byte);

    Step step_ = Step::Marker1;
    std::size_t size_ = 0;  // L as sent
    std::uint8_t xor_ = 0;
    std::uint8_t sequence_ = 0;
    std::vector<std::uint8_t> payload_;
};

// The frame that carries `payload` from the device, answering the request of `sequence`.
std::vector<std::uint8_t> AnswerFrame(std::uint8_t sequence,
                                      const std::vector<std::uint8_t>& payload);

}  // namespace updatedeck::scanner
