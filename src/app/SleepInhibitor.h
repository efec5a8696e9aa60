#pragma once

#include <string>

namespace updatedeck {

// Keeps the machine from sleeping while a run writes to a card or a scanner: a suspend half-way
// would leave a card half-written or a scanner half-upgraded.
class SleepInhibitor {
  public:
    virtual ~SleepInhibitor() = default;
    // Starts holding off sleep, giving `why` to whoever asks what holds it; holding already is
    // no failure.
    virtual void Hold(const std::string& why) = 0;
    virtual void Release() = 0;
};

// logind's inhibitor lock over the system bus: a descriptor held for as long as sleep is to
// wait. Where there is no logind (containers, CI, other init systems) it silently does nothing.
class LogindSleepInhibitor : public SleepInhibitor {
  public:
    ~LogindSleepInhibitor() override { Release(); }
    void Hold(const std::string& why) override;
    void Release() override;
    bool Holding() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Holds the inhibitor for one scope.
class SleepBlock {
  public:
    SleepBlock(SleepInhibitor& inhibitor, const std::string& why) : inhibitor_(inhibitor) {
        inhibitor_.Hold(why);
    }
    ~SleepBlock() { inhibitor_.Release(); }
    SleepBlock(const SleepBlock&) = delete;
    SleepBlock& operator=(const SleepBlock&) = delete;

  private:
    SleepInhibitor& inhibitor_;
};

}  // namespace updatedeck
