#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Clock.h"
#include "FrameDecoder.h"
#include "SerialPort.h"

namespace updatedeck {

// The framed link to the scanner over a serial port: frames out, frames in, the sequence byte,
// and the reset script when the port cannot be opened.
class CComComm {
  public:
    struct Options {
        Milliseconds silence{100};     // a reception ends this long after the last byte
        Milliseconds resetWait{2000};  // given to the reset script before the next open
        int openAttempts = 3;
        std::size_t maxRawBytes = 4500;  // raw bytes taken in one reception
    };
    using ResetRunner = std::function<void()>;

    // `resetScript` starts the reset script (not waited for); empty means no script.
    CComComm(SerialPort& port, Clock& clock, ResetRunner resetScript);
    CComComm(SerialPort& port, Clock& clock, ResetRunner resetScript, Options options);

    bool OpenDevice(const std::string& name, int baud);
    void ResetPort();
    void ClosePort() { port_.ClosePort(); }
    bool IsOpen() const { return port_.IsOpen(); }
    // Why the last open failed (busy, no permission, missing), for the command line.
    const PortOpenResult& LastOpenResult() const { return lastOpen_; }

    // Gives payload length + 8 when the whole frame was written, 0 on a failed write, -2 when
    // the payload is longer than 4500 bytes.
    int SendFrame(const std::uint8_t* payload, std::size_t length);
    int SendFrame(const std::vector<std::uint8_t>& payload) {
        return SendFrame(payload.data(), payload.size());
    }
    // Gives the payload length of the frame received (also in LastPayload), or 0.
    std::size_t ReceiveFrame(std::vector<std::uint8_t>& output, Milliseconds timeout);

    std::uint8_t SequenceByte() const { return sequence_; }
    void SetSequenceByte(std::uint8_t value) { sequence_ = value; }
    void AdvanceSequence() { ++sequence_; }
    std::uint16_t ReplyCode() const { return replyCode_; }
    const std::vector<std::uint8_t>& LastPayload() const { return lastPayload_; }

  private:
    enum class Step { Continue, Complete, Stop };
    Step TakeAvailableBytes(std::size_t& rawBytes, Clock::TimePoint& lastByte);

    SerialPort& port_;
    Clock& clock_;
    ResetRunner resetScript_;
    Options options_;
    PortOpenResult lastOpen_;
    std::uint8_t sequence_ = 0;
    FrameDecoder decoder_;
    std::vector<std::uint8_t> lastPayload_;
    std::uint16_t replyCode_ = 0;
};

}  // namespace updatedeck
