#pragma once

#include <string>

namespace updatedeck {

enum class FormOutcome {
    Ok,              // status 200 and the reply read
    BadUrl,          // the URL cannot be split; nothing was sent
    NoConnection,    // no connection to the host could be set up (unknown host name)
    TransportError,  // connecting, sending or reading failed; see errorText
    HttpStatus,      // a status other than 200; see status
};

struct FormReply {
    FormOutcome outcome = FormOutcome::TransportError;
    long status = 0;        // when one was received
    std::string text;       // the reply in the narrow encoding, for Ok text replies
    std::string errorText;  // the network layer's description, for TransportError and a
                            // NoConnection of a name that did not resolve
};

const char* FormOutcomeName(FormOutcome outcome);

}  // namespace updatedeck
