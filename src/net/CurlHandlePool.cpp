/*
 * Lends libcurl handles out and takes them back. idle_ runs from the longest idle to the latest
 * returned, so Take searches from the back and Give evicts from the front. The mutex guards only
 * the list: a handle taken off it belongs to one caller, and handles are closed after the lock is
 * released.
 */
#include "CurlHandlePool.h"

#include <algorithm>
#include <cctype>

namespace updatedeck {
namespace {

constexpr std::size_t kMaxIdle = 32;

}  // namespace

CurlHandlePool::~CurlHandlePool() {
    CloseIdle();
}

void CurlHandlePool::CloseIdle() {
    std::vector<Idle> closing;
    {
        std::lock_guard lock(mutex_);
        closing.swap(idle_);
    }
    for (const Idle& kept : closing) {
        curl_easy_cleanup(kept.handle);
    }
}

CurlHandlePool& CurlHandlePool::Process() {
    static CurlHandlePool pool;
    return pool;
}

std::string CurlHandlePool::Origin(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return {};
    }
    // The search starts behind "://" so that its slashes do not end the origin. The port stays as
    // written: a URL with an explicit 443 and one without it count as different origins.
    std::string origin = url.substr(0, url.find_first_of("/?#", scheme + 3));
    for (char& c : origin) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return origin;
}

CURL* CurlHandlePool::Take(const std::string& url, const std::string& identity) {
    CURL* handle = nullptr;
    {
        std::lock_guard lock(mutex_);
        const std::string origin = Origin(url);
        auto found = std::find_if(idle_.rbegin(), idle_.rend(), [&](const Idle& kept) {
            return !origin.empty() && kept.origin == origin && kept.identity == identity;
        });
        // Second choice is the latest handle of the same identity from elsewhere; a different
        // identity is never accepted.
        if (found == idle_.rend()) {
            found = std::find_if(idle_.rbegin(), idle_.rend(),
                                 [&](const Idle& kept) { return kept.identity == identity; });
        }
        if (found != idle_.rend()) {
            handle = found->handle;
            // A reverse iterator's base() lies one element further on, so std::next comes first:
            // for index 1, base() is 2 and the corrected one is 1.
            idle_.erase(std::next(found).base());
        }
    }
    if (handle == nullptr) {
        return curl_easy_init();
    }
    // Options go back to their defaults; the connections stay.
    curl_easy_reset(handle);
    return handle;
}

void CurlHandlePool::Give(CURL* handle, const std::string& url, const std::string& identity) {
    CURL* closed = nullptr;
    {
        std::lock_guard lock(mutex_);
        idle_.push_back({handle, Origin(url), identity});
        // The 33rd handle pushes out the front one.
        if (idle_.size() > kMaxIdle) {
            closed = idle_.front().handle;
            idle_.erase(idle_.begin());
        }
    }
    if (closed != nullptr) {
        curl_easy_cleanup(closed);
    }
}

int CurlHandlePool::Holding(const std::string& url, const std::string& identity) {
    const std::string origin = Origin(url);
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(idle_.begin(), idle_.end(), [&](const Idle& kept) {
        return !origin.empty() && kept.origin == origin && kept.identity == identity;
    }));
}

}  // namespace updatedeck
