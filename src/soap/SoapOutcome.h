#pragma once

#include <optional>
#include <string>

namespace updatedeck {

// The fault record of a failed attempt: code and text as the failure report compares them.
struct SoapFaultRecord {
    std::optional<std::string> code;
    std::optional<std::string> text;
};

// A URL-table entry that names no http or https address: the call it was for sends nothing.
struct SoapUnusableEndpoint {
    std::string key;
    std::string value;
};

// How a call with retries ended. `status` and `fault` are those of the last attempt; a call
// that failed with status 0 had only replies without a result.
struct SoapCallOutcome {
    bool succeeded = false;
    int status = 0;
    std::optional<SoapFaultRecord> fault;
    int attempts = 0;
    std::optional<SoapUnusableEndpoint> unusableEndpoint;  // set: nothing was attempted
};

template <typename Result>
struct SoapResult {
    SoapCallOutcome outcome;
    Result value;
};

}  // namespace updatedeck
