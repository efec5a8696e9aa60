// How replies are read: order, duplicates, unknown elements, absent members, lists.
#include <gtest/gtest.h>

#include "SoapTestSupport.h"
#include "TestServer.h"
#include "soap/GsoapServiceClient.h"

namespace updatedeck {
namespace {

using testing::CannedSoapServer;
using testing::ReplyEnvelope;
using testing::TestSoapSettings;

// The canned server never checks a signature, so any account will do for the signed calls made
// here.
const SoapAccount kAccount{"10001", "token"};

// The server is a local, so it must outlive the whole call; the result is built before the server
// is stopped and joined. The explicit endpoint keeps the default hosts of the settings out of
// play.
SoapResult<UserInfoResult> UserInfoFrom(const std::string& reply) {
    CannedSoapServer server(reply);
    return GsoapServiceClient(TestSoapSettings()).GetUserInfoBySerialNo({server.Url()}, {"1"});
}

// The caller passes the complete return element, tags included, whereas UserInfoReply adds those
// tags itself. That lets a case vary everything inside the response element.
SoapResult<SlateSoftListResult> SoftsFrom(const std::string& returnElement) {
    CannedSoapServer server(ReplyEnvelope("<ns1:queryLatestDiagSoftsResponse>" + returnElement +
                                          "</ns1:queryLatestDiagSoftsResponse>"));
    return GsoapServiceClient(TestSoapSettings())
        .QueryLatestDiagSofts({server.Url()}, kAccount, {"10001", "1", 1001, 1001});
}

// The members are pasted in as raw XML, so callers must escape text themselves, as "a &amp; b"
// does below.
std::string UserInfoReply(const std::string& members) {
    return ReplyEnvelope("<ns1:getUserInfoBySerialNoResponse><return>" + members +
                         "</return></ns1:getUserInfoBySerialNoResponse>");
}

TEST(SoapReplyReading, MembersInAnyOrderFirstOccurrenceKeptUnknownSkipped) {
    // The second userName, the nested unknown element and the out-of-order code all sit in one
    // reply. Reading must skip unknown and its child as a unit and still reach code and message
    // behind them.
    const auto result = UserInfoFrom(UserInfoReply(
        "<userName>alice</userName><unknown><deep>x</deep></unknown><email></email>"
        "<cc>10001</cc><userName>bob</userName><code>653</code><message>a &amp; b</message>"));
    ASSERT_TRUE(result.outcome.succeeded);
    EXPECT_EQ(result.value.code, 653);
    // The later "bob" is read past and dropped, so a duplicate never overwrites a value already
    // stored.
    EXPECT_EQ(result.value.userName, "alice");
    EXPECT_EQ(result.value.cc, "10001");
    EXPECT_EQ(result.value.email, "");  // present and empty
    EXPECT_EQ(result.value.message, "a & b");
    // An element missing from the reply leaves the optional unset, while the empty email above
    // gives a set optional holding "". Callers can tell the two apart.
    EXPECT_FALSE(result.value.mobile.has_value());
    EXPECT_FALSE(result.value.data.has_value());
}

// A reply without code still counts as a success and reads as 0, the same value an explicit zero
// gives. The name mixes two-byte and three-byte UTF-8 characters, which must arrive byte for byte,
// without conversion to another character set.
TEST(SoapReplyReading, AbsentCodeReadsZeroAndUtf8TextPassesThrough) {
    const auto result = UserInfoFrom(UserInfoReply("<userName>Jörg 王</userName>"));
    ASSERT_TRUE(result.outcome.succeeded);
    EXPECT_EQ(result.value.code, 0);
    EXPECT_EQ(result.value.userName, "Jörg 王");
}

TEST(SoapReplyReading, ReturnWithAnyTypeAttributeIsRead) {
    // The xsi:type on return names a type that the reply does not define. The element is still
    // read by its position and name, so code 7 comes through. Contrast this with the integer
    // members, whose type attribute is checked.
    const auto result = UserInfoFrom(ReplyEnvelope(
        "<ns1:getUserInfoBySerialNoResponse xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-"
        "instance\"><return xsi:type=\"ns1:SomethingElse\"><code>7</code></return>"
        "</ns1:getUserInfoBySerialNoResponse>"));
    ASSERT_TRUE(result.outcome.succeeded);
    EXPECT_EQ(result.value.code, 7);
}

TEST(SoapReplyReading, Soap12EnvelopeAndAnyYearSchemaAreRead) {
    // The envelope is spelled out by hand because ReplyEnvelope always writes the SOAP 1.1
    // namespace and the soap prefix. Here the prefix is e, the namespace is that of SOAP 1.2, and
    // the schema namespaces carry the year 1999. The xsd:int on code must still be recognised
    // under that older namespace.
    const auto result = UserInfoFrom(
        "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\" "
        "xmlns:ns1=\"urn:updatedeck:test-services\"><e:Body><ns1:getUserInfoBySerialNoResponse>"
        "<return><code xsi:type=\"xsd:int\">5</code></return></ns1:getUserInfoBySerialNoResponse>"
        "</e:Body></e:Envelope>");
    ASSERT_TRUE(result.outcome.succeeded);
    EXPECT_EQ(result.value.code, 5);
}

TEST(SoapReplyReading, AReplyHeaderLeavesNoHeaderInTheNextAttempt) {
    // Replies with a header but no result: every retry must go out as the first one did.
    CannedSoapServer server(
        ReplyEnvelope("<ns1:getUserInfoBySerialNoResponse/>",
                      "<soap:Header><x:t xmlns:x=\"urn:x\">1</x:t></soap:Header>"));
    // This call takes no account, so its request has no header of its own. A header in a later
    // request could then have come from nowhere but the previous reply.
    const auto result =
        GsoapServiceClient(TestSoapSettings()).GetUserInfoBySerialNo({server.Url()}, {"1"});
    EXPECT_FALSE(result.outcome.succeeded);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& request : requests) {
        // Comparing whole bodies catches any state left over from an earlier attempt, while the
        // search below also covers the first request, which this comparison cannot fault.
        EXPECT_EQ(request.body, requests.front().body);
        EXPECT_EQ(request.body.find("Header"), std::string::npos);
    }
}

TEST(SoapReplyReading, TypeAttributeOfAnIntegerMustNameAnIntegerType) {
    // The text is "4" in each row, a valid integer, so the declared type alone decides the
    // outcome. The narrower types short and byte are accepted for an int member, but string is
    // refused even though its content would parse.
    const std::pair<const char*, bool> cases[] = {
        {"xsd:int", true}, {"xsd:short", true}, {"xsd:byte", true}, {"xsd:string", false}};
    for (const auto& [type, succeeds] : cases) {
        SCOPED_TRACE(type);
        const auto result = UserInfoFrom(ReplyEnvelope(
            "<ns1:getUserInfoBySerialNoResponse "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><return><code xsi:type=\"" +
            std::string(type) + "\">4</code></return></ns1:getUserInfoBySerialNoResponse>"));
        // A refused type fails the whole call; it does not leave code at 0 in a reply that
        // otherwise counts as read.
        EXPECT_EQ(result.outcome.succeeded, succeeds);
    }
}

// The number is not cut off at the first bad character: "12a" is an error, not 12. Unlike a reply
// without a return element, it leaves a non-zero status, and it is retried like any other failure,
// so the server sees five requests.
TEST(SoapReplyReading, MalformedIntegerFailsEveryAttempt) {
    CannedSoapServer server(UserInfoReply("<code>12a</code>"));
    const auto result =
        GsoapServiceClient(TestSoapSettings()).GetUserInfoBySerialNo({server.Url()}, {"1"});
    EXPECT_FALSE(result.outcome.succeeded);
    EXPECT_NE(result.outcome.status, 0);
    EXPECT_EQ(result.outcome.attempts, 5);
    EXPECT_EQ(server.requests().size(), 5u);
}

TEST(SoapReplyReading, SoftListWrapperAbsentEmptyOrRepeated) {
    // The flag hasList is kept apart from the ids because an absent wrapper and an empty one both
    // give no entries. The flag alone tells them apart.
    struct Case {
        const char* name;
        std::string returnElement;
        bool hasList;
        std::vector<int> softIds;
    };
    // In the third row the first wrapper gives 9, 9 and 0: equal ids are not merged, and the empty
    // entry still counts with softId at its default. The second wrapper with 77 is dropped whole,
    // not appended.
    const std::vector<Case> cases = {
        {"absent", "<return><code>0</code></return>", false, {}},
        {"empty", "<return><z593SlateSoftList/></return>", true, {}},
        {"duplicates kept in order, second wrapper ignored",
         "<return><z593SlateSoftList><z593SlateSoft><softId>9</softId><softName>A</softName>"
         "<softName>B</softName></z593SlateSoft><z593SlateSoft><softId>9</softId>"
         "</z593SlateSoft><z593SlateSoft/></z593SlateSoftList><z593SlateSoftList>"
         "<z593SlateSoft><softId>77</softId></z593SlateSoft></z593SlateSoftList></return>",
         true,
         {9, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = SoftsFrom(c.returnElement);
        // A failed call ends the test here, since comparing the list of an unread reply would say
        // nothing about the wrapper.
        ASSERT_TRUE(result.outcome.succeeded);
        EXPECT_EQ(result.value.hasSoftList, c.hasList);
        std::vector<int> ids;
        for (const SlateSoft& soft : result.value.z593SlateSoft) {
            ids.push_back(soft.softId);
        }
        EXPECT_EQ(ids, c.softIds);
    }
    // The third row is asked for once more to look inside its entries, so it has to stay at index
    // 2 of the table.
    const auto entries = SoftsFrom(cases[2].returnElement).value.z593SlateSoft;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].softName, "A");
    // The entry came from an element without children. Its optional text is unset, while the plain
    // numbers lanId and versionDetailId have no unset state and read 0.
    const SlateSoft& empty = entries[2];
    EXPECT_FALSE(empty.fileSize || empty.purchased || empty.softName);
    EXPECT_EQ(empty.lanId + empty.versionDetailId, 0);
}

TEST(SoapReplyReading, AllSoftMembersAreRead) {
    // The members come in reverse alphabetical order and each has a value of its own, so two
    // members that were mixed up would show. The negative versionDetailId checks that signed
    // numbers are read.
    const auto result = SoftsFrom(
        "<return><z593SlateSoftList><z593SlateSoft><versionNo>V1.2</versionNo>"
        "<versionDetailId>-5</versionDetailId><softUpdateTime>2026-01-02 03:04:05</softUpdateTime>"
        "<softPackageID>P</softPackageID><softName>N</softName><softId>3</softId>"
        "<softExplain>E</softExplain><softApplicableArea>A</softApplicableArea>"
        "<serverCurrentTime>T</serverCurrentTime><purchased>1</purchased><lanId>1002</lanId>"
        "<freeUseEndTime>F</freeUseEndTime><fileSize>1234</fileSize>"
        "<diagVehicleType>V</diagVehicleType></z593SlateSoft></z593SlateSoftList></return>");
    // The size check guards the index below and also fails if the reply was not read at all.
    ASSERT_EQ(result.value.z593SlateSoft.size(), 1u);
    const SlateSoft& s = result.value.z593SlateSoft[0];
    EXPECT_EQ(s.versionNo, "V1.2");
    EXPECT_EQ(s.versionDetailId, -5);
    EXPECT_EQ(s.softUpdateTime, "2026-01-02 03:04:05");
    EXPECT_EQ(s.softPackageID, "P");
    EXPECT_EQ(s.softName, "N");
    EXPECT_EQ(s.softId, 3);
    EXPECT_EQ(s.softExplain, "E");
    EXPECT_EQ(s.softApplicableArea, "A");
    EXPECT_EQ(s.serverCurrentTime, "T");
    EXPECT_EQ(s.purchased, 1);
    EXPECT_EQ(s.lanId, 1002);
    EXPECT_EQ(s.freeUseEndTime, "F");
    EXPECT_EQ(s.fileSize, 1234);
    EXPECT_EQ(s.diagVehicleType, "V");
}

TEST(SoapReplyReading, ProductEntriesAddUpWhereverTheyOccur) {
    // Product entries have no wrapper and lie between code and message. All three must be
    // collected in document order, unlike the soft list, where a second wrapper is ignored.
    CannedSoapServer server(ReplyEnvelope(
        "<ns1:getRegisteredProductsForSlateResponse><return><productDTOs><serialNo>A</serialNo>"
        "</productDTOs><code>0</code><productDTOs><serialNo>B</serialNo><pdtState>2</pdtState>"
        "</productDTOs><message>m</message><productDTOs/></return>"
        "</ns1:getRegisteredProductsForSlateResponse>"));
    const auto result = GsoapServiceClient(TestSoapSettings())
                            .GetRegisteredProductsForSlate({server.Url()}, kAccount, {"1", "x"});
    ASSERT_TRUE(result.outcome.succeeded);
    ASSERT_EQ(result.value.productDTOs.size(), 3u);
    EXPECT_EQ(result.value.productDTOs[0].serialNo, "A");
    EXPECT_EQ(result.value.productDTOs[1].serialNo, "B");
    // The state 2 must land on the entry it was written in, which shows that members of
    // neighbouring entries do not run together.
    EXPECT_EQ(result.value.productDTOs[1].pdtState, 2);
    // An empty productDTOs element still makes an entry, so the count is 3 and this one has no
    // serial number.
    EXPECT_FALSE(result.value.productDTOs[2].serialNo.has_value());
    EXPECT_EQ(result.value.message, "m");
}

}  // namespace
}  // namespace updatedeck

namespace updatedeck {
namespace {

// The response has no return element, which forces all five attempts. A header that was dropped,
// doubled or signed differently after the first attempt would make a later body differ from the
// first.
TEST(SoapReplyReading, EveryRetryOfASignedCallCarriesTheSameHeader) {
    CannedSoapServer server(ReplyEnvelope("<ns1:queryHistoryDiagSoftsResponse/>"));
    GsoapServiceClient(TestSoapSettings())
        .QueryHistoryDiagSofts({server.Url()}, kAccount, {"978190000001", 11, 1001, 1001});
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.body, requests.front().body);
    }
    // Since the bodies are equal, finding the signature in the first proves it for all five. The
    // search text includes the id attribute, so a changed id fails here too.
    EXPECT_NE(requests.front().body.find("<sign id=\"_2\">"), std::string::npos);
}

}  // namespace
}  // namespace updatedeck
