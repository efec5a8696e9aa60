/*
 * Checks how the table of service addresses is found: a geolocation reply names a country, the
 * country chooses the configuration host, and that host's JSON answer is written to UrlXiaFa.ini,
 * from which the table is loaded. The first group of tests feeds fixed replies through a
 * FakeTransport and inspects the requests it kept, the table and the file. The second group starts
 * a simulator on free ports and talks to it through CurlHttpTransport, so Start has to succeed
 * before the fixture's hosts or transport are used. Temporary directories keep the file of one
 * test away from the others.
 */
#include <gtest/gtest.h>

#include "FakeTransport.h"
#include "app/ProfileFile.h"
#include "net/CurlHttpTransport.h"
#include "net/EndpointDiscovery.h"
#include "net/UrlKeys.h"
#include "support/SimulatorStart.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::FakeTransport;
using testing::OkReply;
using testing::TempDir;

// The order is geolocation, China, global. Each host has its own name and port, so a request URL
// alone shows which one was picked.
const DiscoveryHosts kHosts{"geo.test:1", "china.test:2", "global.test:3"};

// The match is on the whole URL, so a geolocation request with another scheme or path would be
// given the configuration reply instead.
bool IsGeo(const FormRequest& request) {
    return request.url == "http://geo.test:1/json";
}

// A transport whose geolocation and configuration answers are given.
FakeTransport Services(FormReply geo, FormReply config) {
    // Both replies are captured by copy because the function is called long after the parameters
    // of Services are gone.
    return FakeTransport(
        [geo, config](const FormRequest& request) { return IsGeo(request) ? geo : config; });
}

// The urls text is spliced in unescaped, so callers pass finished JSON objects separated by
// commas, with any escapes already written as JSON.
std::string ConfigAnswer(const std::string& urls, const std::string& version = "2.0") {
    return R"({"code":0,"msg":"success","data":{"version":")" + version + R"(","urls":[)" + urls +
           "]}}";
}

TEST(UrlTable, HoldsEveryKeyInOrder) {
    const auto& keys = UrlTableKeys();
    ASSERT_EQ(keys.size(), 1363u);
    // The size check catches a lost or added key anywhere, while the two names at each end catch a
    // list that was shifted or cut and refilled.
    EXPECT_EQ(keys.front(), "diagonline_url");
    EXPECT_EQ(keys[1], "diagreq_uploadzip_method");
    EXPECT_EQ(keys[keys.size() - 2], "getSysCardInfoByCardNo");
    EXPECT_EQ(keys.back(), "getSysCardInfoByCardNoLandRover");
    for (std::string_view used : kUsedUrlKeys) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), used), keys.end()) << used;
    }
    // A table that has loaded nothing already holds one value per key.
    EXPECT_EQ(UrlTable().Values().size(), 1363u);
}

TEST(EndpointDiscovery, CountryChoosesTheBase) {
    // The comparison is exact: "China" selects the China host, while "china" and other non-empty
    // names select the global one. An empty or absent country, an unreadable answer and a failed
    // request all fall back to China.
    const std::pair<FormReply, const char*> cases[] = {
        {OkReply(R"({"country":"China"})"), "china.test:2"},
        {OkReply(R"({"country":"china"})"), "global.test:3"},
        {OkReply(R"({"country":"CHINA"})"), "global.test:3"},
        {OkReply(R"({"country":"France"})"), "global.test:3"},
        {OkReply(R"({"country":""})"), "china.test:2"},
        {OkReply(R"({"status":"success"})"), "china.test:2"},
        {OkReply("<html>busy</html>"), "china.test:2"},
        {FormReply{FormOutcome::HttpStatus, 503, {}, {}}, "china.test:2"},
        {FormReply{FormOutcome::TransportError, 0, {}, "refused"}, "china.test:2"},
    };
    for (const auto& [geo, host] : cases) {
        TempDir dir;
        FakeTransport transport = Services(geo, OkReply("{}"));
        EndpointDiscovery(transport, dir.path(), kHosts).FetchUrlTable();
        // This must be fatal because both requests are indexed below. It also shows that a failed
        // country lookup does not stop the configuration request.
        ASSERT_EQ(transport.requests.size(), 2u);
        const FormRequest& geoRequest = transport.requests[0];
        EXPECT_EQ(geoRequest.verb, HttpVerb::Get);
        EXPECT_TRUE(geoRequest.userAgent.empty());
        EXPECT_EQ(geoRequest.contentTypeLine, "Content-Type: application/json");
        const FormRequest& config = transport.requests[1];
        EXPECT_EQ(config.url,
                  std::string("https://") + host +
                      "/?action=config_service.urls&app_id=2520&config_no=1.0.0&is_https=1")
            << geo.text;
        EXPECT_EQ(config.verb, HttpVerb::Post);
        EXPECT_EQ(config.userAgent, kStandardUserAgent);
        EXPECT_EQ(config.contentTypeLine, kQuotedNamesContentType);
        EXPECT_TRUE(config.fields.empty());
    }
}

