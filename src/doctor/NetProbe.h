#pragma once

#include <string>

#include "net/FormRequest.h"

namespace updatedeck {

enum class ProbeOutcome {
    Reached,             // the host answered (any HTTP status), or the connection was made
    NoConnection,        // the name was not found or the connection was refused or timed out
    CertificateRefused,  // TLS: the host's certificate was not accepted; `error` says why
    Failed,              // anything else after connecting (TLS broken off, the reply cut)
};

struct ProbeReply {
    ProbeOutcome outcome = ProbeOutcome::Failed;
    long status = 0;     // the HTTP status, for a request that got one
    std::string date;    // the reply's Date header, as sent; empty when none
    std::string body;    // the start of the reply's body, for requests
    long elapsedMs = 0;  // from the start until the reply, or the connection, was complete
    std::string error;   // the reason, for anything but Reached
};

// What the system check sends to the network. Nothing it does signs in: a request is one of
// the discovery requests, a connection is closed as soon as it stands (after the TLS
// handshake for https). Every call ends within a short time of its own.
class NetProbe {
  public:
    virtual ~NetProbe() = default;
    virtual ProbeReply Request(const FormRequest& request) = 0;
    // A TCP connection to the URL's host and port, and for https the verified TLS handshake.
    virtual ProbeReply Connect(const std::string& url) = 0;
};

}  // namespace updatedeck
