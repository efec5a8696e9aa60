#include <gtest/gtest.h>

#include "FakeTransport.h"
#include "RawHttpServer.h"
#include "ServicesSimulator.h"
#include "net/AccountApi.h"
#include "net/CurlHttpTransport.h"
#include "net/UrlKeys.h"
#include "support/RecordingMessageSink.h"
#include "support/SimulatorStart.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::FakeTransport;
using testing::OkReply;
using testing::RecordingMessageSink;

// Passed to AccountApi as its clock, which makes the time field predictable. tm_year counts from
// 1900 and tm_mon from 0, so month 2 is March and the stamp is 2024030509; the 30 minutes do not
// appear in it.
std::tm FixedTime() {
    std::tm time{};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 30;
    return time;
}

// Goes through a real ini file, so the tests cover the same loading path as a stored table. Load()
// has to take in everything it needs, because the directory object ends with this function while
// the table lives on. An empty argument writes the key with no value.
UrlTable TableWith(const std::string& login, const std::string& regUser) {
    testing::TempDir dir;
    const std::string path =
        dir.write("UrlXiaFa.ini", "[url]\nlogin=" + login + "\nreg_user=" + regUser + "\n");
    UrlTable table;
    table.Load(path);
    return table;
}

SessionState SignedOutSession() {
    SessionState session;
    session.userName = "owner";
    // The last letter is two bytes in UTF-8, so a transport or form step that re-encoded the
    // password would show up in the comparisons.
    session.loginPassword = "pa\xC3\x9F";
    session.userId = "old-id";
    session.token = "old-token";
    return session;
}

// Leaves loginPassword out, so tests may change it and still use this check.
void ExpectUnchanged(const SessionState& session, const std::string& context) {
    EXPECT_EQ(session.userName, "owner") << context;
    EXPECT_EQ(session.userId, "old-id") << context;
    EXPECT_EQ(session.token, "old-token") << context;
}

TEST(AccountApi, HourStampIsTenDigits) {
    EXPECT_EQ(HourStamp(FixedTime()), "2024030509");
}

TEST(AccountApi, LoginSendsItsFieldsInOrder) {
    FakeTransport transport([](const FormRequest&) { return OkReply("{\"code\":1}"); });
    const UrlTable table = TableWith("https://a.test/login", "https://a.test/reg");
    SessionState session = SignedOutSession();
    RecordingMessageSink sink;
    AccountApi(transport, table, session, sink, FixedTime).AccountLogin();
    // An assertion that stops the test, because the next line indexes the first request. The
    // reply's code 1 plays no part here; only what was sent is examined.
    ASSERT_EQ(transport.requests.size(), 1u);
    const FormRequest& request = transport.requests[0];
    EXPECT_EQ(request.url, "https://a.test/login");
    EXPECT_EQ(request.verb, HttpVerb::Post);
    EXPECT_EQ(request.userAgent, kStandardUserAgent);
    EXPECT_EQ(request.style, FormStyle::QuotedNames);
    const std::vector<std::pair<std::string, std::string>> expected = {{"login_key", "owner"},
                                                                       {"password", "pa\xC3\x9F"},
                                                                       {"app_id", "2520"},
                                                                       {"time", "2024030509"}};
    ASSERT_EQ(request.fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(request.fields[i].name, expected[i].first);
        EXPECT_EQ(request.fields[i].value, expected[i].second);
    }
}

// Two refusal codes give "383", an unusable URL gives "error", and all other failures here give an
// empty string. The code must be a JSON number: {"code":"0"} holds a string and is not taken as
// success. In each case the session stays as it was and nothing is shown, so telling the user is
// left to the caller.
TEST(AccountApi, LoginResults) {
    struct Case {
        const char* name;
        FormReply reply;
        const char* result;
    } cases[] = {
        {"refused 100011", OkReply(R"({"code":100011})"), "383"},
        {"refused 100001", OkReply(R"({"code":100001})"), "383"},
        {"other code", OkReply(R"({"code":1})"), ""},
        {"code not a number", OkReply(R"({"code":"0"})"), ""},
        {"not JSON", OkReply("<html>"), ""},
        {"bad URL", {FormOutcome::BadUrl, 0, {}, {}}, "error"},
        {"no connection", {FormOutcome::NoConnection, 0, {}, {}}, ""},
        {"transport error", {FormOutcome::TransportError, 0, {}, "reset"}, ""},
        {"status", {FormOutcome::HttpStatus, 500, {}, {}}, ""},
    };
    const UrlTable table = TableWith("https://a.test/login", "");
    for (const Case& c : cases) {
        FakeTransport transport([&](const FormRequest&) { return c.reply; });
        SessionState session = SignedOutSession();
        RecordingMessageSink sink;
        EXPECT_EQ(AccountApi(transport, table, session, sink, FixedTime).AccountLogin(), c.result)
            << c.name;
        ExpectUnchanged(session, c.name);
        EXPECT_TRUE(sink.empty()) << c.name;
    }
}

