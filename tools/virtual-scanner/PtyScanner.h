#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "ScannerConfig.h"
#include "ScannerCore.h"
#include "ScannerFrames.h"

namespace updatedeck::scanner {

// The virtual scanner on a pseudo-terminal: announces the terminal's slave under the fake sysfs
// and dev roots, reads request frames from the master side, answers them through ScannerCore,
// and, when asked to, keeps to 115200 baud and misbehaves.
class PtyScanner {
  public:
    explicit PtyScanner(const ScannerConfig& config);
    ~PtyScanner();
    PtyScanner(const PtyScanner&) = delete;
    PtyScanner& operator=(const PtyScanner&) = delete;

    // Opens the pseudo-terminal and announces it. False with a reason when that fails.
    bool Start(std::string& error);
    // Serves requests until Stop() or, without re-plugging, until a hang-up.
    void Run();
    // Safe from any thread or a signal handler.
    void Stop();

    // <devRoot>/<ttyName>, the name the updater opens.
    std::string PortPath() const;
    const ScannerCore& Core() const { return core_; }
    ScannerCore& Core() { return core_; }
    bool HungUp() const { return hungUp_; }

  private:
    using TimePoint = std::chrono::steady_clock::time_point;

    bool OpenTerminal(std::string& error);
    bool Announce(std::string& error);
    void Withdraw();
    void CloseTerminal();
    bool ReadRequests();
    void HandleFrame(std::size_t frameBytes);
    void SendAnswer(const Bytes& answer, std::uint8_t sequence);
    void WriteAll(const Bytes& bytes);
    void HangUp();
    // Waits until `until` unless stopped first; false when stopped.
    bool SleepUntil(TimePoint until);
    std::chrono::nanoseconds WireTime(std::size_t bytes) const;

    ScannerConfig config_;
    ScannerCore core_;
    RequestFrames frames_;
    int master_ = -1;
    int slave_ = -1;  // kept open so the master never sees a hang-up between the updater's opens
    int wakePipe_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    bool hungUp_ = false;
    std::string slaveName_;
    TimePoint frameStart_{};
    TimePoint rxFree_{};
    TimePoint txFree_{};
};

}  // namespace updatedeck::scanner
