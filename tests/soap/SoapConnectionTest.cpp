// Calls keep their connections: one per worker whatever the number of calls, a server that
// closes after each answer still served, a kept connection the server dropped opened again
// without costing an attempt, and connections opened ahead used by the calls that follow.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "SimFixture.h"
#include "catalogue/OrderedCalls.h"
#include "net/CurlHttpTransport.h"
#include "net/FormRequest.h"
#include "soap/GsoapServiceClient.h"
#include "support/LoopbackListener.h"

namespace updatedeck {
namespace {

using testing::SimFixture;
using testing::TestServer;
using testing::TestSoapSettings;

const SoapAccount kAlice{"10001", "tok-alice"};
// How long the servers below wait for a connection before they look whether to stop.
constexpr std::chrono::milliseconds kAcceptWait{50};

// Tells connections apart by the client's port, which stays the same for a connection's life.
class ConnectionCounter {
  public:
    // The handler keeps this, so the counter has to outlive the serving. The tests declare it
    // before the SimFixture that takes over the server, so the fixture is destroyed first; hooking
    // in there also comes before the server starts.
    explicit ConnectionCounter(httplib::Server& server) {
        // Before the handler, so the count is complete when the client has its answer.
        server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            // httplib runs handlers on several threads at once.
            std::lock_guard lock(mutex_);
            ports_.insert(request.remote_port);
            ++requests_;
            // Unhandled lets the request go on to its real handler.
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    std::size_t connections() const {
        std::lock_guard lock(mutex_);
        return ports_.size();
    }
    int requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    mutable std::mutex mutex_;
    std::set<int> ports_;
    int requests_ = 0;
};

// Makes count calls with at most inFlight at a time and returns how many succeeded. A failed call
// lowers the result without ending the run, so a test compares it with count.
int HistoryCalls(GsoapServiceClient& client, const SoapTarget& target, int count, int inFlight) {
    int answered = 0;
    RunInOrder(
        count, inFlight,
        [&](int) {
            return client.QueryHistoryDiagSofts(target, kAlice, {"978190000001", 11, 1001, 1001})
                .outcome.succeeded;
        },
        [&](int, bool succeeded) {
            answered += succeeded ? 1 : 0;
            return true;
        });
    return answered;
}

TEST(SoapConnections, EachWorkerKeepsOneConnectionWhateverTheNumberOfCalls) {
    struct Case {
        const char* name;
        int calls;
        int inFlight;
    };
    // Without reuse the last case would show up to 72 ports; with it, 72 calls stay within the
    // same limit of 8 as 24 do.
    for (const Case& c : {Case{"one by one", 12, 1}, Case{"eight in flight", 24, 8},
                          Case{"eight in flight, three times the calls", 72, 8}}) {
        SCOPED_TRACE(c.name);
        auto server = std::make_unique<TestServer>();
        ConnectionCounter counter(server->server());
        SimFixture sim(std::move(server));
        GsoapServiceClient client(TestSoapSettings());
        EXPECT_EQ(HistoryCalls(client, sim.Target(), c.calls, c.inFlight), c.calls);
        EXPECT_EQ(counter.requests(), c.calls);
        // An upper limit, not an equality: quick workers may leave another one without a call.
        EXPECT_LE(counter.connections(), static_cast<std::size_t>(c.inFlight));
    }
}

TEST(SoapConnections, KeptConnectionsCarryTls) {
    testing::TempDir folder;
    const testing::TestPki pki(folder.path());
    ASSERT_TRUE(pki.ok) << "openssl could not make the test CA";
    auto server = std::make_unique<TestServer>(pki.serverCert, pki.serverKey);
    ConnectionCounter counter(server->server());
    SimFixture sim(std::move(server));
    SoapSettings settings = TestSoapSettings();
    // The client presents its own certificate and checks the server's against the test CA.
    settings.certificateFile = pki.clientPem;
    settings.caFile = pki.caFile;
    GsoapServiceClient client(settings);
    // Sixteen calls over four connections at most: later calls go over a connection whose
    // handshake is already done.
    EXPECT_EQ(HistoryCalls(client, sim.Target(), 16, 4), 16);
    EXPECT_LE(counter.connections(), 4u);
}

int ConnectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The caller owns the descriptor and closes it.
    return fd;
}

// Relays loopback connections to a server and counts them, including those that never carry a
// request, which the server's request handlers do not see.
class CountingRelay {
  public:
    explicit CountingRelay(int target) : target_(target) {
        if (listener_.listening()) {
            thread_ = std::thread([this] { Serve(); });
        }
    }
    ~CountingRelay() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    const testing::LoopbackListener& listener() const { return listener_; }
    SoapTarget Target() const {
        return {
            "https://127.0.0.1:" + std::to_string(listener_.port()) + "/services/productService",
            true};
    }
    int connections() const { return connections_; }

