// The TLS client settings: client.pem with its pass phrase, cacerts.pem, host name checked.
#include <gtest/gtest.h>

#include "SimFixture.h"
#include "soap/GsoapServiceClient.h"

namespace updatedeck {
namespace {

using testing::SimFixture;
using testing::TempDir;
using testing::TestPki;
using testing::TestServer;

SoapSettings TlsSettings(const TestPki& client, const std::string& caFile) {
    SoapSettings settings = testing::TestSoapSettings();
    settings.certificateFile = client.clientPem;
    settings.caFile = caFile;
    return settings;
}

// Each TestPki writes the same file names, so the three need a folder each or they would overwrite
// one another. As fixture members the folders outlive the servers and settings made in the test
// body.
class SoapTls : public ::testing::Test {
  protected:
    TempDir folder_;
    TempDir otherFolder_;
    TempDir misnamedFolder_;
};

TEST_F(SoapTls, VerifiedServerAnswersAndUnverifiedOnesFail) {
    const TestPki pki(folder_.path());
    const TestPki other(otherFolder_.path());
    const TestPki misnamed(misnamedFolder_.path(), "kilnfrog", "DNS:elsewhere.invalid");
    // Without this stop a missing openssl would let the three failing rows pass for the wrong
    // reason.
    ASSERT_TRUE(pki.ok && other.ok && misnamed.ok) << "openssl could not make the test CA";

    SimFixture trusted(std::make_unique<TestServer>(pki.serverCert, pki.serverKey));
    SimFixture wrongName(std::make_unique<TestServer>(misnamed.serverCert, misnamed.serverKey));
    struct Case {
        const char* name;
        // The fixture is held by reference, so both servers must be declared before the table and
        // live through the loop.
        SimFixture& server;
        SoapSettings settings;
        bool succeeds;
    };
    SoapSettings wrongPassPhrase = TlsSettings(pki, pki.caFile);
    wrongPassPhrase.keyPassword = "not-the-phrase";
    // Each failing row differs from a working setup in one respect. The misnamed server is paired
    // with the CA that signed it, so the chain is valid and the host name alone can cause the
    // failure.
    const std::vector<Case> cases = {
        {"verified", trusted, TlsSettings(pki, pki.caFile), true},
        {"certificate of another CA", trusted, TlsSettings(pki, other.caFile), false},
        {"certificate names another host", wrongName, TlsSettings(pki, misnamed.caFile), false},
        {"wrong pass phrase of client.pem", trusted, wrongPassPhrase, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = GsoapServiceClient(c.settings)
                                .GetUserInfoBySerialNo(c.server.Target(), {"978190000001"});
        EXPECT_EQ(result.outcome.succeeded, c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(result.value.userName, "alice");
        } else {
            EXPECT_NE(result.outcome.status, 0);
        }
    }
}

TEST_F(SoapTls, FixedRefreshEndpointSkipsTheTlsSettings) {
    // Plain HTTP with TLS files that do not exist: only a target that applies them would fail.
    SimFixture sim;
    SoapSettings settings = testing::TestSoapSettings();
    // The path is built but no file is created, so loading it would fail the call.
    settings.certificateFile = folder_.file("missing-client.pem");
    SoapTarget target = sim.Target("/services/z593SlateDiagSoftService");
    // The flag belongs to the target, not to the settings, so one set of settings can serve both
    // kinds of endpoint.
    target.applyTls = false;
    const auto result = GsoapServiceClient(settings).QueryLatestDiagSofts(
        target, {"10001", "tok-alice"}, {"10001", "978190000001", 1001, 1001});
    EXPECT_TRUE(result.outcome.succeeded);
}

}  // namespace
}  // namespace updatedeck
