/*
 * Plays the scanner in memory: the port's write hook feeds each written byte to the frame decoder,
 * and every completed request goes to the core, whose reply decides whether the port is pulled,
 * re-attached or given an answer. A request is recorded before it is handled, so those left
 * without an answer are listed too. The hook refers to this object, so the destructor detaches it,
 * and the port must outlive the scanner.
 */
#include "InMemoryScanner.h"

namespace updatedeck::testing {

InMemoryScanner::InMemoryScanner(FakePort& port, const scanner::ScannerConfig& config)
    : port_(port), core_(config) {
    port_.onWrite = [this](const Bytes& written) { Take(written); };
}

InMemoryScanner::~InMemoryScanner() {
    port_.onWrite = nullptr;
}

std::vector<Bytes> InMemoryScanner::RequestsOf(std::uint8_t kind, std::uint8_t operation) const {
    std::vector<Bytes> found;
    for (const Bytes& request : requests_) {
        if (request.size() >= 2 && request[0] == kind && request[1] == operation) {
            found.push_back(request);
        }
    }
    return found;
}

void InMemoryScanner::Take(const Bytes& written) {
    for (std::uint8_t byte : written) {
        if (!frames_.Take(byte)) {
            continue;
        }
        requests_.push_back(frames_.Payload());
        const scanner::ScannerReply reply = core_.Handle(frames_.Payload());
        if (reply.hangUp) {
            port_.Unplug();
            // Bytes written after this request are dropped, as the connection they belonged to is
            // gone.
            return;
        }
        if (reply.reattach) {
            port_.Unplug();  // the old port breaks; the device is back at once
            port_.Plug();
            return;
        }
        if (reply.answer) {
            port_.Deliver(scanner::AnswerFrame(frames_.Sequence(), *reply.answer), Milliseconds(1));
        }
    }
}

}  // namespace updatedeck::testing
