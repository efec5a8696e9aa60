#pragma once

#include "Clock.h"

namespace updatedeck {

// How long each device step waits for its answer and pauses between repetitions. The defaults
// are what the scanner's firmware is built for; tests shorten them.
struct DeviceTimings {
    Milliseconds query{15000};  // identity, versions, mode, switch, capacity, state, list
    Milliseconds handshake{10000};
    Milliseconds start{5000};        // start record, fresh
    int startPerThousandBytes = 60;  // added per 1000 bytes already on the device, resuming
    Milliseconds fileHeader{12000};
    Milliseconds chunk{15000};
    Milliseconds digest{15000};
    Milliseconds end{20000};
    Milliseconds endRetry{15000};
    Milliseconds retryPause{500};  // between repetitions of a refused request
    Milliseconds busyPause{1000};  // after a busy answer, after the mode switch, before the end
    // Requests repeated "until the device answers" give up after this many unanswered sends,
    // so that a scanner that never answers ends the run instead of hanging it.
    int unansweredLimit = 5;

    // Every answer time-out set to `answer` and every pause to `pause`; for tests.
    static DeviceTimings Uniform(Milliseconds answer, Milliseconds pause) {
        DeviceTimings t;
        t.query = t.handshake = t.start = t.fileHeader = t.chunk = t.digest = t.end = t.endRetry =
            answer;
        t.startPerThousandBytes = 0;
        t.retryPause = t.busyPause = pause;
        return t;
    }
};

}  // namespace updatedeck
