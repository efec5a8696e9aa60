// The network check against the services simulator: real connections, real TLS.
#include <gtest/gtest.h>

#include <memory>

#include "app/Texts.h"
#include "doctor/CurlNetProbe.h"
#include "doctor/NetworkCheck.h"
#include "support/SimulatorStart.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

struct SimulatedNetwork {
    explicit SimulatedNetwork(sim::TlsFault fault = sim::TlsFault::None) {
        sim::SimOptions options;
        options.tlsFault = fault;
        started = testing::StartSimulatorOnFreePorts(simulator, options);
    }

    DoctorReport Run() {
        CurlNetProbe probe(dir.write("ca.pem", simulator->CaPem()));
        NetworkCheckSetup setup;
        setup.hosts = {simulator->HostPort(simulator->Ports().geo),
                       simulator->HostPort(simulator->Ports().china),
                       simulator->HostPort(simulator->Ports().global)};
        setup.fixedHosts = {simulator->HostPort(simulator->Ports().services)};
        // No proxy of the test machine may stand between the check and the loopback address.
        setup.environment = [](const char*) { return std::optional<std::string>(); };
        return NetworkCheck(probe, setup, texts).Run();
    }

    ::testing::AssertionResult started = ::testing::AssertionFailure();
    std::unique_ptr<sim::ServicesSimulator> simulator;
    testing::TempDir dir;
    const DoctorTexts texts{LanguageTexts(std::string(UPDATEDECK_DATA_DIR) + "/Langs/English.ini")};
};

std::string Dump(const DoctorReport& report) {
    std::string text;
    for (const DoctorFinding& finding : report.Findings()) {
        text += DoctorLine(finding) + "\n";
    }
    return text;
}

TEST(NetworkCheck, HealthyServicesAreAllReachedAndNobodySignsIn) {
    SimulatedNetwork network;
    ASSERT_TRUE(network.started);
    const DoctorReport report = network.Run();
    SCOPED_TRACE(Dump(report));
    EXPECT_EQ(report.ExitStatus(), 0);
    int hosts = 0;
    for (const DoctorFinding& finding : report.Findings()) {
        EXPECT_EQ(finding.status, DoctorStatus::Ok) << finding.id;
        hosts += finding.id == "network.host";
        if (finding.id == "network.clock") {
            // The services date their answers, so the clock is really compared.
            EXPECT_NE(finding.finding.find("agrees"), std::string::npos) << finding.finding;
        }
    }
    // The services and the download server of the URL table.
    EXPECT_GE(hosts, 2);
    // The two configuration requests are all the secure servers took.
    EXPECT_EQ(network.simulator->State().httpsRequests, 2);
}

TEST(NetworkCheck, AnExpiredCertificateFailsAndIsNamed) {
    SimulatedNetwork network(sim::TlsFault::Expired);
    ASSERT_TRUE(network.started);
    const DoctorReport report = network.Run();
    SCOPED_TRACE(Dump(report));
    EXPECT_EQ(report.ExitStatus(), 1);
    bool named = false;
    for (const DoctorFinding& finding : report.Findings()) {
        if (finding.id.rfind("network.config.", 0) == 0) {
            EXPECT_NE(finding.status, DoctorStatus::Ok);
            EXPECT_NE(finding.finding.find("certificate has expired"), std::string::npos)
                << finding.finding;
            named |= finding.status == DoctorStatus::Fail;
        }
    }
    EXPECT_TRUE(named);
}

// A proxy URL the network library refuses comes back quoted in its message; the finding built
// from it must not carry the password.
TEST(NetworkCheck, RefusedProxyMessageHidesItsPassword) {
    setenv("http_proxy", "ftp://alice:pr0xyPw@127.0.0.1:9", 1);
    const ProbeReply reply = CurlNetProbe("").Connect("http://updates.invalid/");
    unsetenv("http_proxy");
    EXPECT_NE(reply.outcome, ProbeOutcome::Reached);
    EXPECT_FALSE(reply.error.empty());
    EXPECT_EQ(reply.error.find("pr0xyPw"), std::string::npos) << reply.error;
}

}  // namespace
}  // namespace updatedeck
