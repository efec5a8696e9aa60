/*
 * Carries framed payloads over a SerialPort. OpenDevice must succeed first; SendFrame then wraps a
 * payload with the current sequence byte, and ReceiveFrame feeds raw bytes to the decoder until a
 * frame completes, the line falls silent, the time-out passes or the port breaks. Sending leaves
 * the sequence byte alone, so advancing it is up to the caller.
 */
#include "CComComm.h"

#include <algorithm>

#include "DeviceTrace.h"
#include "Frame.h"

namespace updatedeck {
namespace {

// Per-byte write time-out of the link: 230400 / (baud + 1) ms, at least 1 ms.
Milliseconds WritePerByte(int baud) {
    // Integer division: 9600 baud gives 23 ms and 115200 gives 1, while 230400 gives 0, which max
    // raises to 1.
    return Milliseconds(std::max(1, 230400 / (baud + 1)));
}

}  // namespace

CComComm::CComComm(SerialPort& port, Clock& clock, ResetRunner resetScript)
    : CComComm(port, clock, std::move(resetScript), Options{}) {}

CComComm::CComComm(SerialPort& port, Clock& clock, ResetRunner resetScript, Options options)
    : port_(port), clock_(clock), resetScript_(std::move(resetScript)), options_(options) {}

bool CComComm::OpenDevice(const std::string& name, int baud) {
    const LineSettings settings{baud, 8, Parity::None, StopBits::OneAndHalf};
    for (int attempt = 0; attempt < options_.openAttempts; ++attempt) {
        lastOpen_ = port_.OpenPort(name);
        if (lastOpen_ && port_.ApplyLineSettings(settings)) {
            port_.SetWriteTimeoutPerByte(WritePerByte(baud));
            port_.DiscardInput();
            return true;
        }
        // The port opened but refused the settings; without this the stored result would still
        // read as a success.
        if (lastOpen_) {
            lastOpen_ = {PortError::Failed, name + ": line settings refused"};
        }
        // Runs after the last failed attempt too, so at the default options three failures cost
        // three resets and 6 seconds of waiting.
        ResetPort();
    }
    return false;
}

void CComComm::ResetPort() {
    port_.ClosePort();
    if (resetScript_) {
        resetScript_();
    }
    clock_.Sleep(options_.resetWait);
}

int CComComm::SendFrame(const std::uint8_t* payload, std::size_t length) {
    if (length > frame::kMaxSendPayload) {
        return -2;
    }
    const std::vector<std::uint8_t> bytes = BuildFrame(sequence_, payload, length);
    DeviceTrace::Sent(bytes.data(), bytes.size());
    return static_cast<int>(port_.WriteBytes(bytes.data(), bytes.size()));
}

CComComm::Step CComComm::TakeAvailableBytes(std::size_t& rawBytes, Clock::TimePoint& lastByte) {
    std::uint8_t byte = 0;
    while (port_.ReadByte(byte) == 1) {
        ++rawBytes;
        lastByte = clock_.Now();
        if (decoder_.Feed(byte)) {
            return Step::Complete;
        }
        // Checked after Feed, so a frame that completes exactly on the last permitted byte is
        // still taken.
        if (rawBytes >= options_.maxRawBytes) {
            return Step::Stop;
        }
    }
    return Step::Continue;
}

std::size_t CComComm::ReceiveFrame(std::vector<std::uint8_t>& output, Milliseconds timeout) {
    const Clock::TimePoint start = clock_.Now();
    Clock::TimePoint lastByte{};
    std::size_t rawBytes = 0;
    for (;;) {
        const Step step = TakeAvailableBytes(rawBytes, lastByte);
        if (step == Step::Complete) {
            lastPayload_ = decoder_.Payload();
            // High byte first: a payload starting 0x61 0x03 gives 0x6103.
            replyCode_ = lastPayload_.size() >= 2
                             ? static_cast<std::uint16_t>((lastPayload_[0] << 8) | lastPayload_[1])
                             : 0;
            output = lastPayload_;
            DeviceTrace::Received(output.data(), output.size());
            return output.size();
        }
        if (step == Step::Stop) {
            return 0;
        }
        // Wait for the next byte, but not past the time-out nor past the silence that ends a
        // reception once something has arrived.
        const Clock::TimePoint now = clock_.Now();
        Clock::TimePoint until = start + timeout;
        if (rawBytes > 0) {
            // With a 1000 ms time-out and 100 ms of silence, a last byte at 300 ms ends the wait
            // at 400, and one at 950 ms at 1000.
            until = std::min(until, lastByte + options_.silence);
        }
        if (now >= until) {
            return 0;
        }
        // Rounded up, because a remainder under one millisecond would otherwise become a zero wait
        // and make this loop spin.
        const auto wait = std::chrono::ceil<Milliseconds>(until - now);
        if (port_.WaitForInput(wait) == PortWait::Broken) {
            return 0;
        }
    }
}

}  // namespace updatedeck
