#pragma once

#include "SimAccounts.h"
#include "SimFaults.h"
#include "SimOptions.h"

#include <atomic>
#include <memory>

#include "SoapSimService.h"

namespace updatedeck::sim {

// What every handler of the simulator shares. Handlers run on the servers' threads: the
// options are read only, faults and accounts guard themselves.
struct SimState {
    SimOptions options;
    FaultSwitches faults;
    SimAccounts accounts;
    // The SOAP services; their catalogue comes from the data folder.
    std::unique_ptr<SoapSimService> soap;
    // Where the package download service answers ("http://host:port"); set once it listens.
    std::string downloadBase;
    // Requests the HTTPS servers have taken.
    std::atomic<int> httpsRequests{0};
};

// A JSON answer of a service.
void AnswerJson(httplib::Response& response, const std::string& json);
// The value of a form field of a multipart post, empty when absent.
std::string FormValue(const httplib::Request& request, const std::string& name);

}  // namespace updatedeck::sim
