// The requests as they go on the wire, compared byte for byte.
#include <gtest/gtest.h>

#include "SoapTestSupport.h"
#include "TestServer.h"
#include "soap/GsoapServiceClient.h"

namespace updatedeck {
namespace {

using testing::CannedSoapServer;
using testing::ReplyEnvelope;
using testing::TestSoapSettings;

// Pins down the exact bytes the SOAP client sends. Each test starts a server that gives one canned
// reply and records what it receives, makes a call through a real client, and then reads the
// recorded request. The expected body is put together from the constant below, an optional header
// and the operation's members, so a change in namespace order, spacing or member order fails the
// comparison. The replies matter only in that they let the call finish; what is checked is mainly
// the request.
const std::string kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:ns1=\"urn:updatedeck:test-services\">";

// The values go in as they are, without escaping, so pass only text free of markup characters. The
// ids are fixed, so a header without cc cannot be built here.
std::string Header(const std::string& cc, const std::string& sign) {
    return "<SOAP-ENV:Header><auth:authenticate xmlns:auth=\"urn:updatedeck:test-services\">"
           "<cc id=\"_1\">" +
           cc + "</cc><sign id=\"_2\">" + sign + "</sign></auth:authenticate></SOAP-ENV:Header>";
}

// The runtime ends every message with a CRLF after the envelope; nothing inside has a break.
std::string Envelope(const std::string& header, const std::string& operation,
                     const std::string& members) {
    // An empty header adds nothing between the envelope's start tag and the body, which is the
    // form expected of an operation that is not signed.
    return kEnvelopeStart + header + "<SOAP-ENV:Body><ns1:" + operation + ">" + members +
           "</ns1:" + operation + "></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n";
}

// The token never appears in an expected body; it shows only through the digest, where it is the
// last part of the signed text.
const SoapAccount kAccount{"10001", "tok-en"};

// A successful answer without any list. The operation has to be the one being called, since the
// response element is named after it.
std::string SoftListReply(const std::string& operation) {
    return ReplyEnvelope("<ns1:" + operation + "Response><return><code>0</code></return></ns1:" +
                         operation + "Response>");
}

TEST(SoapEnvelope, UserInfoRequestHasNoHeaderAndTheHttpFieldsOfTheService) {
    CannedSoapServer server(
        ReplyEnvelope("<ns1:getUserInfoBySerialNoResponse><return><code>0</code></return>"
                      "</ns1:getUserInfoBySerialNoResponse>"));
    GsoapServiceClient client(TestSoapSettings());
    const auto result = client.GetUserInfoBySerialNo({server.Url()}, {"978190000001"});
    ASSERT_TRUE(result.outcome.succeeded);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const httplib::Request& request = requests.front();
    EXPECT_EQ(request.body,
              Envelope("", "getUserInfoBySerialNo", "<serialNo>978190000001</serialNo>"));
    EXPECT_EQ(request.get_header_value("Content-Type"), "text/xml; charset=utf-8");
    // The value is two quote characters, not an absent or blank field.
    EXPECT_EQ(request.get_header_value("SOAPAction"), "\"\"");
    EXPECT_EQ(request.get_header_value("Connection"), "keep-alive");
    // The length counts the CRLF after the envelope too, as that is part of the body.
    EXPECT_EQ(request.get_header_value("Content-Length"), std::to_string(request.body.size()));
    EXPECT_FALSE(request.has_header("Transfer-Encoding"));
    EXPECT_EQ(request.body.find("SOAP-ENV:Header"), std::string::npos);
}

// One signed operation: how to call it, the members it should write, and the digest its header
// should carry.
struct SignedCase {
    const char* operation;
    std::function<void(GsoapServiceClient&, const SoapTarget&)> call;
    std::string members;
    // The joined values and token, and its MD5 as md5sum gives it: worked out outside the
    // program, so a misreading shared by the digest code and these tests cannot pass.
    std::string signedText;
    // Must be worked out again by hand whenever a case's values or the token change; nothing here
    // derives it from the text above.
    const char* sign;
};

TEST(SoapEnvelope, SignedRequestsCarryTheHeaderAndSignTheirValuesInOrder) {
    // In each case the signed text is the member values in the order they are written, with no
    // separator, then the token: 10001 and HB1TF give 10001HB1TFtok-en. Negative numbers keep
    // their minus sign, both in the member and in the signed text.
    const std::vector<SignedCase> cases = {
        {"getRegisteredProductsForSlate",
         [](GsoapServiceClient& c, const SoapTarget& t) {
             c.GetRegisteredProductsForSlate(t, kAccount, {"10001", "HB1TF"});
         },
         "<cc>10001</cc><productType>HB1TF</productType>", "10001HB1TFtok-en",
         "40ea88caa235494435f3c9ed1b8e9705"},
        {"queryLatestDiagSofts",
         [](GsoapServiceClient& c, const SoapTarget& t) {
             c.QueryLatestDiagSofts(t, kAccount, {"10001", "978190000001", 1001, -3});
         },
         "<cc>10001</cc><serialNo>978190000001</serialNo><lanId>1001</lanId>"
         "<defaultLanId>-3</defaultLanId>",
         "10001978190000001"
         "1001"
         "-3"
         "tok-en",
         "0f3b95604e299d0536232b0467480f7e"},
        // Signed from the serial number on, while the header still carries cc.
        {"queryLatestPublicSofts",
         [](GsoapServiceClient& c, const SoapTarget& t) {
             c.QueryLatestPublicSofts(t, kAccount, {"978190000001", 1002, 1001});
         },
         "<serialNo>978190000001</serialNo><lanId>1002</lanId><defaultLanId>1001</defaultLanId>",
         "978190000001"
         "1002"
         "1001"
         "tok-en",
         "5a33ed07d536b21ac9850765c27ed31a"},
        {"queryHistoryDiagSofts",
         [](GsoapServiceClient& c, const SoapTarget& t) {
             c.QueryHistoryDiagSofts(t, kAccount, {"978190000001", -42, 4, 1001});
         },
         "<serialNo>978190000001</serialNo><softId>-42</softId><lanId>4</lanId>"
         "<defaultLanId>1001</defaultLanId>",
         "978190000001"
         "-42"
         "4"
         "1001"
         "tok-en",
         "0370c7fde86af158bf94765e3656a3d4"},
    };
    for (const SignedCase& c : cases) {
        // The signed text serves only this failure message; the comparison below uses the digest.
        SCOPED_TRACE(std::string(c.operation) + " signs " + c.signedText);
        CannedSoapServer server(SoftListReply(c.operation));
        GsoapServiceClient client(TestSoapSettings());
        c.call(client, {server.Url()});
        // Stops here if nothing arrived, because front() on an empty list is undefined. It also
        // shows that the call was sent once, without a repeat.
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests().front().body,
                  Envelope(Header("10001", c.sign), c.operation, c.members));
    }
}

TEST(SoapEnvelope, AHeaderMemberWithoutValueIsLeftOut) {
    CannedSoapServer server(SoftListReply("queryLatestPublicSofts"));
    GsoapServiceClient(TestSoapSettings())
        .QueryLatestPublicSofts({server.Url()}, {"", "tok"}, {"1", 1001, 1001});
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // The sign element must follow the opening tag directly, so even an empty cc element between
    // them would break the match. The sign keeps its id _2 although no _1 comes before it.
    EXPECT_NE(requests.front().body.find(
                  "<auth:authenticate xmlns:auth=\"urn:updatedeck:test-services\"><sign id=\"_2\">"
                  "3ae9a3889c1e5815f2d553552155f142" /* MD5 of "110011001tok" */
                  "</sign></auth:authenticate>"),
              std::string::npos)
        << requests.front().body;
}

TEST(SoapEnvelope, TextIsWrittenAsItsBytesWithOnlyMarkupCharactersEscaped) {
    CannedSoapServer server(ReplyEnvelope(
        "<ns1:getUserInfoBySerialNoResponse><return/></ns1:getUserInfoBySerialNoResponse>"));
    GsoapServiceClient client(TestSoapSettings());
    client.GetUserInfoBySerialNo({server.Url()}, {"Zürich<&>\"'"});
    ASSERT_FALSE(server.requests().empty());
    // The match ends before the two quote characters, so how those are written is left open.
    EXPECT_NE(server.requests().front().body.find("<serialNo>Zürich&lt;&amp;&gt;"),
              std::string::npos)
        << server.requests().front().body;
}

}  // namespace
}  // namespace updatedeck
