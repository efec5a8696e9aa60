// The five-attempt procedure and the failure report against the simulator's fault switches.
#include <gtest/gtest.h>

#include <functional>

#include "SimFixture.h"
#include "soap/GsoapServiceClient.h"
#include "soap/SoapFailureReport.h"
#include "support/LoopbackListener.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

using sim::SoapSimFault;
using sim::SoapSimFaultPlan;
using testing::KeyNamedTexts;
using testing::RecordingMessageSink;
using testing::SimFixture;
using testing::TestSoapSettings;

// Passed to the calls that need an account; GetUserInfoBySerialNo is used throughout without one.
const SoapAccount kAlice{"10001", "tok-alice"};

// Runs the failure report for one outcome into a fresh sink and returns the texts it showed, so an
// empty vector means the user is told nothing. KeyNamedTexts makes each text equal to its key,
// which lets the tests compare message names instead of wording.
std::vector<std::string> Report(const SoapCallOutcome& outcome, SoapReportVariant variant) {
    RecordingMessageSink sink;
    SoapFailureReport(outcome, variant, KeyNamedTexts(), sink, "title");
    return sink.texts();
}

TEST(SoapRetry, RepliesWithoutReturnAreTriedFiveTimesThenFailSilently) {
    SimFixture sim;
    sim.service().SetFaultPlan({SoapSimFault::NoReturn});
    const auto result =
        GsoapServiceClient(TestSoapSettings()).GetUserInfoBySerialNo(sim.Target(), {"1"});
    EXPECT_FALSE(result.outcome.succeeded);
    // Status 0 together with a failed outcome: a reply that merely lacks its return element is not
    // an error at the transport or SOAP level, so a caller must test `succeeded`, not the status
    // alone.
    EXPECT_EQ(result.outcome.status, 0);
    EXPECT_EQ(result.outcome.attempts, 5);
    // Counted by the simulator, which shows that the five attempts were five real requests and not
    // just a counter in the client.
    EXPECT_EQ(sim.service().requestCount(), 5);
    EXPECT_TRUE(Report(result.outcome, SoapReportVariant::Login).empty());
    EXPECT_TRUE(Report(result.outcome, SoapReportVariant::MainWindow).empty());
}

// A URL-table entry that is empty, blank or not http(s) fails its call at once, names the entry
// in either variant of the report, and sends nothing: not to the built-in hosts either, which
// here are a listener that must see no connection.
TEST(SoapRetry, AnUnusableUrlTableEntrySendsNothingAnywhere) {
    testing::LoopbackListener listener;
    ASSERT_TRUE(listener.listening()) << listener.error();
    SoapSettings settings = TestSoapSettings();
    // Both default hosts lead to the listener, so a client that fell back to its default list
    // would show up there as a connection.
    settings.productHost = settings.accountHost = "127.0.0.1:" + std::to_string(listener.port());
    GsoapServiceClient client(settings);
    using Call = std::function<SoapCallOutcome(const UrlLookup&)>;
    // Pairs each URL-table key with a call that resolves its target through that key. The lambdas
    // hand back only the outcome, because the calls' result types differ and std::function needs
    // one common type.
    const std::pair<const char*, Call> calls[] = {
        {kUserServiceBaseKey,
         [&](const UrlLookup& urls) {
             return client.GetUserInfoBySerialNo(UserInfoTarget(urls), {"1"}).outcome;
         }},
        {kProductServiceKey,
         [&](const UrlLookup& urls) {
             return client
                 .GetRegisteredProductsForSlate(RegisteredProductsTarget(urls), kAlice,
                                                {"10001", "x"})
                 .outcome;
         }},
        {kDiagSoftServiceKey,
         [&](const UrlLookup& urls) {
             return client
                 .QueryLatestDiagSofts(LatestDiagSoftsTarget(urls), kAlice,
                                       {"10001", "1", 1001, 1001})
                 .outcome;
         }},
        {kPublicSoftServiceKey,
         [&](const UrlLookup& urls) {
             return client
                 .QueryLatestPublicSofts(LatestPublicSoftsTarget(urls), kAlice, {"1", 1001, 1001})
                 .outcome;
         }},
        {kHistoryDiagSoftServiceKey,
         [&](const UrlLookup& urls) {
             return client
                 .QueryHistoryDiagSofts(HistoryDiagSoftsTarget(urls), kAlice, {"1", 21, 1001, 1001})
                 .outcome;
         }},
    };
    for (const std::string value : {"", "  ", "ftp://127.0.0.1/services/productService"}) {
        for (const auto& [key, call] : calls) {
            SCOPED_TRACE(std::string(key) + " = '" + value + "'");
            // The lookup gives the same bad value for whatever key it is asked, so the key named
            // in the outcome can only come from the target function under test.
            const SoapCallOutcome outcome = call([&](const std::string&) { return value; });
            EXPECT_FALSE(outcome.succeeded);
            // Zero attempts: the entry is refused before the retry procedure starts, unlike a
            // refused connection, which uses up all five.
            EXPECT_EQ(outcome.attempts, 0);
            ASSERT_TRUE(outcome.unusableEndpoint);
            EXPECT_EQ(outcome.unusableEndpoint->key, key);
            // Fills the pattern "NoServiceUrl {1} {2}" with key and value. The value is shown
            // untrimmed: an empty one leaves the text ending in one space, the blank one of two
            // spaces leaves it ending in three.
            const std::string told = "NoServiceUrl " + std::string(key) + " " + value;
            EXPECT_EQ(Report(outcome, SoapReportVariant::Login), std::vector<std::string>{told});
            EXPECT_EQ(Report(outcome, SoapReportVariant::MainWindow),
                      std::vector<std::string>{told});
        }
    }
    // Checked once after all the calls, so a single wait of 200 ms covers every key with every
    // value; -1 means that no connection came in.
    EXPECT_EQ(listener.Accept(std::chrono::milliseconds(200)), -1);
}

