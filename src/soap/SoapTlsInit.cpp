/*
 * Runs soap_ssl_init through call_once, which makes concurrent callers wait until it has finished.
 */
#include "SoapTlsInit.h"

#include <stdsoap2.h>

#include <mutex>

namespace updatedeck {

void EnsureSoapTlsInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { soap_ssl_init(); });
}

}  // namespace updatedeck
