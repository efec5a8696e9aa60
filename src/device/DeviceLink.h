#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "CComComm.h"
#include "DeviceTimings.h"
#include "DeviceUi.h"

namespace updatedeck {

// An answer of this many bytes or more is not a valid answer to any request.
inline constexpr std::size_t kAnswerLimit = 4500;

// One request and what came of it.
struct ExchangeResult {
    bool sent = false;                 // the whole frame was written
    bool reopenFailed = false;         // the write failed and the port could not be opened again
    std::vector<std::uint8_t> answer;  // empty when no answer arrived
    bool Answered() const { return !answer.empty(); }
};

// The request/answer rule every device step follows, on one window's link: advance the
// sequence byte, send; on a failed write reopen the port and go on without that request; wait
// for the answer; advance the sequence byte again after an answer.
class DeviceLink {
  public:
    // The main window's link reopens with OpenDeviceLink and shows the port message when that
    // fails; the login window's link (no `ui`) reopens quietly.
    DeviceLink(CComComm& comm, Clock& clock, const DeviceUi* ui, DeviceTimings timings = {});

    // Opens the scanner's port (PortName) at 115200 baud. False without a message when no
    // port is known; false after the port message when it cannot be opened.
    bool OpenDeviceLink();

    // Where this link's scanner is (a path such as /dev/ttyACM0), empty when none is known. The
    // presence checks set it before they open the port; safe to use from any thread, since a
    // window's worker sets it while the window's thread may read it.
    std::string PortName() const;
    void SetPortName(std::string name);

    ExchangeResult Exchange(const std::vector<std::uint8_t>& payload, Milliseconds timeout);
    // Sends without waiting for an answer (restart, mode switch). True when fully written.
    bool SendOnly(const std::vector<std::uint8_t>& payload);
    // Waits for an answer to a request sent with SendOnly; empty when none arrived.
    std::vector<std::uint8_t> WaitAnswer(Milliseconds timeout);
    void Pause(Milliseconds duration) { clock_.Sleep(duration); }

    CComComm& Comm() { return comm_; }
    const DeviceTimings& Timings() const { return timings_; }
    const DeviceUi* Ui() const { return ui_; }
    // How often this link has shown the port message: a step that failed because the port
    // went away leaves it at that one message.
    int PortMessagesShown() const { return portMessages_; }

  private:
    bool Reopen();

    CComComm& comm_;
    Clock& clock_;
    const DeviceUi* ui_;
    DeviceTimings timings_;
    // Set when the port was lost and could not be opened again: the requests that follow end
    // at once instead of each waiting out its time-out on a port that is gone.
    bool lost_ = false;
    int portMessages_ = 0;
    mutable std::mutex portNameMutex_;
    std::string portName_;
};

}  // namespace updatedeck
