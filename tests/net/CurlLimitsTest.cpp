// The HTTP client keeps its connections and bounds every answer: size of a text reply, size of
// the head, low speed, and the total time of a text request (not of a file).
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "net/CurlHttpTransport.h"
#include "net/FormBody.h"

namespace updatedeck {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// A loopback server that tells connections apart by the client's port.
class CountingServer {
  public:
    // The high request count keeps the server from closing a connection by itself, so a second
    // client port means that the client opened a new one. The handler runs ahead of routing and
    // returns Unhandled, which lets the registered route still answer. Only connections that carry
    // a request are counted.
    CountingServer() {
        server_.set_keep_alive_max_count(1000);
        server_.set_keep_alive_timeout(2);
        server_.set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&) {
                // Requests are handled on the server's own threads while the test reads
                // connections(), so both sides take the lock.
                std::lock_guard lock(mutex_);
                ports_.insert(request.remote_port);
                return httplib::Server::HandlerResponse::Unhandled;
            });
    }
    ~CountingServer() {
        // Must come before join(), which would otherwise wait for a listener that never ends. A
        // server that was never started has no thread to join.
        server_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    httplib::Server& server() { return server_; }
    // Binding first means the port is known before the thread exists, so Url() is valid once this
    // returns. The loop waits until the server is really running; a stop() that came before that
    // could go unnoticed. Routes are registered before this call.
    void Start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::yield();
        }
    }
    std::string Url(const std::string& path = "/answer") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::size_t connections() const {
        std::lock_guard lock(mutex_);
        return ports_.size();
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::set<int> ports_;
};

// Accepts every head and piece and keeps just the total, so a large file reply needs no memory
// here.
class CountingReceiver : public FileReplyReceiver {
  public:
    bool OnHead(const FileReplyHead&) override { return true; }
    bool OnBodyPiece(std::string_view piece) override {
        bytes += piece.size();
        return true;
    }
    std::size_t bytes = 0;
};

// `piece` after `piece`, `pause` apart, until the client goes or `limit` bytes are sent;
// `taken` counts what the client let through.
void ServeStream(CountingServer& server, std::string piece, std::chrono::milliseconds pause,
                 std::size_t limit = 512 * kMiB,
                 std::shared_ptr<std::atomic<std::size_t>> taken = {}) {
    // Captures by value because the handler runs long after this function has returned; the shared
    // pointer keeps the counter alive for both the server and the test.
    auto handler = [=](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "application/json",
            [=, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                // Looked at before each write, so the total is rounded up to a whole piece. `sent`
                // belongs to one response, since each request builds a new provider.
                if (sent >= limit) {
                    sink.done();
                    return true;
                }
                // A failed write means the client has gone; returning false ends the response
                // instead of pushing on to the limit.
                if (!sink.write(piece.data(), piece.size())) {
                    return false;
                }
                sent += piece.size();
                if (taken) {
                    *taken += piece.size();
                }
                std::this_thread::sleep_for(pause);
                return true;
            });
    };
    server.server().Post("/answer", handler);
    server.server().Get("/answer", handler);
    // Starts the server itself, so callers must not call Start() again.
    server.Start();
}

TEST(CurlConnections, RequestsOneAfterAnotherShareOneConnection) {
    CountingServer server;
    server.server().Post("/answer", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"code\":0}", "application/json");
    });
    server.server().Get("/answer", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(100000, 'z'), "application/zip");
    });
    server.Start();
    CurlHttpTransport transport;
    const CurlHttpTransport copy = transport;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(transport.SendFormRequest(QuotedFormPost(server.Url(), {})).outcome,
                  FormOutcome::Ok);
        FormRequest file = QuotedFormPost(server.Url(), {});
        file.verb = HttpVerb::Get;
        CountingReceiver receiver;
        // Sends through a copy of a copy. Twelve requests, half of them text and half files, still
        // arrive from one client port, so copies of a transport must share their connection.
        EXPECT_EQ(CurlHttpTransport(copy).SendFileRequest(file, receiver).outcome, FormOutcome::Ok);
        EXPECT_EQ(receiver.bytes, 100000u);
    }
    EXPECT_EQ(server.connections(), 1u);
}

TEST(CurlConnections, AServerThatClosesAfterEachAnswerIsStillServed) {
    CountingServer server;
    // Overrides the 1000 set in the constructor: the server now hangs up after every answer. The
    // client has to notice that its kept connection is dead and open another, which gives four
    // ports for four requests.
    server.server().set_keep_alive_max_count(1);
    server.server().Post("/answer", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"code\":0}", "application/json");
    });
    server.Start();
    CurlHttpTransport transport;
    for (int i = 0; i < 4; ++i) {
        const FormReply reply = transport.SendFormRequest(QuotedFormPost(server.Url(), {}));
        EXPECT_EQ(reply.outcome, FormOutcome::Ok) << reply.errorText;
    }
    EXPECT_EQ(server.connections(), 4u);
}

