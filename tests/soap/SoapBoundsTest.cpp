// Replies are bounded: a message past its size, a head past its size, a reply that crawls or
// runs past its total time all end the attempt, and memory stays near the size limit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "SoapTestSupport.h"
#include "TestServer.h"
#include "soap/GsoapServiceClient.h"

namespace updatedeck {
namespace {

using testing::TestServer;
using testing::TestSoapSettings;

constexpr std::size_t kMiB = 1024 * 1024;

const std::string kOpening = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                             "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                             "envelope/\" xmlns:ns1=\"" +
                             testing::kTestNamespace +
                             "\"><soap:Body><ns1:getUserInfoBySerialNoResponse><return>"
                             "<code>0</code><userName>";

// A reply whose user name never ends: `piece` after `piece`, `pause` apart, until the client
// goes or `limit` bytes are sent. `taken` counts what the client let through.
void ServeEndlessName(TestServer& server, std::string piece, std::chrono::milliseconds pause,
                      std::size_t limit = 512 * kMiB,
                      std::shared_ptr<std::atomic<std::size_t>> taken = {}) {
    server.server().Post(".*", [=](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "text/xml", [=, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                const std::string& bytes = sent == 0 ? kOpening : piece;
                if (sent > limit || !sink.write(bytes.data(), bytes.size())) {
                    return false;
                }
                sent += bytes.size();
                if (taken) {
                    *taken += bytes.size();
                }
                std::this_thread::sleep_for(pause);
                return true;
            });
    });
    server.Start();
}

SoapCallOutcome Call(TestServer& server, const SoapSettings& settings) {
    GsoapServiceClient client(settings);
    return client.GetUserInfoBySerialNo({server.Url("/services/test")}, {"978190000001"}).outcome;
}

// The client stops reading at the limit, so it never holds more than that; what the server got
// rid of before the client closed is the limit plus what the socket buffers take.
TEST(SoapBounds, AMessagePastItsSizeIsRefusedWithoutBeingRead) {
    TestServer server;
    auto taken = std::make_shared<std::atomic<std::size_t>>(0);
    ServeEndlessName(server, std::string(64 * 1024, 'x'), std::chrono::milliseconds(0), 512 * kMiB,
                     taken);
    SoapSettings settings = TestSoapSettings();
    settings.maxMessageBytes = 2 * kMiB;
    const SoapCallOutcome outcome = Call(server, settings);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.attempts, 5);
    EXPECT_LT(taken->load(), 5 * 24 * kMiB);
}

TEST(SoapBounds, CrawlingAndEndlessRepliesEndAsTimeOuts) {
    struct Case {
        const char* name;
        std::string piece;
        std::chrono::milliseconds pause;
        long lowSpeedSeconds;
        long totalSeconds;
    };
    const std::vector<Case> cases = {
        {"a byte every 100 ms", "x", std::chrono::milliseconds(100), 1, 120},
        {"fast enough, but without end", std::string(4096, 'x'), std::chrono::milliseconds(50), 60,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server;
        ServeEndlessName(server, c.piece, c.pause);
        SoapSettings settings = TestSoapSettings();
        settings.lowSpeedSeconds = c.lowSpeedSeconds;
        settings.totalSeconds = c.totalSeconds;
        const SoapCallOutcome outcome = Call(server, settings);
        EXPECT_FALSE(outcome.succeeded);
        ASSERT_TRUE(outcome.fault.has_value());
        EXPECT_EQ(outcome.fault->text, "Timeout");
    }
}

TEST(SoapBounds, AHeadPastTheLimitIsRefused) {
    TestServer server;
    server.server().Post(".*", [](const httplib::Request&, httplib::Response& response) {
        for (int i = 0; i < 400; ++i) {
            response.set_header("X-Filler-" + std::to_string(i), std::string(1000, 'h'));
        }
        response.set_content(
            testing::ReplyEnvelope("<ns1:getUserInfoBySerialNoResponse><return><code>0</code>"
                                   "</return></ns1:getUserInfoBySerialNoResponse>"),
            "text/xml");
    });
    server.Start();
    const SoapCallOutcome outcome = Call(server, TestSoapSettings());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.status, 0);
}

}  // namespace
}  // namespace updatedeck
