// The simulator's SOAP services answered through the real client.
#include <gtest/gtest.h>

#include "SimFixture.h"
#include "soap/GsoapServiceClient.h"

namespace updatedeck {
namespace {

using testing::SimFixture;
using testing::TestSoapSettings;

// The pair has to match an account the simulator knows; with another token the signed calls answer
// 401.
const SoapAccount kAlice{"10001", "tok-alice"};

// Each entry becomes "softId:versionNo:versionDetailId", for example "11:V10.10:1101", in reply
// order, so one comparison checks content, count and order. A missing version number leaves the
// middle part empty.
std::vector<std::string> Versions(const SlateSoftListResult& result) {
    std::vector<std::string> versions;
    for (const SlateSoft& soft : result.z593SlateSoft) {
        versions.push_back(std::to_string(soft.softId) + ":" + soft.versionNo.value_or("") + ":" +
                           std::to_string(soft.versionDetailId));
    }
    return versions;
}

TEST(SoapSimulator, UserInfoByOwnerAndCodesForUnownedSerials) {
    SimFixture sim;
    GsoapServiceClient client(TestSoapSettings());
    const auto owned = client.GetUserInfoBySerialNo(sim.Target(), {"978000000002"});
    ASSERT_TRUE(owned.outcome.succeeded);
    EXPECT_EQ(owned.value.code, 0);
    EXPECT_EQ(owned.value.cc, "10001");
    EXPECT_EQ(owned.value.userName, "alice");
    EXPECT_EQ(owned.value.email, "alice@example.invalid");
    // A well-formed serial number without an owner gives 653, while the three-digit "123" gives
    // 658. Both are codes inside the reply, separate from the outcome of the call.
    EXPECT_EQ(client.GetUserInfoBySerialNo(sim.Target(), {"978000000009"}).value.code, 653);
    EXPECT_EQ(client.GetUserInfoBySerialNo(sim.Target(), {"123"}).value.code, 658);
}

TEST(SoapSimulator, CatalogueQueriesAnswerLatestAndHistoryWithFallbackLanguage) {
    SimFixture sim;
    GsoapServiceClient client(TestSoapSettings());
    const auto products =
        client.GetRegisteredProductsForSlate(sim.Target(), kAlice, {"10001", "HB1TF"});
    ASSERT_EQ(products.value.productDTOs.size(), 2u);
    EXPECT_EQ(products.value.productDTOs[1].serialNo, "978000000002");

    // Asked with 3 and then 1001, the simulator answers with detail 1101, the record that the
    // history query below returns for 1001. Nothing was found for 3, so the second number was
    // used.
    const auto latest =
        client.QueryLatestDiagSofts(sim.Target(), kAlice, {"10001", "978190000001", 3, 1001});
    EXPECT_EQ(Versions(latest.value), std::vector<std::string>{"11:V10.10:1101"});
    const auto german =
        client.QueryLatestDiagSofts(sim.Target(), kAlice, {"10001", "978000000002", 4, 1001});
    // Here 4 has an entry of its own for software 11, namely 1102, so no fallback is needed for
    // it.
    EXPECT_EQ(Versions(german.value),
              (std::vector<std::string>{"11:V10.05:1102", "12:V2.00:1200"}));
    const auto publicSoft =
        client.QueryLatestPublicSofts(sim.Target(), kAlice, {"978190000001", 1002, 1001});
    EXPECT_EQ(Versions(publicSoft.value), std::vector<std::string>{"50:V1.00:5000"});
    // The address carries the path of a different operation, yet the history comes back. The
    // simulator picks the operation from the request, not from the path.
    const auto history = client.QueryHistoryDiagSofts(sim.Target("/services/queryLatestDiagSofts"),
                                                      kAlice, {"978190000001", 11, 1001, 1001});
    // The history lists the newest version first, and the comparison depends on that order.
    EXPECT_EQ(Versions(history.value),
              (std::vector<std::string>{"11:V10.10:1101", "11:V10.00:1100"}));
}

TEST(SoapSimulator, SignaturesAreCheckedAgainstTheAccountToken) {
    SimFixture sim;
    GsoapServiceClient client(TestSoapSettings());
    struct Case {
        const char* name;
        SoapAccount account;
        int code;
    };
    // Each failing row changes one half of the right pair: a wrong token for a known account, then
    // a good token under an unknown account. Both give 401, so the reply does not reveal which
    // half was wrong.
    const std::vector<Case> cases = {
        {"right token", kAlice, 0},
        {"wrong token", {"10001", "tok-bob"}, 401},
        {"unknown account", {"99999", "tok-alice"}, 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One client serves all three accounts, so the signature must be made from the account
        // passed to each call and not kept from the one before.
        EXPECT_EQ(
            client.QueryLatestPublicSofts(sim.Target(), c.account, {"978190000001", 1001, 1001})
                .value.code,
            c.code);
        EXPECT_EQ(
            client.QueryHistoryDiagSofts(sim.Target(), c.account, {"978190000001", 11, 1001, 1001})
                .value.code,
            c.code);
    }
}

TEST(SoapSimulator, ReplyCodeOnRequestAnswersOnlyThatOperation) {
    SimFixture sim;
    // Reply codes are set per operation name before the first call. Two operations get different
    // codes so that a mix-up between them would show.
    sim.service().SetReplyCode("queryLatestPublicSofts", 405);
    sim.service().SetReplyCode("getRegisteredProductsForSlate", 662);
    GsoapServiceClient client(TestSoapSettings());
    const auto publicSoft =
        client.QueryLatestPublicSofts(sim.Target(), kAlice, {"978190000001", 1001, 1001});
    EXPECT_EQ(publicSoft.value.code, 405);
    // A reply with a forced code carries no software, so callers cannot count on a list beside a
    // non-zero code.
    EXPECT_TRUE(publicSoft.value.z593SlateSoft.empty());
    EXPECT_EQ(
        client.GetRegisteredProductsForSlate(sim.Target(), kAlice, {"10001", "HB1TF"}).value.code,
        662);
    // This operation was given no code and must still answer 0, which shows that the two settings
    // above do not leak into it.
    EXPECT_EQ(
        client.QueryLatestDiagSofts(sim.Target(), kAlice, {"10001", "978190000001", 1001, 1001})
            .value.code,
        0);
}

}  // namespace
}  // namespace updatedeck
