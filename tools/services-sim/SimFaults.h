#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace updatedeck::sim {

// How a service misbehaves on request. Several kinds may be combined; the delay comes first.
struct Fault {
    int delayMs = 0;
    int status = 0;                 // answer with this HTTP status instead of the normal answer
    bool notJson = false;           // answer 200 with a body that is not JSON
    bool drop = false;              // promise a body, send a piece of it and close the connection
    std::optional<long long> code;  // the answer's "code" member instead of the normal one
    // Faults of the download service.
    bool shortBody = false;  // promise the whole package, send part of it, close cleanly
    bool damaged = false;    // send the package with a byte changed half-way
    int slowMs = 0;          // pause this long after every 64 KiB of the body
    int times = 0;           // the fault holds for this many requests, then clears; 0: for all
    // With `drop`, the download service cuts its body after this many bytes; -1: half-way.
    long long dropAfter = -1;
};

// The faults of each service by name ("geo", "config", "login", "register"; services mounted
// later add their names to KnownFaultServices). Safe to change while the servers run.
class FaultSwitches {
  public:
    void Set(const std::string& service, const Fault& fault);
    Fault For(const std::string& service) const;
    // The fault for one request: counts it against the fault's `times`.
    Fault Take(const std::string& service);
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
};

const std::vector<std::string>& KnownFaultServices();

// Parses "SERVICE:KIND[=VALUE][,KIND[=VALUE]...]" with the kinds delay=MS, status=CODE, notjson,
// drop[=BYTES], code=N, short, damaged, slow=MS and times=N. Gives false with a reason for anything
// else.
bool ParseFaultSwitch(const std::string& text, std::string& service, Fault& fault,
                      std::string& error);

// Waits the delay, then settles the response for a status, not-JSON or drop fault. True when the
// response is settled and the handler must not answer normally.
bool ApplyFault(const Fault& fault, httplib::Response& response);

}  // namespace updatedeck::sim
