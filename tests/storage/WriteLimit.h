#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace updatedeck::testing {

// While it lives, no file of the process can grow beyond `bytes` bytes: a write past that
// fails, as on a card pulled out or full half-way (also for root, whom permissions do not stop).
class WriteLimit {
  public:
    explicit WriteLimit(rlim_t bytes) {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit tiny = saved_;
        tiny.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~WriteLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

  private:
    rlimit saved_;
};

}  // namespace updatedeck::testing