  private:
    void Serve() {
        std::vector<std::thread> pumps;
        std::vector<int> sockets;
        while (!stopping_) {
            const int client = listener_.Accept(kAcceptWait);
            if (client < 0) {
                continue;
            }
            ++connections_;
            const int server = ConnectTo(target_);
            sockets.insert(sockets.end(), {client, server});
            pumps.emplace_back([client, server] { Pump(client, server); });
            pumps.emplace_back([client, server] { Pump(server, client); });
        }
        // The client keeps its connections after the test (they are the process's).
        for (const int fd : sockets) {
            shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& pump : pumps) {
            pump.join();
        }
        for (const int fd : sockets) {
            close(fd);
        }
    }
    static void Pump(int from, int to) {
        char buffer[16384];
        for (ssize_t got; (got = recv(from, buffer, sizeof buffer, 0)) > 0;) {
            send(to, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL);
        }
        shutdown(to, SHUT_WR);
    }

    int target_;
    testing::LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// The SOAP calls and the HTTP client of one process go out on each other's connections to a
// host, and only when they are sent with the same TLS settings: a connection verified with one
// CA file or opened with one pass phrase is never lent to a request made with another.
TEST(SoapConnections, SoapAndHttpRequestsShareConnectionsOfTheSameTlsSettings) {
    testing::TempDir folder;
    const testing::TestPki pki(folder.path());
    ASSERT_TRUE(pki.ok) << "openssl could not make the test CA";
    auto server = std::make_unique<TestServer>(pki.serverCert, pki.serverKey);
    server->server().Post("/account/login", [](const httplib::Request&, httplib::Response& reply) {
        reply.set_content("{\"code\":0}", "application/json");
    });
    ConnectionCounter counter(server->server());
    SimFixture sim(std::move(server));
    SoapSettings settings = TestSoapSettings();
    settings.certificateFile = pki.clientPem;
    settings.caFile = pki.caFile;
    HttpOptions same;
    same.caFile = pki.caFile;
    same.clientCertificate = pki.clientPem;
    same.keyPassword = settings.keyPassword;
    HttpOptions otherPassPhrase = same;
    otherPassPhrase.keyPassword = "not-the-phrase";
    const std::string login =
        sim.Target().endpoint.substr(0, sim.Target().endpoint.find("/services")) + "/account/login";

    EXPECT_TRUE(GsoapServiceClient(settings)
                    .GetUserInfoBySerialNo(sim.Target(), {"978190000001"})
                    .outcome.succeeded);
    const FormReply shared = CurlHttpTransport(same).SendFormRequest(QuotedFormPost(login, {}));
    EXPECT_EQ(shared.outcome, FormOutcome::Ok) << shared.errorText;
    EXPECT_EQ(counter.connections(), 1u);
    EXPECT_TRUE(GsoapServiceClient(settings)
                    .GetUserInfoBySerialNo(sim.Target(), {"978190000001"})
                    .outcome.succeeded);
    EXPECT_EQ(counter.connections(), 1u);

    const FormReply refused =
        CurlHttpTransport(otherPassPhrase).SendFormRequest(QuotedFormPost(login, {}));
    EXPECT_EQ(refused.outcome, FormOutcome::TransportError);
    EXPECT_EQ(counter.requests(), 3);
}

// The connections a load opens while its first queries run are the ones its workers then use:
// none is opened twice, and together with the caller's own they make one per worker. An
// address nobody answers at opens nothing and leaves its failure to the call.
TEST(SoapConnections, ConnectionsOpenedAheadAreTheOnesTheWorkersUse) {
    testing::TempDir folder;
    const testing::TestPki pki(folder.path());
    ASSERT_TRUE(pki.ok) << "openssl could not make the test CA";
    auto server = std::make_unique<TestServer>(pki.serverCert, pki.serverKey);
    ConnectionCounter counter(server->server());
    SimFixture sim(std::move(server));
    const std::string direct = sim.Target().endpoint;  // https://127.0.0.1:PORT/...
    const std::size_t portAt = direct.rfind(':') + 1;
    CountingRelay relay(std::stoi(direct.substr(portAt, direct.find('/', portAt) - portAt)));
    ASSERT_TRUE(relay.listener().listening()) << relay.listener().error();
    SoapSettings settings = TestSoapSettings();
    settings.certificateFile = pki.clientPem;
    settings.caFile = pki.caFile;
    {
        GsoapServiceClient client(settings);
        client.OpenConnections(relay.Target(), 4);
        // Open when the call returns; the relay counts them as it gets round to them.
        for (int wait = 0; relay.connections() < 3 && wait < 100; ++wait) {
            std::this_thread::sleep_for(kAcceptWait);
        }
        EXPECT_EQ(relay.connections(), 3);  // the fourth is the caller's, opened by its call
        EXPECT_EQ(HistoryCalls(client, relay.Target(), 16, 4), 16);
        EXPECT_LE(relay.connections(), 4);
        EXPECT_EQ(counter.requests(), 16);
        const int opened = relay.connections();
        client.OpenConnections(relay.Target(), opened);  // the pool holds as many already
        EXPECT_EQ(relay.connections(), opened);
    }

    GsoapServiceClient client(settings);
    const SoapTarget nobody{"https://127.0.0.1:9/services/productService", true};
    client.OpenConnections(nobody, 4);
    const auto result =
        client.QueryHistoryDiagSofts(nobody, kAlice, {"978190000001", 11, 1001, 1001});
    EXPECT_FALSE(result.outcome.succeeded);
    ASSERT_TRUE(result.outcome.fault.has_value());
}

TEST(SoapConnections, AServerThatClosesAfterEachAnswerIsStillServed) {
    auto server = std::make_unique<TestServer>();
    // The server closes a connection after one request, so six calls need six connections, each
    // with its own client port.
    server->server().set_keep_alive_max_count(1);
    ConnectionCounter counter(server->server());
    SimFixture sim(std::move(server));
    GsoapServiceClient client(TestSoapSettings());
    EXPECT_EQ(HistoryCalls(client, sim.Target(), 6, 1), 6);
    EXPECT_EQ(counter.connections(), 6u);
}

// Answers the first request of each connection and keeps the connection; a second request on
// it finds the connection closed without an answer, as when a server's idle limit ends it just
// as the client sends.
class DroppingServer {
  public:
    explicit DroppingServer(std::string answer) : answer_(std::move(answer)), listener_(0, 8) {
        if (listener_.listening()) {
            thread_ = std::thread([this] { Serve(); });
        }
    }
    ~DroppingServer() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    const testing::LoopbackListener& listener() const { return listener_; }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(listener_.port()) + "/services/test";
    }
    int connections() const { return connections_; }