TEST(AccountApi, LoginSuccessReplacesTheSessionAccount) {
    FakeTransport transport([](const FormRequest&) {
        return OkReply(
            R"({"code":0,"data":{"user":{"user_name":"Zh\u00e8ng","user_id":4711},"token":"t0k"}})");
    });
    const UrlTable table = TableWith("https://a.test/login", "");
    SessionState session = SignedOutSession();
    RecordingMessageSink sink;
    EXPECT_EQ(AccountApi(transport, table, session, sink, FixedTime).AccountLogin(), "0");
    // The name from the reply replaces the one typed at sign-in, so "owner" is gone after this
    // login.
    EXPECT_EQ(session.userName, "Zh\xC3\xA8ng");
    EXPECT_EQ(session.userId, "4711");
    EXPECT_EQ(session.token, "t0k");
}

TEST(AccountApi, CreateResults) {
    struct Case {
        const char* name;
        FormReply reply;
        bool created;
        const char* result;
        const char* message;  // nullptr: nothing shown
    } cases[] = {
        {"created", OkReply(R"({"code":0,"data":{"uname":"new","user_id":"9","token":"t"}})"), true,
         "0", nullptr},
        {"name taken", OkReply(R"({"code":1024,"debug_msg":"taken"})"), false, "383", nullptr},
        {"other code", OkReply("{\"code\":2,\"debug_msg\":\"\xE7\x94\xA8\xE6\x88\xB7\"}"), false,
         "keep", "\xE7\x94\xA8\xE6\x88\xB7"},
        {"transport error",
         {FormOutcome::TransportError, 0, {}, "Connection reset"},
         false,
         "keep",
         "Connection reset"},
        {"bad URL", {FormOutcome::BadUrl, 0, {}, {}}, false, "keep", nullptr},
        {"no connection", {FormOutcome::NoConnection, 0, {}, {}}, false, "keep", nullptr},
        {"name not resolved",
         {FormOutcome::NoConnection, 0, {}, "Could not resolve host: reg.invalid"},
         false,
         "keep",
         "Could not resolve host: reg.invalid"},
        {"status", {FormOutcome::HttpStatus, 404, {}, {}}, false, "keep", nullptr},
        {"not JSON", OkReply("busy"), false, "keep", nullptr},
    };
    const UrlTable table = TableWith("", "https://a.test/reg");
    for (const Case& c : cases) {
        FakeTransport transport([&](const FormRequest&) { return c.reply; });
        SessionState session = SignedOutSession();
        RecordingMessageSink sink;
        std::string result = "keep";
        EXPECT_EQ(AccountApi(transport, table, session, sink, FixedTime)
                      .AccountCreate("new", "pw", "a@b.test", result, "Title"),
                  c.created)
            << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        if (c.message) {
            ASSERT_EQ(sink.count(), 1u) << c.name;
            EXPECT_EQ(sink.texts()[0], c.message) << c.name;
            EXPECT_EQ(sink.titles()[0], "Title") << c.name;
        } else {
            EXPECT_TRUE(sink.empty()) << c.name;
        }
        if (c.created) {
            EXPECT_EQ(session.userName, "new");
            EXPECT_EQ(session.userId, "9");
            EXPECT_EQ(session.token, "t");
        } else {
            ExpectUnchanged(session, c.name);
        }
        const std::vector<std::string> names = {"password", "login_name", "app_id", "email",
                                                "time"};
        ASSERT_EQ(transport.requests.at(0).fields.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(transport.requests[0].fields[i].name, names[i]);
        }
        EXPECT_EQ(transport.requests[0].fields[3].value, "a@b.test");
        EXPECT_EQ(transport.requests[0].fields[4].value, "2024030509");
    }
}

