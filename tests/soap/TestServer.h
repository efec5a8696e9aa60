#pragma once

#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updatedeck::testing {

// An HTTP or HTTPS server on a free loopback port, running on its own thread.
class TestServer {
  public:
    TestServer();                                                         // plain HTTP
    TestServer(const std::string& certFile, const std::string& keyFile);  // HTTPS
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    httplib::Server& server() { return *server_; }
    // Starts serving; the handlers must be mounted before.
    void Start();
    int port() const { return port_; }
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;

  private:
    std::unique_ptr<httplib::Server> server_;
    bool tls_;
    int port_ = 0;
    std::thread thread_;
};

// A server that answers every POST with a fixed reply and keeps what it received.
class CannedSoapServer {
  public:
    explicit CannedSoapServer(std::string replyBody, int status = 200,
                              std::string contentType = "text/xml; charset=utf-8");
    std::string Url() const { return server_.Url("/services/test"); }
    int port() const { return server_.port(); }
    std::vector<httplib::Request> requests() const;

  private:
    mutable std::mutex mutex_;
    std::vector<httplib::Request> requests_;
    TestServer server_;
};

// A certificate authority made with the openssl command in a test folder: cacerts.pem, a
// server certificate for 127.0.0.1 and localhost, and client.pem with a key under a pass phrase.
struct TestPki {
    explicit TestPki(const std::string& folder, const std::string& passPhrase = "kilnfrog",
                     const std::string& serverNames = "IP:127.0.0.1,DNS:localhost");
    bool ok = false;
    std::string caFile;
    std::string serverCert;
    std::string serverKey;
    std::string clientPem;
};

}  // namespace updatedeck::testing