  private:
    void Serve() {
        std::vector<std::thread> handlers;
        while (!stopping_) {
            const int client = listener_.Accept(kAcceptWait);
            if (client < 0) {
                continue;
            }
            ++connections_;
            handlers.emplace_back([this, client] {
                ReadRequest(client);
                const std::string reply =
                    "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                    "Content-Length: " +
                    std::to_string(answer_.size()) + "\r\n\r\n" + answer_;
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
                // The next request begins: drop the connection. The client may also keep it
                // idle beyond the test, its connections being the process's.
                pollfd next{client, POLLIN, 0};
                while (!stopping_ && poll(&next, 1, kAcceptWait.count()) == 0) {
                }
                close(client);
            });
        }
        for (std::thread& handler : handlers) {
            handler.join();
        }
    }
    static void ReadRequest(int client) {
        std::string bytes;
        char buffer[4096];
        std::size_t headEnd = std::string::npos;
        while (true) {
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
            headEnd = bytes.find("\r\n\r\n");
            if (headEnd == std::string::npos) {
                continue;
            }
            const std::size_t lengthAt = bytes.find("Content-Length: ");
            const std::size_t body = std::stoul(bytes.substr(lengthAt + 16));
            if (bytes.size() >= headEnd + 4 + body) {
                return;
            }
        }
    }

    std::string answer_;
    testing::LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

TEST(SoapConnections, AKeptConnectionTheServerDroppedIsOpenedAgainWithoutCostingAnAttempt) {
    DroppingServer server(testing::ReplyEnvelope(
        "<ns1:getUserInfoBySerialNoResponse><return><code>0</code><userName>alice</userName>"
        "</return></ns1:getUserInfoBySerialNoResponse>"));
    ASSERT_TRUE(server.listener().listening()) << server.listener().error();
    GsoapServiceClient client(TestSoapSettings());
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        const auto result = client.GetUserInfoBySerialNo({server.Url()}, {"978190000001"});
        EXPECT_TRUE(result.outcome.succeeded);
        EXPECT_EQ(result.outcome.attempts, 1);
        EXPECT_EQ(result.value.userName, "alice");
    }
    EXPECT_EQ(server.connections(), 3);
}

}  // namespace
}  // namespace updatedeck
