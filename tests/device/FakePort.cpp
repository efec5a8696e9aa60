/*
 * Simulates the serial line as a queue of bytes, each stamped with the fake time at which it
 * arrives. Reads take the front byte once its time has come, and waits move the clock to that
 * moment or to the deadline, so no real time passes. Pulling the cable breaks the open port until
 * a later open succeeds.
 */
#include "FakePort.h"

namespace updatedeck::testing {

void FakePort::Deliver(const Bytes& bytes, Milliseconds after) {
    const Clock::TimePoint when = clock_.Now() + after;
    for (std::uint8_t byte : bytes) {
        incoming_.emplace_back(when, byte);
    }
}

void FakePort::Unplug() {
    unplugged_ = true;
    broken_ = true;
    incoming_.clear();
}

PortOpenResult FakePort::OpenPort(const std::string& name) {
    ++opens;
    if (unplugged_) {
        open_ = false;
        return {PortError::NotFound, name + ": gone"};
    }
    open_ = true;
    broken_ = false;
    return {};
}

bool FakePort::ApplyLineSettings(const LineSettings& settings) {
    applied = settings;
    return open_;
}

int FakePort::ReadByte(std::uint8_t& byte) {
    if (!open_ || broken_ || incoming_.empty() || incoming_.front().first > clock_.Now()) {
        return 0;
    }
    byte = incoming_.front().second;
    incoming_.pop_front();
    return 1;
}

PortWait FakePort::WaitForInput(Milliseconds timeout) {
    if (!open_ || broken_) {
        return PortWait::Broken;
    }
    const Clock::TimePoint deadline = clock_.Now() + timeout;
    // A byte due exactly at the deadline still counts as ready. One that is overdue leaves the
    // clock where it is, since AdvanceTo() does not go back.
    if (!incoming_.empty() && incoming_.front().first <= deadline) {
        clock_.AdvanceTo(incoming_.front().first);
        return PortWait::Ready;
    }
    clock_.AdvanceTo(deadline);
    return PortWait::TimedOut;
}

void FakePort::DiscardInput() {
    while (!incoming_.empty() && incoming_.front().first <= clock_.Now()) {
        incoming_.pop_front();
    }
}

std::size_t FakePort::WriteBytes(const std::uint8_t* data, std::size_t count) {
    if (!open_ || broken_) {
        return 0;
    }
    // Old input is dropped before onWrite runs; dropped afterwards, an answer delivered without
    // delay would be lost with it.
    DiscardInput();
    Bytes bytes(data, data + count);
    writes.push_back(bytes);
    if (onWrite) {
        onWrite(bytes);
    }
    return count;
}

}  // namespace updatedeck::testing