// What an empty URL table leaves: a service path without scheme and host. The runtime would
// write the request to standard output and wait for the reply on standard input.
TEST(SoapRetry, AddressesThatAreNotUrlsFailWithNoAddressWithoutSending) {
    // A path alone, a host without a scheme, and a scheme other than http(s). The targets are
    // built directly here, bypassing the URL-table lookup, so the refusal shows up as a fault and
    // not as an unusable endpoint.
    for (const char* endpoint :
         {"/services/sysUserService", "127.0.0.1:1/services/x", "ftp://x/y"}) {
        SCOPED_TRACE(endpoint);
        const auto result = GsoapServiceClient(TestSoapSettings())
                                .GetUserInfoBySerialNo(SoapTarget{endpoint, true}, {"1"});
        EXPECT_FALSE(result.outcome.succeeded);
        ASSERT_TRUE(result.outcome.fault);
        EXPECT_EQ(result.outcome.fault->text, "No Address");
        EXPECT_EQ(Report(result.outcome, SoapReportVariant::Login),
                  std::vector<std::string>{"NoAddress"});
    }
}

TEST(SoapRetry, FiveTimeOutsShowServeTimeOutOnce) {
    SimFixture sim;
    // The 30-second delay is far longer than the client's time-out of 1 second set below, so each
    // attempt must time out. With the default of 5 seconds the five attempts would need about 25
    // seconds.
    sim.service().SetFaultPlan({SoapSimFault::Delay, {}, std::chrono::seconds(30)});
    const auto result =
        GsoapServiceClient(TestSoapSettings(1))
            .QueryLatestDiagSofts(sim.Target(), kAlice, {"10001", "978190000001", 1001, 1001});
    EXPECT_FALSE(result.outcome.succeeded);
    EXPECT_EQ(result.outcome.attempts, 5);
    ASSERT_TRUE(result.outcome.fault);
    EXPECT_EQ(result.outcome.fault->text, "Timeout");
    // The vector holds one element: the report speaks once per outcome, not once per attempt.
    EXPECT_EQ(Report(result.outcome, SoapReportVariant::MainWindow),
              std::vector<std::string>{"ServeTimeOut"});
}

