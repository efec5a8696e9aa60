#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace updatedeck {

// What a reply may cost besides its size (the runtime bounds that): it must keep moving faster
// than a low speed, end within a total time, and its HTTP head must end within the limit that
// libcurl also applies, so that a peer trickling bytes or sending endless header lines cannot
// hold a call for ever. Time is passed in, so the rules are checked without waiting.
class SoapReplyBounds {
  public:
    using Clock = std::chrono::steady_clock;

    // The head limit of libcurl, which the HTTP client of this program gets by default.
    static constexpr std::size_t kMaxHeadBytes = 300 * 1024;

    // Below `bytesPerSecond` over any `windowSeconds` is too slow; `totalSeconds` bounds the
    // whole reply.
    SoapReplyBounds(long bytesPerSecond, long windowSeconds, long totalSeconds)
        : bytesPerSecond_(bytesPerSecond), window_(windowSeconds), total_(totalSeconds) {}

    // At the start of each attempt.
    void Start(Clock::time_point now);
    // False when the head has gone past its limit.
    bool Count(std::string_view bytes);
    // False when the last window ended below the low speed or the total time is over; a window
    // that ended fast enough starts the next one.
    bool OnTime(Clock::time_point now);
    // When OnTime next has something to decide.
    Clock::time_point NextCheck() const;

  private:
    long bytesPerSecond_;
    std::chrono::seconds window_;
    std::chrono::seconds total_;
    Clock::time_point deadline_;
    Clock::time_point windowEnd_;
    long long windowBytes_ = 0;
    bool headOpen_ = true;
    std::size_t headBytes_ = 0;
    std::string headTail_;  // the last bytes of the head so far, for an end split across reads
};

}  // namespace updatedeck
