#pragma once

#include <string>

namespace updatedeck {

// Whether the key in the PEM file opens with the pass phrase. A certificate whose key does not
// open would fail every TLS handshake it is offered in, so callers that merely may present it
// leave it out instead.
bool ClientKeyOpens(const std::string& pemFile, const std::string& passPhrase);

}  // namespace updatedeck
