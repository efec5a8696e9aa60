#pragma once

#include <string>

#include "NetProbe.h"

namespace updatedeck {

// Time limits of the system check: short, so that a host that does not answer costs seconds,
// not the minutes a download may wait.
struct ProbeLimits {
    long connectMs = 5000;
    long totalMs = 10000;
};

// NetProbe on libcurl, with the same proxy variables and trusted certificates (system store
// plus the CA file) as the program's HTTP client.
class CurlNetProbe : public NetProbe {
  public:
    explicit CurlNetProbe(std::string caFile, ProbeLimits limits = {})
        : caFile_(std::move(caFile)), limits_(limits) {}
    ProbeReply Request(const FormRequest& request) override;
    ProbeReply Connect(const std::string& url) override;

  private:
    std::string caFile_;
    ProbeLimits limits_;
};

}  // namespace updatedeck
