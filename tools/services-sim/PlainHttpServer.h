#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace updatedeck::sim {

// A request as it arrived: header names in lower case, the body as sent.
struct PlainRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;
    std::string body;
    std::string Header(const std::string& lowerName) const;
};

// Where a handler writes its answer, status line, headers and body, byte by byte as it likes:
// a fault can promise more than it sends, or stop half-way.
class PlainReply {
  public:
    PlainReply(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
    // False when the peer is gone or the server stops.
    bool Write(std::string_view bytes);
    bool Stopping() const { return stopping_; }
    // Ends the connection with a reset instead of an orderly close: a dropped connection.
    void Abort();
    // The answer was whole and said "Connection: keep-alive": the next request may come on the
    // same connection. Without this the connection ends after the answer.
    void KeepAlive() { keepAlive_ = true; }
    bool KeptAlive() const { return keepAlive_; }

  private:
    int fd_;
    const std::atomic<bool>& stopping_;
    bool keepAlive_ = false;
};

using PlainHandler = std::function<void(const PlainRequest&, PlainReply&)>;

// A small HTTP/1.1 server, one thread per connection; a connection carries requests one after
// another for as long as the handler keeps it alive and the client does not close it. The
// download service needs it: its request is a GET with a form in the body, and cpp-httplib
// 0.11 does not read the body of a GET.
class PlainHttpServer {
  public:
    explicit PlainHttpServer(PlainHandler handler) : handler_(std::move(handler)) {}
    ~PlainHttpServer();
    PlainHttpServer(const PlainHttpServer&) = delete;
    PlainHttpServer& operator=(const PlainHttpServer&) = delete;

    // Binds (port 0: a port the system chooses) and starts answering.
    bool Start(const std::string& host, int port, std::string& error);
    int Port() const { return port_; }
    void Stop();

  private:
    void Accept();
    void Serve(int fd);
    // `pending` holds what arrived beyond the previous request.
    bool ReadRequest(int fd, std::string& pending, PlainRequest& request);

    PlainHandler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

}  // namespace updatedeck::sim
