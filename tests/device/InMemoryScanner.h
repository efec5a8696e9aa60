#pragma once

#include <memory>

#include "FakePort.h"
#include "ScannerCore.h"
#include "ScannerFrames.h"

namespace updatedeck::testing {

// The virtual scanner's core behind a FakePort: every frame the updater writes is answered
// a millisecond of fake time later, and a hang-up pulls the fake cable.
class InMemoryScanner {
  public:
    InMemoryScanner(FakePort& port, const scanner::ScannerConfig& config);
    ~InMemoryScanner();

    scanner::ScannerCore& Core() { return core_; }
    // Request payloads in the order they arrived.
    const std::vector<Bytes>& Requests() const { return requests_; }
    // Request payloads of one kind (class and operation).
    std::vector<Bytes> RequestsOf(std::uint8_t kind, std::uint8_t operation) const;

  private:
    void Take(const Bytes& written);

    FakePort& port_;
    scanner::ScannerCore core_;
    scanner::RequestFrames frames_;
    std::vector<Bytes> requests_;
};

}  // namespace updatedeck::testing