// The password goes only to https, unless the settings allow plain HTTP; a refused URL sends
// nothing at all and says why.
TEST(AccountApi, PasswordOnlyOverTls) {
    // The scheme is compared without regard to case, and the switch opens only http: with it on,
    // ftp is still refused. A URL without a scheme is not refused here but passed on, so that the
    // transport can report it as bad, which login turns into "error". The empty results come from
    // the status 500 that the fake gives for usable URLs.
    struct Case {
        const char* url;
        bool allowPlainHttp;
        bool reachesTransport;
        const char* loginResult;
    } cases[] = {
        {"https://a.test/acc", false, true, ""},
        {"HTTPS://a.test:8443/acc", false, true, ""},
        {"http://a.test/acc", false, false, kPasswordNeedsTls},
        {"HTTP://a.test/acc", false, false, kPasswordNeedsTls},
        {"ftp://a.test/acc", false, false, kPasswordNeedsTls},
        {"ftp://a.test/acc", true, false, kPasswordNeedsTls},
        {"http://a.test/acc", true, true, ""},
        {"", false, true, "error"},  // no URL table: the transport's bad URL, as before
        {"a.test/acc", false, true, "error"},
    };
    for (const Case& c : cases) {
        FakeTransport transport([](const FormRequest& request) {
            const bool bad = request.url.empty() || request.url.starts_with("a.test");
            return FormReply{bad ? FormOutcome::BadUrl : FormOutcome::HttpStatus, 500, {}, {}};
        });
        const UrlTable table = TableWith(c.url, c.url);
        SessionState session = SignedOutSession();
        RecordingMessageSink sink;
        AccountApi api(transport, table, session, sink, FixedTime);
        api.AllowPlainHttp(c.allowPlainHttp);
        EXPECT_EQ(api.AccountLogin(), c.loginResult) << c.url;
        std::string result = "keep";
        EXPECT_FALSE(api.AccountCreate("n", "pw", "e@x.test", result, "T")) << c.url;
        // Comparing through string_view compares the characters; two const char pointers would be
        // compared by address.
        const bool refused = std::string_view(c.loginResult) == kPasswordNeedsTls;
        // AccountCreate returns false for every failure, so the refusal reaches the caller through
        // the result string, while other failures leave "keep" in place.
        EXPECT_EQ(result, refused ? kPasswordNeedsTls : "keep") << c.url;
        // Login and create are both tried on each URL, so the transport sees either two requests
        // or none.
        EXPECT_EQ(transport.requests.size(), c.reachesTransport ? 2u : 0u) << c.url;
        EXPECT_TRUE(sink.empty()) << c.url << ": the callers show the refusal";
        ExpectUnchanged(session, c.url);
    }
}

// Over a real socket: a plain listener sees no connection until the switch allows it.
TEST(AccountApi, PlainHttpListenerGetsNoPasswordUnlessAllowed) {
    const std::string signedIn =
        R"({"code":0,"data":{"user":{"user_name":"u","user_id":"1"},"token":"t"}})";
    // The length is computed from the body, so the JSON above can change without breaking the
    // reply.
    testing::RawHttpServer server(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(signedIn.size()) +
        "\r\nConnection: close\r\n\r\n" + signedIn);
    const UrlTable table = TableWith(server.url("/login"), server.url("/reg"));
    SessionState session = SignedOutSession();
    RecordingMessageSink sink;
    CurlHttpTransport transport(HttpOptions{});
    AccountApi api(transport, table, session, sink);
    EXPECT_EQ(api.AccountLogin(), kPasswordNeedsTls);
    // Counted before the switch is turned on: the refusal happens before a connection is opened,
    // not merely before the password is written.
    EXPECT_EQ(server.connections(), 0u);
    api.AllowPlainHttp(true);
    EXPECT_EQ(api.AccountLogin(), "0");
    const auto requests = server.requests(1);
    ASSERT_EQ(requests.size(), 1u);
    // The password bytes do appear in this request, which shows that the listener would have
    // recorded them on the first attempt as well.
    EXPECT_NE(requests[0].find("pa\xC3\x9F"), std::string::npos);
}

// Runs AccountApi over real TLS against a simulator with one known account. SetUp() starts the
// simulator, saves its CA certificate for curl to verify against, and builds both URLs from the
// port it received. The ASSERT there matters: when the start fails, gtest skips the test body,
// which would otherwise use a null simulator.
class AccountsAgainstSimulator : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::SimOptions options;
        options.dataDir = dir.file("sim");
        options.accounts.push_back({"owner", "r\xC3\xA9ght \xE4\xB8\xAD", "777"});
        ASSERT_TRUE(testing::StartSimulatorOnFreePorts(simulator, options));
        HttpOptions http;
        http.caFile = dir.write("ca.pem", simulator->CaPem());
        transport = std::make_unique<CurlHttpTransport>(http);
        const std::string base = "https://127.0.0.1:" + std::to_string(simulator->Ports().china);
        table = TableWith(base + "/account/login", base + "/account/register");
    }

    // Declared first so that it is destroyed last: the simulator's data folder and the CA file lie
    // inside it, and both the simulator and the transport end before it does.
    testing::TempDir dir;
    std::unique_ptr<sim::ServicesSimulator> simulator;
    std::unique_ptr<CurlHttpTransport> transport;
    UrlTable table;
    RecordingMessageSink sink;
};