TEST(EndpointDiscovery, KeysAreRewrittenAndLaterEntriesWin) {
    TempDir dir;
    // Dots, spaces and asterisks each become one underscore, so "productservice.*" ends in two.
    // "api.z593" and "api_z593" therefore meet in the same key, and the entry that comes later in
    // the answer supplies its value.
    FakeTransport transport =
        Services(OkReply(R"({"country":"China"})"),
                 OkReply(ConfigAnswer(R"({"key":"productservice.*","value":"http://p"},)"
                                      R"({"key":"publicsoft download","value":"http://d"},)"
                                      R"({"key":"api.z593","value":"http://first"},)"
                                      R"({"key":"api_z593","value":"http://second"},)"
                                      R"({"key":"login","value":"http://l"})")));
    EndpointDiscovery discovery(transport, dir.path(), kHosts);
    UrlTable table;
    discovery.DiscoverEndpoints(table);
    EXPECT_EQ(table.Value("productservice__"), "http://p");
    EXPECT_EQ(table.Value("publicsoft_download"), "http://d");
    EXPECT_EQ(table.Value("api_z593"), "http://second");
    EXPECT_EQ(table.Value("login"), "http://l");
    // A known key that the answer does not mention keeps an empty value.
    EXPECT_EQ(table.Value("reg_user"), "");
    // The version from the answer is stored in the same file as the addresses. The "-" is the
    // default, which would show that no version was found.
    EXPECT_EQ(ReadProfileString(discovery.UrlTablePath(), "VERSION", "config_no", "-", 99), "2.0");
    EXPECT_EQ(RewriteUrlKey("a.b c*d"), "a_b_c_d");
}

TEST(EndpointDiscovery, LongValuesAreCutTo259Characters) {
    TempDir dir;
    // The prefix has 9 characters, so the value is 300 long and loses its last 41 on the way into
    // the table.
    const std::string value = "http://h/" + std::string(291, 'v');
    FakeTransport transport = Services(
        OkReply("{}"), OkReply(ConfigAnswer(R"({"key":"login","value":")" + value + R"("})")));
    UrlTable table;
    EndpointDiscovery(transport, dir.path(), kHosts).DiscoverEndpoints(table);
    EXPECT_EQ(table.Value("login"), value.substr(0, 259));
}

TEST(EndpointDiscovery, AnswersThatWriteLittleOrNothing) {
    // Each case pairs one configuration answer with what should be left on disk and in the table.
    // A version of "-" means that the file gave none, either because it is absent or because the
    // answer's version was missing or empty.
    struct Case {
        const char* name;
        std::string answer;
        bool fileExists;
        const char* version;
        const char* login;
        // The default lets most rows leave this out and still check that reg_user stayed empty. In
        // the last row that matters: its key with a line feed and its value with a line feed could
        // each have set reg_user or login through an extra line in the file, yet the plain login
        // entry after them is still taken.
        const char* regUser = "";
    } cases[] = {
        {"empty version", ConfigAnswer(R"({"key":"login","value":"u"})", ""), true, "-", "u"},
        {"no urls", R"({"code":0,"msg":"success","data":{"version":"3"}})", true, "3", ""},
        {"missing code counts as 0",
         R"({"msg":"success","data":{"urls":[{"key":"login","value":"u"}]}})", true, "-", "u"},
        {"code other than 0",
         R"({"code":5,"msg":"success","data":{"version":"3","urls":[{"key":"login","value":"u"}]}})",
         false, "-", ""},
        {"msg other than success", R"({"code":0,"msg":"Success","data":{"version":"3"}})", false,
         "-", ""},
        {"not JSON", "<html>", false, "-", ""},
        {"urls without login", ConfigAnswer(R"({"key":"reg_user","value":"r"})"), true, "2.0", "",
         "r"},
        {"entries that would add lines are skipped",
         ConfigAnswer(R"({"key":"login\n[url]\nreg_user","value":"x"},{"key":"a=b","value":"x"},)"
                      R"({"key":"reg_user","value":"r\nlogin=evil"},{"key":"login","value":"u"})"),
         true, "2.0", "u"},
    };
    for (const Case& c : cases) {
        // A new directory for each case makes the file's presence depend on this answer alone.
        TempDir dir;
        FakeTransport transport = Services(OkReply("{}"), OkReply(c.answer));
        EndpointDiscovery discovery(transport, dir.path(), kHosts);
        // The result is true even for answers that are rejected and leave no file, such as code 5
        // or HTML. It tells that the service replied, not that a table was stored.
        EXPECT_TRUE(discovery.FetchUrlTable()) << c.name;
        EXPECT_EQ(dir.exists("UrlXiaFa.ini"), c.fileExists) << c.name;
        UrlTable table;
        // Loading is also done when no file was written, and the values are then expected to be
        // empty.
        discovery.LoadUrlTable(table);
        EXPECT_EQ(ReadProfileString(discovery.UrlTablePath(), "VERSION", "config_no", "-", 99),
                  c.version)
            << c.name;
        EXPECT_EQ(table.Value("login"), c.login) << c.name;
        EXPECT_EQ(table.Value("reg_user"), c.regUser) << c.name;
    }
}

TEST(EndpointDiscovery, StaleTableIsDeletedWhenTheServiceIsDown) {
    TempDir dir;
    // An address from an earlier run is planted so that its survival would be noticed.
    dir.write("UrlXiaFa.ini", "[url]\nlogin=http://old\n");
    FakeTransport transport =
        Services(OkReply("{}"), FormReply{FormOutcome::TransportError, 0, {}, "refused"});
    EndpointDiscovery discovery(transport, dir.path(), kHosts);
    UrlTable table;
    discovery.DiscoverEndpoints(table);
    // Old addresses are not kept as a fallback: when the configuration request fails, both the
    // file and the table end up without them.
    EXPECT_FALSE(dir.exists("UrlXiaFa.ini"));
    EXPECT_EQ(table.Value("login"), "");
    EXPECT_FALSE(discovery.FetchUrlTable());
    EXPECT_EQ(discovery.Failure(), "refused") << "the reason, for the command line";

    FakeTransport refusing =
        Services(OkReply("{}"), FormReply{FormOutcome::HttpStatus, 500, {}, {}});
    EndpointDiscovery refused(refusing, dir.path(), kHosts);
    EXPECT_FALSE(refused.FetchUrlTable());
    // This reply carries no error text, so the reason is formed from the status code, whereas the
    // transport error above passes its own text through.
    EXPECT_EQ(refused.Failure(), "HTTP status 500");
}

// Members are destroyed in reverse order, so the transport goes first, then the simulator, and the
// directory holding the certificate file last.
class DiscoveryAgainstSimulator : public ::testing::Test {
  protected:
    // A failed ASSERT only returns from this function, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. Without that they would go on to use a null transport.
    void Start(sim::SimOptions options) {
        ASSERT_TRUE(testing::StartSimulatorOnFreePorts(simulator, options));
        HttpOptions http;
        // The certificate is taken from the running simulator, so it can be written only after the
        // start. Each start overwrites the file and builds a new transport with it.
        http.caFile = dir.write("ca.pem", simulator->CaPem());
        transport = std::make_unique<CurlHttpTransport>(http);
    }
    // The ports are read from the current simulator, so this needs a completed Start and has to be
    // called again after a restart.
    DiscoveryHosts Hosts() const {
        const auto& ports = simulator->Ports();
        return {simulator->HostPort(ports.geo), simulator->HostPort(ports.china),
                simulator->HostPort(ports.global)};
    }

    TempDir dir;
    std::unique_ptr<sim::ServicesSimulator> simulator;
    std::unique_ptr<CurlHttpTransport> transport;
};

TEST_F(DiscoveryAgainstSimulator, FindsTheNineEndpointsOnTheChosenBase) {
    for (const char* country : {"China", "France"}) {
        sim::SimOptions options;
        options.country = country;
        ASSERT_NO_FATAL_FAILURE(Start(options));
        EndpointDiscovery discovery(*transport, dir.path(), Hosts());
        EXPECT_EQ(discovery.LookupCountry(), country);
        UrlTable table;
        discovery.DiscoverEndpoints(table);
        EXPECT_EQ(discovery.Failure(), "");
        // The port tells the two bases apart, since all of them share the address 127.0.0.1.
        const int port =
            std::string(country) == "China" ? simulator->Ports().china : simulator->Ports().global;
        const std::string base = "https://127.0.0.1:" + std::to_string(port);
        // The packages come from the simulator's download service, a server of its own.
        const std::string downloads =
            "http://127.0.0.1:" + std::to_string(simulator->Ports().download) + "/download/";
        for (std::string_view key : kUsedUrlKeys) {
            // These two keys point at packages, so they are expected under the download server's
            // plain http address and not under the chosen base.
            const bool download =
                key == "downloaddiagsoftwsnew_action" || key == "publicsoft_download";
            EXPECT_TRUE(table.Value(key).starts_with(download ? downloads : base))
                << key << " " << table.Value(key);
        }
        // The user service address has no slash at its end, while config_urls is the same base
        // with one.
        EXPECT_EQ(table.Value(kUrlKeyUserService), base);
        EXPECT_EQ(table.Value("config_urls"), base + "/");
        simulator->Stop();
    }
}

TEST_F(DiscoveryAgainstSimulator, ServiceFaultsLeaveAnEmptyTable) {
    // Each text names the service before the colon and the fault after it. The four cover a bad
    // status, an unreadable body, a lost connection and a readable answer with a nonzero code.
    const char* faults[] = {"config:status=500", "config:notjson", "config:drop", "config:code=7"};
    for (const char* text : faults) {
        sim::SimOptions options;
        std::string service, error;
        sim::Fault fault;
        ASSERT_TRUE(sim::ParseFaultSwitch(text, service, fault, error)) << error;
        options.faults.emplace_back(service, fault);
        ASSERT_NO_FATAL_FAILURE(Start(options));
        // The old file is written anew in each round, because a correct round deletes it.
        dir.write("UrlXiaFa.ini", "[url]\nlogin=http://old\n");
        UrlTable table;
        EndpointDiscovery(*transport, dir.path(), Hosts()).DiscoverEndpoints(table);
        EXPECT_EQ(table.Value("login"), "") << text;
        EXPECT_FALSE(dir.exists("UrlXiaFa.ini")) << text;
        simulator->Stop();
    }
}

TEST_F(DiscoveryAgainstSimulator, SlowAnswersArriveAndStalledOnesEnd) {
    // The two delays lie on either side of the one-second limit set below: 300 ms must be
    // tolerated and 4000 ms must not.
    sim::SimOptions options;
    options.country = "China";
    options.faults.emplace_back(
        "geo",
        sim::Fault{
            .delayMs = 300, .status = 0, .notJson = false, .drop = false, .code = std::nullopt});
    options.faults.emplace_back(
        "config",
        sim::Fault{
            .delayMs = 4000, .status = 0, .notJson = false, .drop = false, .code = std::nullopt});
    ASSERT_NO_FATAL_FAILURE(Start(options));
    // Only the country is looked up here, so the long configuration delay is not met.
    EndpointDiscovery slow(*transport, dir.path(), Hosts());
    EXPECT_EQ(slow.LookupCountry(), "China");

    HttpOptions impatient;
    impatient.caFile = dir.file("ca.pem");
    // The geolocation answer still arrives within this second, but the configuration service stays
    // silent for four, so the transfer is given up and the fetch reports failure.
    impatient.lowSpeedSeconds = 1;
    CurlHttpTransport stalled(impatient);
    EXPECT_FALSE(EndpointDiscovery(stalled, dir.path(), Hosts()).FetchUrlTable());
}

TEST_F(DiscoveryAgainstSimulator, GeolocationFaultsFallBackToTheChinaBase) {
    for (const char* text : {"geo:notjson", "geo:status=502", "geo:drop"}) {
        sim::SimOptions options;
        // With a working lookup France would lead to the global port, so finding the China port
        // below proves that the fallback was taken.
        options.country = "France";
        std::string service, error;
        sim::Fault fault;
        ASSERT_TRUE(sim::ParseFaultSwitch(text, service, fault, error)) << error;
        options.faults.emplace_back(service, fault);
        ASSERT_NO_FATAL_FAILURE(Start(options));
        EndpointDiscovery discovery(*transport, dir.path(), Hosts());
        // A failed lookup is reported as an empty country, the same value that selects the China
        // host.
        EXPECT_EQ(discovery.LookupCountry(), "") << text;
        UrlTable table;
        discovery.DiscoverEndpoints(table);
        EXPECT_TRUE(table.Value("login").starts_with("https://127.0.0.1:" +
                                                     std::to_string(simulator->Ports().china)))
            << text;
        simulator->Stop();
    }
}

}  // namespace
}  // namespace updatedeck
