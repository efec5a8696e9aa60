#pragma once

#include <curl/curl.h>

#include <mutex>
#include <string>
#include <vector>

namespace updatedeck {

// Easy handles kept between requests. A handle keeps its connections open after a transfer, so
// the next request to the same origin goes out on the connection the last one used instead of
// paying for a new TCP and TLS handshake; the handle that last went to a request's origin is
// the one it gets. One pool serves the whole process, so the sign-in, the account API and the
// catalogue's calls to one host reuse each other's connections. A request takes a handle, uses
// it on its own thread and gives it back; the pool holds no more handles than requests ran at
// once, and closes the longest idle beyond a few dozen.
class CurlHandlePool {
  public:
    CurlHandlePool() = default;
    ~CurlHandlePool();
    CurlHandlePool(const CurlHandlePool&) = delete;
    CurlHandlePool& operator=(const CurlHandlePool&) = delete;

    static CurlHandlePool& Process();
    // Closes the idle handles and their connections: before curl_global_cleanup, after which
    // no handle may be cleaned up.
    void CloseIdle();

    // A handle with every option at its default that was only ever used with `identity`
    // (CurlSetup::Identity), preferably the one that last went to the origin of `url`;
    // nullptr when libcurl cannot make one.
    CURL* Take(const std::string& url, const std::string& identity);
    // `url` is where its last transfer went.
    void Give(CURL* handle, const std::string& url, const std::string& identity);
    // How many idle handles last went to the origin of `url` with `identity`.
    int Holding(const std::string& url, const std::string& identity);

    // Scheme, host and port of a URL; empty when it has none.
    static std::string Origin(const std::string& url);

  private:
    struct Idle {
        CURL* handle;
        std::string origin;
        std::string identity;
    };
    std::mutex mutex_;
    std::vector<Idle> idle_;
};

// A handle of a pool for the lifetime of one request to `url`.
class CurlHandleLease {
  public:
    CurlHandleLease(CurlHandlePool& pool, const std::string& url, const std::string& identity)
        : pool_(pool), url_(url), identity_(identity), handle_(pool.Take(url, identity)) {}
    ~CurlHandleLease() {
        if (handle_ != nullptr) {
            pool_.Give(handle_, url_, identity_);
        }
    }
    CurlHandleLease(const CurlHandleLease&) = delete;
    CurlHandleLease& operator=(const CurlHandleLease&) = delete;

    CURL* get() const { return handle_; }

  private:
    CurlHandlePool& pool_;
    std::string url_;
    std::string identity_;
    CURL* handle_;
};

}  // namespace updatedeck
