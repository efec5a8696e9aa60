#pragma once

#include <curl/curl.h>

#include <mutex>
#include <vector>

namespace updatedeck {

// Easy handles kept between requests. A handle keeps its connections (and their TLS sessions)
// open after a transfer, so the next request to the same host goes out on the connection the
// last one used instead of paying for a new TCP and TLS handshake. A request takes a handle,
// uses it on its own thread and gives it back; the pool holds no more handles than requests ran
// at once.
class CurlHandlePool {
  public:
    CurlHandlePool() = default;
    ~CurlHandlePool();
    CurlHandlePool(const CurlHandlePool&) = delete;
    CurlHandlePool& operator=(const CurlHandlePool&) = delete;

    // A handle with every option at its default; nullptr when libcurl cannot make one.
    CURL* Take();
    void Give(CURL* handle);

  private:
    std::mutex mutex_;
    std::vector<CURL*> idle_;
};

// A handle of the pool for the lifetime of one request.
class CurlHandleLease {
  public:
    explicit CurlHandleLease(CurlHandlePool& pool) : pool_(pool), handle_(pool.Take()) {}
    ~CurlHandleLease() {
        if (handle_ != nullptr) {
            pool_.Give(handle_);
        }
    }
    CurlHandleLease(const CurlHandleLease&) = delete;
    CurlHandleLease& operator=(const CurlHandleLease&) = delete;

    CURL* get() const { return handle_; }

  private:
    CurlHandlePool& pool_;
    CURL* handle_;
};

}  // namespace updatedeck