// Copies of one transport share its handles: requests on several threads at once must each
// get their own answer, and the handles (each with its kept connection) are no more than the
// requests that ran at once.
TEST(CurlConnections, RequestsOnSeveralThreadsAtOnceShareTheKeptHandles) {
    CountingServer server;
    server.server().Post("/answer", [](const httplib::Request& request,
                                       httplib::Response& response) {
        response.set_content("{\"n\":" + request.get_param_value("n") + "}", "application/json");
    });
    server.Start();
    constexpr int kThreads = 4;
    constexpr int kRequests = 8;
    const CurlHttpTransport transport;
    std::vector<std::vector<std::string>> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CurlHttpTransport mine(transport);
            for (int i = 0; i < kRequests; ++i) {
                const std::string n = std::to_string(t * 100 + i);
                answers[t].push_back(
                    mine.SendFormRequest(QuotedFormPost(server.Url("/answer?n=" + n), {})).text);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(answers[t].size(), std::size_t{kRequests});
        for (int i = 0; i < kRequests; ++i) {
            EXPECT_EQ(answers[t][i].substr(0, answers[t][i].find('}') + 1),
                      "{\"n\":" + std::to_string(t * 100 + i) + "}");
        }
    }
    EXPECT_LE(server.connections(), std::size_t{kThreads});
}

// The client stops reading at the limit, so it never holds more than that; what the server got
// rid of before the client closed is the limit plus what the socket buffers take.
TEST(CurlLimits, ATextReplyPastItsSizeIsRefusedWithoutBeingRead) {
    CountingServer server;
    auto taken = std::make_shared<std::atomic<std::size_t>>(0);
    ServeStream(server, std::string(64 * 1024, ' '), std::chrono::milliseconds(0), 512 * kMiB,
                taken);
    HttpOptions options;
    options.maxTextReplyBytes = 2 * kMiB;
    const FormReply reply =
        CurlHttpTransport(options).SendFormRequest(QuotedFormPost(server.Url(), {}));
    EXPECT_EQ(reply.outcome, FormOutcome::TransportError);
    // This is libcurl's own wording for the size limit, which tells this failure from a timeout or
    // a dropped connection. The stream is chunked and declares no length, so the limit has to be
    // applied to the bytes as they arrive.
    EXPECT_EQ(reply.errorText, "Maximum file size exceeded");
    // Leaves 22 MiB above the 2 MiB limit for socket buffers and is still far below the 512 MiB
    // the server is ready to send.
    EXPECT_LT(taken->load(), 24 * kMiB);
}

TEST(CurlLimits, ADeclaredLengthPastTheLimitIsRefusedAtOnce) {
    CountingServer server;
    server.server().Post("/answer", [](const httplib::Request&, httplib::Response& response) {
        // set_content() announces the length up front, 3 MiB against a limit of 2 MiB, so the
        // client can refuse on the head alone.
        response.set_content(std::string(3 * kMiB, ' '), "application/json");
    });
    server.Start();
    HttpOptions options;
    options.maxTextReplyBytes = 2 * kMiB;
    const FormReply reply =
        CurlHttpTransport(options).SendFormRequest(QuotedFormPost(server.Url(), {}));
    EXPECT_EQ(reply.outcome, FormOutcome::TransportError);
    EXPECT_EQ(reply.errorText, "Maximum file size exceeded");
}

TEST(CurlLimits, AHeadPastCurlsLimitIsRefused) {
    CountingServer server;
    server.server().Post("/answer", [](const httplib::Request&, httplib::Response& response) {
        // Each line is of modest size, but 400 of them with 1000 filler bytes make a head of about
        // 400 KB, so it is the sum that curl refuses. The body would be a valid answer, so without
        // that limit the outcome would be Ok.
        for (int i = 0; i < 400; ++i) {
            response.set_header("X-Filler-" + std::to_string(i), std::string(1000, 'h'));
        }
        response.set_content("{\"code\":0}", "application/json");
    });
    server.Start();
    const FormReply reply = CurlHttpTransport().SendFormRequest(QuotedFormPost(server.Url(), {}));
    EXPECT_EQ(reply.outcome, FormOutcome::TransportError);
}

TEST(CurlLimits, CrawlingRepliesEndAndOnlyTextRequestsHaveATotalTime) {
    struct Case {
        const char* name;
        std::string piece;
        std::chrono::milliseconds pause;
        bool file;
        FormOutcome outcome;
    };
    // Low speed: below 1 KiB/s over two seconds. Total time of a text request: two seconds.
    // Both are longer than any stall of a loaded machine, and the fast answer lasts a second
    // longer still.
    const std::vector<Case> cases = {
        {"text, a byte every 100 ms", "x", std::chrono::milliseconds(100), false,
         FormOutcome::TransportError},
        {"file, a byte every 100 ms", "x", std::chrono::milliseconds(100), true,
         FormOutcome::TransportError},
        {"text, fast but longer than its total time", std::string(8192, 'x'),
         std::chrono::milliseconds(50), false, FormOutcome::TransportError},
        {"file, fast and longer than a text may take", std::string(8192, 'x'),
         std::chrono::milliseconds(50), true, FormOutcome::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingServer server;
        // About three seconds of answer at the fast pace.
        ServeStream(server, c.piece, c.pause, 60 * 8192);
        HttpOptions options;
        options.lowSpeedSeconds = 2;
        options.textRequestSeconds = 2;
        CurlHttpTransport transport(options);
        FormRequest request = QuotedFormPost(server.Url(), {});
        CountingReceiver receiver;
        const FormReply reply = c.file ? transport.SendFileRequest(request, receiver)
                                       : transport.SendFormRequest(request);
        EXPECT_EQ(reply.outcome, c.outcome) << reply.errorText;
    }
}

}  // namespace
}  // namespace updatedeck
