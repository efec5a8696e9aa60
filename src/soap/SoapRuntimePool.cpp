#include "SoapRuntimePool.h"

#include <stdsoap2.h>

#include <algorithm>

namespace updatedeck {

SoapRuntimePool::~SoapRuntimePool() {
    for (PooledRuntime& kept : idle_) {
        soap_free(kept.runtime);  // closes its connection too
    }
}

std::string SoapRuntimePool::Origin(const std::string& endpoint) {
    const std::size_t scheme = endpoint.find("://");
    if (scheme == std::string::npos) {
        return {};
    }
    return endpoint.substr(0, endpoint.find('/', scheme + 3));
}

PooledRuntime SoapRuntimePool::Take(const std::string& endpoint) {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            const std::string origin = Origin(endpoint);
            auto found = std::find_if(idle_.rbegin(), idle_.rend(), [&](const PooledRuntime& kept) {
                return !origin.empty() && kept.origin == origin;
            });
            if (found == idle_.rend()) {
                found = idle_.rbegin();
            }
            PooledRuntime taken = std::move(*found);
            idle_.erase(std::next(found).base());
            return taken;
        }
    }
    PooledRuntime fresh;
    fresh.runtime = soap_new1(SOAP_C_UTFSTRING | SOAP_IO_KEEPALIVE);
    return fresh;
}

void SoapRuntimePool::Give(PooledRuntime runtime) {
    if (!soap_valid_socket(runtime.runtime->socket)) {
        runtime.origin.clear();
    }
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(runtime));
}

}  // namespace updatedeck
