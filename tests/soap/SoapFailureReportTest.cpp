// The failure report's table, the classification of runtime failures, and small helpers.
#include <gtest/gtest.h>

#include "SoapTestSupport.h"
#include "soap/ProductType.h"
#include "soap/SoapEndpoints.h"
#include "soap/SoapErrorClassifier.h"
#include "soap/SoapFailureReport.h"
#include "soap/SoapTrace.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

using Key = std::optional<std::string>;

// Follows a failed call from the runtime's raw result to what the user is shown. ClassifyFailure
// turns a runtime failure into an optional fault record, SoapFailureMessageKey picks a text key
// from the outcome for one of two report variants, and SoapFailureReport sends the text to a
// message sink, either as a plain message or as a connection failure. The helper below builds the
// failed outcomes for these tests, varying only the fault's code and text. The remaining tests
// cover endpoint addresses, the product type taken from a serial number, and the masking of
// secrets in traces.
SoapCallOutcome Failed(std::optional<std::string> code, std::optional<std::string> text) {
    return SoapCallOutcome{false, 28, SoapFaultRecord{std::move(code), std::move(text)}, 5,
                           std::nullopt};
}

TEST(SoapFailureReport, ConditionsInTableOrderForBothVariants) {
    struct Case {
        const char* name;
        SoapCallOutcome outcome;
        Key login;
        Key main;
    };
    // An empty key means that nothing is shown. The variants part only where a fault record exists
    // but its text is absent or unlisted: Login falls back to RequestFailed, MainWindow stays
    // silent. Without any record both say RequestFailed. Texts are matched with their letter case,
    // so "Host Not Found" counts as unlisted while "Host not found" does not.
    const std::vector<Case> cases = {
        {"no fault record",
         {false, 28, std::nullopt, 5, std::nullopt},
         "RequestFailed",
         "RequestFailed"},
        {"error code silences a listed text", Failed("errorcode:000000", "Timeout"), {}, {}},
        {"error code silences no text", Failed("errorcode:000000", std::nullopt), {}, {}},
        {"error code compared exactly", Failed("Errorcode:000000", "Timeout"), "ServeTimeOut",
         "ServeTimeOut"},
        {"text absent", Failed("SOAP-ENV:Server", std::nullopt), "RequestFailed", {}},
        {"host not found", Failed({}, "Host not found"), "ConnectServeFailed",
         "ConnectServeFailed"},
        {"try again", Failed({}, "Try Again"), "TryAgain", "TryAgain"},
        {"no recovery", Failed({}, "No Recovery"), "NoAnswer", "NoAnswer"},
        {"no data", Failed({}, "No Data"), "NoData", "NoData"},
        {"no address", Failed({}, "No Address"), "NoAddress", "NoAddress"},
        {"timeout", Failed({}, "Timeout"), "ServeTimeOut", "ServeTimeOut"},
        {"letter case differs", Failed({}, "Host Not Found"), "RequestFailed", {}},
        {"other text", Failed({}, "Connection refused"), "RequestFailed", {}},
        {"status 0 shows nothing", {false, 0, std::nullopt, 5, std::nullopt}, {}, {}},
        {"success shows nothing", {true, 0, std::nullopt, 1, std::nullopt}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SoapFailureMessageKey(c.outcome, SoapReportVariant::Login), c.login);
        EXPECT_EQ(SoapFailureMessageKey(c.outcome, SoapReportVariant::MainWindow), c.main);
    }
}

// A failure to reach the service is reported as one, so that the desktop's box can offer the
// system check; a fault the service itself sent is an ordinary message.
TEST(SoapFailureReport, FailuresToReachTheServiceAreToldApart) {
    // Keeps the two kinds of message in separate lists, so a test can tell which method was
    // called.
    struct Sink : MessageSink {
        void ShowMessage(const std::string& text, const std::string&) override {
            plain.push_back(text);
        }
        void ShowConnectionFailure(const std::string& text, const std::string&) override {
            connection.push_back(text);
        }
        std::vector<std::string> plain, connection;
    };
    const struct {
        const char* name;
        SoapCallOutcome outcome;
        // True if the message should arrive through ShowConnectionFailure.
        bool connection;
    } cases[] = {
        {"refused connection", Failed({}, "Connection refused"), true},
        {"no fault record", {false, 28, std::nullopt, 5, std::nullopt}, true},
        {"name not found over HTTP",
         {false, 29, SoapFaultRecord{{}, "Host not found"}, 5, std::nullopt},
         true},
        {"time-out", {false, -1, SoapFaultRecord{{}, "Timeout"}, 5, std::nullopt}, true},
        {"the service's own fault",
         {false, 12, SoapFaultRecord{"SOAP-ENV:Server", "x"}, 1, std::nullopt},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sink sink;
        // Login is used because it has a message for every case here; with MainWindow the unlisted
        // texts "Connection refused" and "x" would show nothing, leaving both lists empty.
        SoapFailureReport(c.outcome, SoapReportVariant::Login, testing::KeyNamedTexts(), sink, "T");
        EXPECT_EQ(sink.connection.size(), c.connection ? 1u : 0u);
        // Together with the check above this asks for exactly one message, never the same failure
        // in both forms.
        EXPECT_EQ(sink.plain.size(), c.connection ? 0u : 1u);
    }
}

TEST(SoapFailureReport, ShowsTheStartUpTextWithTheGivenTitle) {
    testing::RecordingMessageSink sink;
    SoapFailureReport(Failed({}, "No Data"), SoapReportVariant::MainWindow,
                      testing::KeyNamedTexts(), sink, "UpdateDeck");
    // The texts used here are named after their keys, so the key chosen for "No Data" can be read
    // straight from the message.
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"NoData"});
    EXPECT_EQ(sink.titles(), std::vector<std::string>{"UpdateDeck"});
}

