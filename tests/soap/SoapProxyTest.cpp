// SOAP calls take the proxy of the environment as the HTTP client does: https through a
// CONNECT tunnel with the proxy's credentials, http in full-URL form, and straight to the
// service when no_proxy names its host.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RecordingProxy.h"
#include "SimFixture.h"
#include "soap/GsoapServiceClient.h"

namespace updatedeck {
namespace {

using testing::RecordingProxy;
using testing::SimFixture;
using testing::TempDir;
using testing::TestPki;
using testing::TestServer;

// "user:p@ss" in base64: what the proxy sees in Proxy-Authorization.
constexpr const char* kBasicCredentials = "dXNlcjpwQHNz";

// Runs SOAP calls with proxy variables set in the environment and checks which way they went. Each
// test sets the variables, asks for a device's owner through AskOwner, and compares what the
// recording proxy saw with the outcome, the trace or the service's own request count. The
// environment belongs to the whole process, so the fixture clears it before each test and again
// afterwards. The variables have to be set before AskOwner is called, because the client is
// created and used inside it.
class SoapProxy : public ::testing::Test {
  protected:
    // Proxy settings of the machine running the tests would otherwise send calls elsewhere or
    // around the recording proxy, so both spellings of most names are removed.
    SoapProxy() {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY", "UPDATEDECK_TRACE"}) {
            unsetenv(name);
        }
    }
    // Clears what the tests set, even after a failed ASSERT has left a test early. This happens
    // before the proxy member is destroyed, so no variable outlives the proxy it names.
    ~SoapProxy() override {
        unsetenv("https_proxy");
        unsetenv("http_proxy");
        unsetenv("no_proxy");
        unsetenv("UPDATEDECK_TRACE");
    }

    // A new client for every call, so nothing in the client object carries over from a call made
    // under other variables.
    static SoapResult<UserInfoResult> AskOwner(const SoapSettings& settings,
                                               const SoapTarget& target) {
        return GsoapServiceClient(settings).GetUserInfoBySerialNo(target, {"978190000001"});
    }

    // GoogleTest builds a new fixture for each test, so the recorded heads start out empty.
    RecordingProxy proxy;
};

TEST_F(SoapProxy, HttpsCallTunnelsThroughTheProxyWithItsCredentials) {
    const TempDir folder;
    const TestPki pki(folder.path());
    ASSERT_TRUE(pki.ok) << "openssl could not make the test CA";
    SoapSettings settings = testing::TestSoapSettings();
    settings.certificateFile = pki.clientPem;
    settings.caFile = pki.caFile;
    SimFixture service(std::make_unique<TestServer>(pki.serverCert, pki.serverKey));
    const SoapTarget target = service.Target("/services/sysUserService");
    // The password is p@ss; its @ is written as %40 because a bare one would read as the end of
    // the credentials in the URL.
    setenv("https_proxy", proxy.Url("user:p%40ss").c_str(), 1);

    // The trace shows every byte sent, the tunnelled request included.
    setenv("UPDATEDECK_TRACE", "soap", 1);
    ::testing::internal::CaptureStderr();
    const auto result = AskOwner(settings, target);
    // Fetched before any ASSERT: a test that returned early would leave the capture open, and
    // GoogleTest aborts when a second one is started.
    const std::string sent = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result.outcome.succeeded);
    EXPECT_EQ(result.value.userName, "alice");
    const auto heads = proxy.Heads();
    ASSERT_EQ(heads.size(), 1u);
    const std::string origin = target.endpoint.substr(8, target.endpoint.find('/', 8) - 8);
    EXPECT_TRUE(heads[0].starts_with("CONNECT " + origin + " HTTP/1.")) << heads[0];
    EXPECT_NE(heads[0].find(std::string("Proxy-Authorization: Basic ") + kBasicCredentials),
              std::string::npos)
        << heads[0];
    // Inside the tunnel the request is the service's own: no full URL, no proxy credentials.
    EXPECT_NE(sent.find("POST /services/sysUserService HTTP/1.1"), std::string::npos) << sent;
    const std::size_t credentials = sent.find("Proxy-Authorization");
    ASSERT_NE(credentials, std::string::npos) << sent;
    // The one occurrence belongs to the CONNECT request; a second would mean that the service had
    // been sent the proxy's credentials as well.
    EXPECT_EQ(sent.find("Proxy-Authorization", credentials + 1), std::string::npos) << sent;
}