// The fault text selects the message and the variant decides whether a general failure is shown at
// all: Login tells of it, MainWindow stays silent. A time-out is told in both, unless the fault
// carries error code zero.
TEST(SoapRetry, FaultsAreReportedByVariantAndErrorCodeZeroSilences) {
    struct Case {
        SoapSimFault fault;
        const char* text;
        std::vector<std::string> login;
        std::vector<std::string> main;
    };
    // The second and third rows share the text "Timeout" and differ only in the kind of fault, so
    // the silence of the third is owed to its error code and not to its text.
    const std::vector<Case> cases = {
        {SoapSimFault::Fault, "Simulated fault", {"RequestFailed"}, {}},
        {SoapSimFault::Fault, "Timeout", {"ServeTimeOut"}, {"ServeTimeOut"}},
        {SoapSimFault::ErrorCodeFault, "Timeout", {}, {}},
        {SoapSimFault::ErrorCodeFaultWithNs, "Host not found", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SimFixture sim;
        sim.service().SetFaultPlan({c.fault, c.text});
        const auto result =
            GsoapServiceClient(TestSoapSettings()).GetUserInfoBySerialNo(sim.Target(), {"1"});
        EXPECT_EQ(result.outcome.attempts, 5);
        // A SOAP fault leaves a non-zero status, where a reply without a return element leaves 0;
        // both are tried five times.
        EXPECT_NE(result.outcome.status, 0);
        EXPECT_EQ(Report(result.outcome, SoapReportVariant::Login), c.login);
        EXPECT_EQ(Report(result.outcome, SoapReportVariant::MainWindow), c.main);
    }
}

TEST(SoapRetry, ErrorCodeIsRecognisedAsWrittenWhateverItsPrefixDeclaration) {
    for (SoapSimFault fault : {SoapSimFault::ErrorCodeFault, SoapSimFault::ErrorCodeFaultWithNs}) {
        SimFixture sim;
        sim.service().SetFaultPlan({fault, "x"});
        const auto result =
            GsoapServiceClient(TestSoapSettings()).GetUserInfoBySerialNo(sim.Target(), {"1"});
        ASSERT_TRUE(result.outcome.fault);
        // The code is compared as a plain string with its prefix still on it, and must be the same
        // for both kinds of fault.
        EXPECT_EQ(result.outcome.fault->code, "errorcode:000000");
    }
}

TEST(SoapRetry, RefusedConnectionFailsAfterFiveAttempts) {
    std::string url;
    {
        // The server is started only to obtain a port and is destroyed at the end of the block, so
        // that nothing listens there when the client connects. The URL is declared outside to
        // outlive it.
        testing::TestServer closed;
        closed.Start();
        url = closed.Url("/services/productService");
    }
    const auto result = GsoapServiceClient(TestSoapSettings()).GetUserInfoBySerialNo({url}, {"1"});
    EXPECT_EQ(result.outcome.attempts, 5);
    EXPECT_NE(result.outcome.status, 0);
    EXPECT_EQ(Report(result.outcome, SoapReportVariant::Login),
              std::vector<std::string>{"RequestFailed"});
}

TEST(SoapRetry, WithoutEndpointTheDefaultListIsTriedUntilAConnectionIsMade) {
    int closedPort = 0;
    {
        // Again a port whose server is gone, this time used as one of the default hosts.
        testing::TestServer closed;
        closed.Start();
        closedPort = closed.port();
    }
    // An empty return element is enough for success; only a reply with none at all counts as
    // failed.
    testing::CannedSoapServer accountHost(testing::ReplyEnvelope(
        "<ns1:getUserInfoBySerialNoResponse><return/></ns1:getUserInfoBySerialNoResponse>"));
    SoapSettings settings = TestSoapSettings();
    // The product host refuses connections, so a success can only have come from the account host.
    settings.productHost = "127.0.0.1:" + std::to_string(closedPort);
    settings.accountHost = "127.0.0.1:" + std::to_string(accountHost.port());
    // The empty target carries no endpoint, which is what makes the client turn to its default
    // list.
    const auto result = GsoapServiceClient(settings).GetUserInfoBySerialNo({}, {"1"});
    EXPECT_TRUE(result.outcome.succeeded);
    const auto requests = accountHost.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The settings supply only host and port, so this path comes from the client's own default
    // list.
    EXPECT_EQ(requests.front().path, "/services/bindingservice");
}

// These switches change the form of a valid reply instead of breaking it: a different envelope
// version or an added header must not cost a retry.
TEST(SoapRetry, Soap12AndHeaderRepliesSucceedOnTheFirstAttempt) {
    for (SoapSimFault fault : {SoapSimFault::Soap12, SoapSimFault::WithHeader}) {
        SimFixture sim;
        sim.service().SetFaultPlan({fault});
        const auto result = GsoapServiceClient(TestSoapSettings())
                                .GetUserInfoBySerialNo(sim.Target(), {"978190000001"});
        EXPECT_TRUE(result.outcome.succeeded);
        EXPECT_EQ(result.outcome.attempts, 1);
        // Shows that the body was really read, since success alone would also be reported for an
        // empty return element.
        EXPECT_EQ(result.value.userName, "alice");
    }
}

}  // namespace
}  // namespace updatedeck
