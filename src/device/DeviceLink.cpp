/*
 * Carries requests to the scanner and brings back its answers. Exchange sends through SendOnly,
 * reopens the port after a failed write, then collects the reply through WaitAnswer. A failed
 * reopen sets lost_, and later exchanges return at once until the port is found open again.
 */
#include "DeviceLink.h"

#include "Frame.h"

namespace updatedeck {
namespace {

constexpr int kDeviceBaud = 115200;

}  // namespace

DeviceLink::DeviceLink(CComComm& comm, Clock& clock, const DeviceUi* ui, DeviceTimings timings)
    : comm_(comm), clock_(clock), ui_(ui), timings_(timings) {}

std::string DeviceLink::PortName() const {
    std::lock_guard lock(portNameMutex_);
    return portName_;
}

void DeviceLink::SetPortName(std::string name) {
    std::lock_guard lock(portNameMutex_);
    portName_ = std::move(name);
}

bool DeviceLink::OpenDeviceLink() {
    // Works on a copy, so the name's mutex is not held while the port is opened.
    const std::string name = PortName();
    if (name.empty()) {
        return false;
    }
    if (!comm_.OpenDevice(name, kDeviceBaud)) {
        if (ui_) {
            ui_->ShowPortMessage();
            ++portMessages_;
        }
        return false;
    }
    lost_ = false;
    return true;
}

bool DeviceLink::Reopen() {
    comm_.ClosePort();
    if (ui_) {
        return OpenDeviceLink();
    }
    const std::string name = PortName();
    return !name.empty() && comm_.OpenDevice(name, kDeviceBaud);
}

bool DeviceLink::SendOnly(const std::vector<std::uint8_t>& payload) {
    // Advanced before the write, so a failed send uses up a value too: from 7, sending makes it 8
    // and an answer 9.
    comm_.AdvanceSequence();
    const int written = comm_.SendFrame(payload);
    // A payload over 4500 bytes gives -2, which also counts as unsent and makes Exchange reopen
    // the port.
    return written == static_cast<int>(payload.size() + frame::kOverhead);
}

std::vector<std::uint8_t> DeviceLink::WaitAnswer(Milliseconds timeout) {
    std::vector<std::uint8_t> answer;
    if (comm_.ReceiveFrame(answer, timeout) > 0) {
        comm_.AdvanceSequence();
    } else {
        answer.clear();
    }
    return answer;
}

ExchangeResult DeviceLink::Exchange(const std::vector<std::uint8_t>& payload,
                                    Milliseconds timeout) {
    ExchangeResult result;
    if (lost_ && comm_.IsOpen()) {
        lost_ = false;  // opened again by its owner meanwhile
    }
    if (lost_) {
        result.reopenFailed = true;
        return result;
    }
    result.sent = SendOnly(payload);
    if (!result.sent && !Reopen()) {
        lost_ = true;
        result.reopenFailed = true;
        return result;
    }
    // Also reached after a failed write and a good reopen, so sent can be false beside a filled
    // answer.
    result.answer = WaitAnswer(timeout);
    return result;
}

}  // namespace updatedeck
