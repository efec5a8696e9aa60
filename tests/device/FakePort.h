#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "FakeClock.h"
#include "device/SerialPort.h"

namespace updatedeck::testing {

using Bytes = std::vector<std::uint8_t>;

// A serial port in memory on a FakeClock. Bytes for the updater are scheduled at moments of the
// fake time; what the updater writes goes to `onWrite`.
class FakePort : public SerialPort {
  public:
    explicit FakePort(FakeClock& clock) : clock_(clock) {}

    // Schedules bytes to arrive `after` from now.
    void Deliver(const Bytes& bytes, Milliseconds after = Milliseconds(0));
    // The cable is pulled: the open port breaks and opens fail until Plug().
    void Unplug();
    void Plug() { unplugged_ = false; }

    std::function<void(const Bytes&)> onWrite;
    std::vector<Bytes> writes;
    int opens = 0;

    PortOpenResult OpenPort(const std::string& name) override;
    void ClosePort() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool ApplyLineSettings(const LineSettings& settings) override;
    void SetWriteTimeoutPerByte(Milliseconds) override {}
    int ReadByte(std::uint8_t& byte) override;
    PortWait WaitForInput(Milliseconds timeout) override;
    std::size_t WriteBytes(const std::uint8_t* data, std::size_t count) override;
    void DiscardInput() override;

    LineSettings applied;

  private:
    FakeClock& clock_;
    bool open_ = false;
    bool unplugged_ = false;
    bool broken_ = false;
    std::deque<std::pair<Clock::TimePoint, std::uint8_t>> incoming_;
};

}  // namespace updatedeck::testing