TEST(SoapErrorClassifier, TimeOutsBecomeTheReportTextAndOtherTextsPass) {
    struct Case {
        RuntimeFailure failure;
        std::optional<std::string> text;
    };
    // The last flag decides: where it is set, the text becomes "Timeout" whatever the runtime
    // said, so "Operation timed out after 5001 milliseconds" ends up as a text the report's table
    // lists. Where it is clear, the text passes through unchanged, an absent one included.
    const std::vector<Case> cases = {
        {{28, true, "SOAP-ENV:Client", "Host not found", false}, "Host not found"},
        {{-1, false, {}, {}, true}, "Timeout"},
        {{-1, true, "SOAP-ENV:Client", "Operation timed out after 5001 milliseconds", true},
         "Timeout"},
        {{28, true, {}, "Connection refused", false}, "Connection refused"},
        {{28, true, {}, std::nullopt, false}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.text.value_or("<none>"));
        const auto record = ClassifyFailure(c.failure);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->text, c.text);
        // The code is kept even when the text is replaced.
        EXPECT_EQ(record->code, c.failure.code);
    }
    // With neither flag set there is no record at all, which the report handles as its "no fault
    // record" case.
    EXPECT_FALSE(ClassifyFailure({-1, false, {}, {}, false}));
}

TEST(SoapEndpoints, CallSitesUseTheirUrlTableKeys) {
    // Echoes the key inside the address, so each expected endpoint shows which key the call site
    // asked for.
    const UrlLookup lookup = [](const std::string& key) { return "http://h/" + key; };
    EXPECT_EQ(UserInfoTarget(lookup).endpoint, "http://h/api_z593/services/sysUserService");
    EXPECT_EQ(RegisteredProductsTarget(lookup).endpoint, "http://h/productservice__");
    EXPECT_EQ(LatestDiagSoftsTarget(lookup).endpoint, "http://h/z593slatediagsoftservice__");
    EXPECT_EQ(LatestPublicSoftsTarget(lookup).endpoint, "http://h/z593slatepublicsoftservice__");
    EXPECT_EQ(HistoryDiagSoftsTarget(lookup).endpoint, "http://h/queryLatestDiagSofts");
    EXPECT_TRUE(HistoryDiagSoftsTarget(lookup).applyTls);

    SoapSettings settings;
    settings.productHost = "p:1";
    settings.accountHost = "a:2";
    // Takes no lookup: the address is built from the product host in the settings, and TLS
    // settings are not applied to it.
    const SoapTarget refresh = RefreshDiagSoftsTarget(settings);
    EXPECT_EQ(refresh.endpoint, "http://p:1/services/z593SlateDiagSoftService");
    EXPECT_FALSE(refresh.applyTls);
    // Compared as one string, so the order and the single spaces count: five services on the
    // product host, then three on the account host.
    EXPECT_EQ(DefaultEndpointList(settings),
              "http://p:1/services/productService http://p:1/services/sysProductService "
              "http://p:1/services/sysUserService http://p:1/services/z593SlateDiagSoftService "
              "http://p:1/services/z593SlatePublicSoftService http://a:2/services/bindingservice "
              "http://a:2/services/loginservice http://a:2/services/usersecurityservice");
}

TEST(SoapProductType, ChosenFromTheSerialNumber) {
    // The fifth character settles it: 97819 alone is enough for HB1TF, while 9781, one character
    // shorter, and an empty serial number get the other type.
    const std::pair<const char*, const char*> cases[] = {
        {"978190000001", "HB1TF"},
        {"97819", "HB1TF"},
        {"978100000001", "Multi-system Scanner"},
        {"9781", "Multi-system Scanner"},
        {"", "Multi-system Scanner"},
    };
    for (const auto& [serial, type] : cases) {
        EXPECT_EQ(ProductTypeForSerial(serial), type) << serial;
    }
}

TEST(SoapTrace, SignAndTokenAreMasked) {
    const std::string masked = MaskSoapSecrets(
        "<cc id=\"_1\">10001</cc><sign id=\"_2\">0123abcd</sign><x>tok-en and tok-en</x>",
        "tok-en");
    // The sign is found by its element and the token by its value, wherever it occurs. Every mask
    // has eight asterisks, so the six characters of tok-en do not show their length.
    EXPECT_EQ(masked,
              "<cc id=\"_1\">10001</cc><sign id=\"_2\">********</sign>"
              "<x>******** and ********</x>");
}

TEST(SoapTrace, AuthorizationHeadersAreMasked) {
    const std::string masked = MaskSoapSecrets(
        "CONNECT h:443 HTTP/1.1\r\nProxy-Authorization: Basic dXNlcjpwQHNz\r\n"
        "authorization:Basic eDp5\r\nX-Authorization-Hint: keep\r\n\r\n<a>b:c</a>",
        "");
    // The header name matches in any letter case and with or without a space after the colon; the
    // value is masked up to the line's end and the CRLF stays. A longer name that merely contains
    // Authorization, and colons elsewhere, are left alone.
    EXPECT_EQ(masked,
              "CONNECT h:443 HTTP/1.1\r\nProxy-Authorization: ********\r\n"
              "authorization:********\r\nX-Authorization-Hint: keep\r\n\r\n<a>b:c</a>");
}

}  // namespace
}  // namespace updatedeck
