/*
 * Counts the bytes of one reply against a speed window, a deadline and a head limit. Start must
 * run before each attempt, since it sets both time points and clears the counts.
 */
#include "SoapReplyBounds.h"

#include <algorithm>

namespace updatedeck {

void SoapReplyBounds::Start(Clock::time_point now) {
    deadline_ = now + total_;
    windowEnd_ = now + window_;
    windowBytes_ = 0;
    headOpen_ = true;
    headBytes_ = 0;
    headTail_.clear();
}

bool SoapReplyBounds::Count(std::string_view bytes) {
    windowBytes_ += static_cast<long long>(bytes.size());
    if (!headOpen_) {
        return true;
    }
    const std::string seen = headTail_ + std::string(bytes.substr(0, kMaxHeadBytes + 1));
    if (seen.find("\r\n\r\n") != std::string::npos) {
        headOpen_ = false;
        return true;
    }
    headBytes_ += bytes.size();
    // Three bytes are enough, since a split end leaves at most "\r\n\r" behind.
    headTail_ = seen.substr(seen.size() - std::min<std::size_t>(3, seen.size()));
    return headBytes_ <= kMaxHeadBytes;
}

bool SoapReplyBounds::OnTime(Clock::time_point now) {
    if (now >= deadline_) {
        return false;
    }
    if (now < windowEnd_) {
        return true;
    }
    // At 1024 bytes per second over 60 seconds, a window needs 61440 bytes.
    if (windowBytes_ < bytesPerSecond_ * window_.count()) {
        return false;
    }
    windowBytes_ = 0;
    windowEnd_ = now + window_;
    return true;
}

SoapReplyBounds::Clock::time_point SoapReplyBounds::NextCheck() const {
    return std::min(deadline_, windowEnd_);
}

}  // namespace updatedeck
