#include "ScannerFrames.h"

namespace updatedeck::scanner {

bool RequestFrames::Take(std::uint8_t byte) {
    switch (step_) {
        case Step::Marker1:
            Restart(byte);
            return false;
        case Step::Marker2:
            step_ = byte == 0xAA ? Step::FromPc : Step::Marker1;
            if (step_ == Step::Marker1) {
                Restart(byte);
            }
            return false;
        case Step::FromPc:
            if (byte != 0xF0) {
                Restart(byte);
                return false;
            }
            xor_ = byte;
            step_ = Step::ToDevice;
            return false;
        case Step::ToDevice:
            xor_ ^= byte;
            step_ = Step::SizeHigh;
            return false;
        case Step::SizeHigh:
            xor_ ^= byte;
            size_ = std::size_t{byte} << 8;
            step_ = Step::SizeLow;
            return false;
        case Step::SizeLow:
            xor_ ^= byte;
            size_ |= byte;
            if (size_ == 0 || size_ > kLargestPayload + 1) {
                Restart(byte);
                return false;
            }
            step_ = Step::Sequence;
            return false;
        case Step::Sequence:
            xor_ ^= byte;
            sequence_ = byte;
            payload_.clear();
            step_ = size_ == 1 ? Step::Check : Step::Body;
            return false;
        case Step::Body:
            xor_ ^= byte;
            payload_.push_back(byte);
            if (payload_.size() == size_ - 1) {
                step_ = Step::Check;
            }
            return false;
        case Step::Check:
            step_ = Step::Marker1;
            return byte == xor_;
    }
    return false;
}

// A byte that breaks a frame may itself begin the next one.
void RequestFrames::Restart(std::uint8_t byte) {
    step_ = byte == 0x55 ? Step::Marker2 : Step::Marker1;
}

std::vector<std::uint8_t> AnswerFrame(std::uint8_t sequence,
                                      const std::vector<std::uint8_t>& payload) {
    const std::size_t size = payload.size() + 1;
    // Sized once: the frame's eight framing bytes around the payload, then filled in order.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(payload.size() + 8);
    for (const std::uint8_t head :
         {std::uint8_t{0x55}, std::uint8_t{0xAA}, std::uint8_t{0xF8}, std::uint8_t{0xF0},
          static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size), sequence}) {
        bytes.push_back(head);
    }
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    std::uint8_t check = 0;
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        check ^= bytes[at];
    }
    bytes.push_back(check);
    return bytes;
}

}  // namespace updatedeck::scanner
