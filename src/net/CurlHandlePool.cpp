#include "CurlHandlePool.h"

namespace updatedeck {

CurlHandlePool::~CurlHandlePool() {
    for (CURL* handle : idle_) {
        curl_easy_cleanup(handle);
    }
}

CURL* CurlHandlePool::Take() {
    CURL* handle = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            handle = idle_.back();
            idle_.pop_back();
        }
    }
    if (handle == nullptr) {
        return curl_easy_init();
    }
    // Options go back to their defaults; the connections and the TLS session cache stay.
    curl_easy_reset(handle);
    return handle;
}

void CurlHandlePool::Give(CURL* handle) {
    std::lock_guard lock(mutex_);
    idle_.push_back(handle);
}

}  // namespace updatedeck