TEST_F(SoapProxy, PlainCallGoesToTheProxyInFullUrlForm) {
    SimFixture service;
    const SoapTarget target = service.Target("/services/sysUserService");
    setenv("http_proxy", proxy.Url().c_str(), 1);

    const auto result = AskOwner(testing::TestSoapSettings(), target);
    ASSERT_TRUE(result.outcome.succeeded);
    const auto heads = proxy.Heads();
    ASSERT_EQ(heads.size(), 1u);
    // A proxy that is not tunnelling learns the destination from the request line, so the whole
    // address stands there instead of just the path.
    EXPECT_TRUE(heads[0].starts_with("POST " + target.endpoint + " HTTP/1.")) << heads[0];
    EXPECT_EQ(heads[0].find("Proxy-Authorization"), std::string::npos) << "none was given";
}

TEST_F(SoapProxy, NoProxyGoesAroundIt) {
    SimFixture service;
    const SoapTarget target = service.Target("/services/sysUserService");  // at 127.0.0.1
    setenv("http_proxy", proxy.Url().c_str(), 1);
    const struct {
        const char* noProxy;
        bool bypassed;
    } cases[] = {
        {"127.0.0.1", true},
        {"example.com, 127.0.0.0/8", true},
        {"*", true},
        {"10.0.0.0/8", false},
        {"127.0.0.2", false},
        {"127.0.0.1:1", false},  // an entry with a port matches nothing, as in libcurl
    };
    for (const auto& c : cases) {
        setenv("no_proxy", c.noProxy, 1);
        // The proxy's list grows over the whole loop, so each case counts only the heads added by
        // its own call.
        const std::size_t before = proxy.Heads().size();
        // The call succeeds by either route, so only the proxy's count tells them apart.
        EXPECT_TRUE(AskOwner(testing::TestSoapSettings(), target).outcome.succeeded) << c.noProxy;
        EXPECT_EQ(proxy.Heads().size() - before, c.bypassed ? 0u : 1u) << c.noProxy;
    }
}

// A proxy of a kind libcurl does not speak, or one that does not answer in its own kind's
// terms: the call fails rather than going around it.
TEST_F(SoapProxy, AProxyThatCannotBeUsedFailsTheCallWithoutGoingAroundIt) {
    SimFixture service;
    for (const std::string scheme : {"ftp", "socks5"}) {
        SCOPED_TRACE(scheme);
        setenv("http_proxy", (scheme + "://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
        const auto result = AskOwner(testing::TestSoapSettings(1), service.Target());
        EXPECT_FALSE(result.outcome.succeeded);
        // The status must not be 0, as the failure report shows no message for that value.
        EXPECT_NE(result.outcome.status, 0);
        EXPECT_TRUE(proxy.Heads().empty());
        // The service is up and could have answered, so a count of 0 shows that the client did not
        // fall back to a direct connection.
        EXPECT_EQ(service.service().requestCount(), 0);
    }
}

TEST_F(SoapProxy, TraceNamesTheProxyButNeverItsCredentials) {
    SimFixture service;
    setenv("http_proxy", proxy.Url("user:p%40ss").c_str(), 1);
    setenv("UPDATEDECK_TRACE", "soap", 1);
    ::testing::internal::CaptureStderr();
    const auto result = AskOwner(testing::TestSoapSettings(), service.Target());
    const std::string trace = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result.outcome.succeeded);
    // The address stays readable in the trace, with user name and password together replaced by
    // three asterisks.
    EXPECT_NE(
        trace.find("http_proxy == 'http://***@127.0.0.1:" + std::to_string(proxy.port()) + "'"),
        std::string::npos)
        << trace;
    // Searched for with its quotes, since the bare word can also turn up in ordinary markup such
    // as userName.
    EXPECT_EQ(trace.find("'user'"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Proxy-Authorization: ********"), std::string::npos) << trace;
    // The password is looked for in each form it takes on the way: decoded, escaped as in the URL,
    // and within the base64 credentials.
    EXPECT_EQ(trace.find("p@ss"), std::string::npos);
    EXPECT_EQ(trace.find("p%40ss"), std::string::npos);
    EXPECT_EQ(trace.find(kBasicCredentials), std::string::npos);
    ASSERT_EQ(proxy.Heads().size(), 1u);
    // The proxy still received the real credentials, so the masking touches the trace and not the
    // request.
    EXPECT_NE(proxy.Heads()[0].find(kBasicCredentials), std::string::npos);
}

}  // namespace
}  // namespace updatedeck
