#pragma once

namespace updatedeck {

// Initialises the TLS library for the SOAP runtime once per process, however many threads make
// their first call at the same time.
void EnsureSoapTlsInitialised();

}  // namespace updatedeck
