#include "CurlShare.h"

#include <mutex>

namespace updatedeck {
namespace {

// One lock per kind of data, as libcurl asks: a lookup need not wait for a TLS session.
std::mutex& LockFor(curl_lock_data data) {
    static std::mutex locks[CURL_LOCK_DATA_LAST];
    return locks[data < CURL_LOCK_DATA_LAST ? data : CURL_LOCK_DATA_NONE];
}

void Lock(CURL*, curl_lock_data data, curl_lock_access, void*) {
    LockFor(data).lock();
}

void Unlock(CURL*, curl_lock_data data, void*) {
    LockFor(data).unlock();
}

CURLSH* MakeShare() {
    CURLSH* share = curl_share_init();
    if (share == nullptr) {
        return nullptr;
    }
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, Lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, Unlock);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    return share;
}

}  // namespace

// Never cleaned up: handles in static pools may still use it while the process ends.
CURLSH* ProcessCurlShare() {
    static CURLSH* const share = MakeShare();
    return share;
}

}  // namespace updatedeck
