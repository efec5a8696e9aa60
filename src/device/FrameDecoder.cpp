/*
 * Recognises frames with a state machine that takes one byte per call, folding the checksum as it
 * goes. The payload grows in a buffer apart from the one callers read, and the two are swapped
 * only when the checksum matches. A wrong direction byte, length or checksum drops the frame
 * silently; the search goes on with the next byte, and bytes already taken are not looked at
 * again.
 */
#include "FrameDecoder.h"

#include "Frame.h"

namespace updatedeck {

FrameDecoder::FrameDecoder(std::uint8_t expectedThird, std::size_t maxLength)
    : expectedThird_(expectedThird), maxLength_(maxLength) {}

void FrameDecoder::Reset() {
    Restart();
    payload_.clear();
}

void FrameDecoder::Restart() {
    state_ = State::Start1;
    check_ = 0;
    length_ = 0;
    bodyRead_ = 0;
    building_.clear();
}

bool FrameDecoder::Feed(std::uint8_t byte) {
    switch (state_) {
        case State::Start1:
            if (byte == frame::kStart1) {
                state_ = State::Start2;
            }
            return false;
        case State::Start2:
            // A second 55 is not a restart candidate of its own: the search starts over.
            state_ = byte == frame::kStart2 ? State::Third : State::Start1;
            return false;
        case State::Third:
            if (byte != expectedThird_) {
                Restart();
                return false;
            }
            check_ = byte;
            state_ = State::Fourth;
            return false;
        case State::Fourth:
            check_ ^= byte;
            state_ = State::LengthHigh;
            return false;
        case State::LengthHigh:
            check_ ^= byte;
            length_ = static_cast<std::size_t>(byte) << 8;
            state_ = State::LengthLow;
            return false;
        case State::LengthLow:
            check_ ^= byte;
            length_ |= byte;
            // Refusing 0 also keeps length_ - 1 below from wrapping round; 1 is valid and means an
            // empty payload.
            if (length_ == 0 || length_ > maxLength_) {
                Restart();
                return false;
            }
            building_.clear();
            building_.reserve(length_ - 1);
            bodyRead_ = 0;
            state_ = State::Body;
            return false;
        case State::Body:
            return FeedBody(byte);
    }
    return false;
}

bool FrameDecoder::FeedBody(std::uint8_t byte) {
    // L + 1 bytes follow the length field: the sequence byte, L - 1 payload bytes, the checksum.
    if (bodyRead_ == length_) {
        // With L = 3, the sequence byte and two payload bytes bring bodyRead_ to 3, so the fourth
        // byte lands here.
        const bool complete = byte == check_;
        if (complete) {
            // Must come before Restart, which clears building_ but leaves payload_ readable.
            payload_.swap(building_);
        }
        Restart();
        return complete;
    }
    check_ ^= byte;
    if (bodyRead_ == 0) {
        sequence_ = byte;
    } else {
        building_.push_back(byte);
    }
    ++bodyRead_;
    return false;
}

}  // namespace updatedeck
