#pragma once

#include <memory>
#include <string>
#include <thread>

#include "PtyScanner.h"

namespace updatedeck::testing {

// The virtual scanner on a pseudo-terminal, served by a thread of its own for one test.
class ScannerRunner {
  public:
    explicit ScannerRunner(const scanner::ScannerConfig& config)
        : scanner_(std::make_unique<scanner::PtyScanner>(config)) {
        started_ = scanner_->Start(error_);
        if (started_) {
            thread_ = std::thread([this] { scanner_->Run(); });
        }
    }
    ~ScannerRunner() { Stop(); }

    bool Started() const { return started_; }
    const std::string& Error() const { return error_; }
    std::string PortPath() const { return scanner_->PortPath(); }
    // Ends the serving thread; the scanner's counters may be read afterwards.
    scanner::PtyScanner& Stop() {
        scanner_->Stop();
        if (thread_.joinable()) {
            thread_.join();
        }
        return *scanner_;
    }

  private:
    std::unique_ptr<scanner::PtyScanner> scanner_;
    std::thread thread_;
    bool started_ = false;
    std::string error_;
};

}  // namespace updatedeck::testing
