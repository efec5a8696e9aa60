#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "SerialPort.h"

namespace updatedeck {

// A serial port on termios: opened exclusively, raw, non-blocking, waited on with poll() so that
// an idle wait costs no processor time.
class CCom : public SerialPort {
  public:
    CCom() = default;
    ~CCom() override;
    CCom(const CCom&) = delete;
    CCom& operator=(const CCom&) = delete;

    PortOpenResult OpenPort(const std::string& name) override;
    void ClosePort() override;
    bool IsOpen() const override { return fd_ >= 0; }
    bool ApplyLineSettings(const LineSettings& settings) override;
    void SetWriteTimeoutPerByte(Milliseconds perByte) override { writePerByte_ = perByte; }

    int ReadByte(std::uint8_t& byte) override;
    PortWait WaitForInput(Milliseconds timeout) override;
    std::size_t WriteBytes(const std::uint8_t* data, std::size_t count) override;
    void DiscardInput() override;

    const std::string& PortName() const { return name_; }
    const LineSettings& AppliedSettings() const { return settings_; }

  private:
    bool FillBuffer();
    bool WaitWritable(Clock::TimePoint deadline);

    int fd_ = -1;
    bool hungUp_ = false;
    std::string name_;
    LineSettings settings_;
    Milliseconds writePerByte_{1};
    // Bytes taken from the driver in one read and handed out one at a time by ReadByte.
    std::array<std::uint8_t, 512> buffer_{};
    std::size_t bufferStart_ = 0;
    std::size_t bufferEnd_ = 0;
};

}  // namespace updatedeck