TEST_F(AccountsAgainstSimulator, LoginWithTheRightAndWrongPasswords) {
    SessionState session = SignedOutSession();
    AccountApi api(*transport, table, session, sink);
    session.loginPassword = "wrong";
    EXPECT_EQ(api.AccountLogin(), "383");
    ExpectUnchanged(session, "wrong password");
    session.userName = "nobody";
    // An unknown user gives the same "383" as a wrong password, so the caller cannot tell the two
    // apart.
    EXPECT_EQ(api.AccountLogin(), "383");
    session.userName = "owner";
    session.loginPassword = "r\xC3\xA9ght \xE4\xB8\xAD";  // arrives intact as UTF-8
    EXPECT_EQ(api.AccountLogin(), "0");
    EXPECT_EQ(session.userId, "777");
    EXPECT_EQ(session.token.size(), 32u);
    // The token must be the one the simulator keeps for this account, not just some text of the
    // right length.
    EXPECT_EQ(session.token, simulator->State().accounts.Find("owner")->token);
}

TEST_F(AccountsAgainstSimulator, CreateThenTakenThenRefused) {
    SessionState session = SignedOutSession();
    AccountApi api(*transport, table, session, sink);
    std::string result;
    EXPECT_TRUE(api.AccountCreate("fresh", "pw", "f@x.test", result, "T"));
    EXPECT_EQ(result, "0");
    EXPECT_EQ(session.userName, "fresh");
    result = "keep";
    EXPECT_FALSE(api.AccountCreate("fresh", "pw", "f@x.test", result, "T"));
    EXPECT_EQ(result, "383");
    EXPECT_FALSE(api.AccountCreate("other", "pw", "no address", result, "T"));
    // One message after two failures: the taken name is reported only through "383", while the
    // refused address is shown.
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_FALSE(sink.texts()[0].empty());
    // The new account signs in.
    session.loginPassword = "pw";
    // Only the password is set by hand. The user name is still "fresh", put there by the
    // successful create and left alone by the two failures since.
    EXPECT_EQ(api.AccountLogin(), "0");
}

// A table that was never loaded yields empty URLs. They pass the TLS check and are turned down by
// the transport, so login says "error" and create leaves its result untouched.
TEST_F(AccountsAgainstSimulator, EmptyTableGivesErrorAndFalseSilently) {
    const UrlTable empty;
    SessionState session = SignedOutSession();
    AccountApi api(*transport, empty, session, sink);
    EXPECT_EQ(api.AccountLogin(), "error");
    std::string result = "keep";
    EXPECT_FALSE(api.AccountCreate("x", "y", "z@w", result, "T"));
    EXPECT_EQ(result, "keep");
    EXPECT_TRUE(sink.empty());
    ExpectUnchanged(session, "empty table");
}

TEST_F(AccountsAgainstSimulator, ServiceFaults) {
    SessionState session = SignedOutSession();
    session.userName = "owner";
    // These credentials are the right ones, so any result other than "0" below is caused by the
    // fault.
    session.loginPassword = "r\xC3\xA9ght \xE4\xB8\xAD";
    AccountApi api(*transport, table, session, sink);
    const std::pair<const char*, const char*> loginCases[] = {{"login:code=100011", "383"},
                                                              {"login:status=500", ""},
                                                              {"login:notjson", ""},
                                                              {"login:drop", ""},
                                                              {"login:code=5", ""}};
    for (const auto& [text, result] : loginCases) {
        std::string service, error;
        sim::Fault fault;
        // The text is split into the service it applies to and the fault itself, here "login" and
        // what follows the colon. Each round sets a new fault for the same service, and the
        // expected results rely on it taking over from the previous one.
        ASSERT_TRUE(sim::ParseFaultSwitch(text, service, fault, error));
        simulator->State().faults.Set(service, fault);
        EXPECT_EQ(api.AccountLogin(), result) << text;
    }
    // Removes the last login fault, so that only the dropped register connection is in play from
    // here on.
    simulator->State().faults.Clear();
    sim::Fault drop;
    drop.drop = true;
    simulator->State().faults.Set("register", drop);
    std::string result = "keep";
    EXPECT_FALSE(api.AccountCreate("n", "p", "e@x", result, "T"));
    ASSERT_EQ(sink.count(), 1u);  // the broken transfer is a transport error, shown
    EXPECT_EQ(result, "keep");
}

}  // namespace
}  // namespace updatedeck
