/*
 * Checks the simulator's command line, its account store, and its start and set-up of a program
 * folder. The option tests only parse words and start no server. The simulator tests listen on
 * ports the system picks, so they can run beside each other, and keep their files in temporary
 * folders. Settings are compared through the program's own loader, which ties the simulator to
 * what the program will read.
 */
#include <gtest/gtest.h>

#include "ServicesSimulator.h"
#include "SimOptions.h"
#include "app/AppSettings.h"
#include "app/ProfileFile.h"
#include "support/SimulatorStart.h"
#include "support/TempDir.h"

namespace updatedeck::sim {
namespace {

using updatedeck::testing::StartSimulatorOnFreePorts;
using updatedeck::testing::TempDir;

// Puts a program name in front, as the parser expects argv with its options from index 1. The
// words are taken by value, so the caller's list stays as it was.
bool Parse(std::vector<const char*> words, SimOptions& options, std::string& error) {
    words.insert(words.begin(), "updatedeck-services-sim");
    return ParseSimOptions(static_cast<int>(words.size()), words.data(), options, error);
}

// Compares host and port joined as the settings hold them. Changing a default port on one side
// only makes this fail; products and accounts share the services port.
TEST(SimOptions, DefaultsMatchTheProgramSettings) {
    const SimOptions options;
    const AppSettings settings;
    EXPECT_EQ(options.host + ":" + std::to_string(options.geoPort), settings.network.geoHost);
    EXPECT_EQ(options.host + ":" + std::to_string(options.chinaPort),
              settings.network.configHostChina);
    EXPECT_EQ(options.host + ":" + std::to_string(options.globalPort),
              settings.network.configHostGlobal);
    EXPECT_EQ(options.host + ":" + std::to_string(options.servicesPort), settings.soap.productHost);
    EXPECT_EQ(options.host + ":" + std::to_string(options.servicesPort), settings.soap.accountHost);
}

TEST(SimOptions, ParsesEveryOption) {
    SimOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--geo-port",
                       "0",
                       "--china-port",
                       "1",
                       "--global-port",
                       "2",
                       "--services-port",
                       "3",
                       "--country",
                       "China",
                       "--no-country",
                       "--url",
                       "a.b=http://x",
                       "--account",
                       "bob:pw:42",
                       "--fault",
                       "geo:delay=5",
                       "--fault",
                       "geo:notjson",
                       "--fault",
                       "login:status=503,code=9",
                       "--data-dir",
                       "d",
                       "--app-dir",
                       "a",
                       "--ready-file",
                       "r",
                       "--soap-latency",
                       "50",
                       "--soap-code",
                       "queryLatestPublicSofts=405",
                       "--taken",
                       "Qinu97819000065?",
                       "--tls-fault",
                       "wrong-host",
                       "--log-requests"},
                      options, error))
        << error;
    EXPECT_EQ(options.soapLatencyMs, 50);
    ASSERT_EQ(options.soapCodes.size(), 1u);
    EXPECT_EQ(options.soapCodes[0].first, "queryLatestPublicSofts");
    EXPECT_EQ(options.soapCodes[0].second, 405);
    EXPECT_EQ(options.chinaPort, 1);
    EXPECT_EQ(options.servicesPort, 3);
    // The later --no-country holds although --country came before it.
    EXPECT_TRUE(options.countryMissing);
    ASSERT_EQ(options.extraUrls.size(), 1u);
    EXPECT_EQ(options.extraUrls[0].second, "http://x");
    ASSERT_EQ(options.accounts.size(), 1u);
    EXPECT_EQ(options.accounts[0].userId, "42");
    // Each switch adds an entry, also for a service named before: the second geo entry carries the
    // delay of 5 from the first besides its own notjson.
    ASSERT_EQ(options.faults.size(), 3u);
    // Kinds given for one service in several switches combine.
    EXPECT_EQ(options.faults[1].second.delayMs, 5);
    EXPECT_TRUE(options.faults[1].second.notJson);
    // One switch may join several kinds with commas; here both the status and the code must
    // arrive.
    EXPECT_EQ(options.faults[2].second.status, 503);
    EXPECT_EQ(options.faults[2].second.code, 9);
    // The question mark is kept as typed.
    EXPECT_EQ(options.takenNames, std::vector<std::string>{"Qinu97819000065?"});
    EXPECT_EQ(options.tlsFault, TlsFault::WrongHost);
    EXPECT_TRUE(options.logRequests);
}

// Covers values out of range (port 70000 is above 65535), values that are no number, a missing
// value, unknown services, kinds and options, and pairs lacking one half, such as "=x" without a
// key.
TEST(SimOptions, RefusesMalformedValues) {
    const std::vector<std::vector<const char*>> cases = {
        {"--geo-port", "70000"},
        {"--geo-port", "x"},
        {"--geo-port"},
        {"--fault", "dns:drop"},
        {"--fault", "geo:explode"},
        {"--fault", "geo:status=42"},
        {"--fault", "geo"},
        {"--account", "nopassword"},
        {"--url", "=x"},
        {"--soap-latency", "-5"},
        {"--soap-code", "queryLatestPublicSofts"},
        {"--tls-fault", "stale"},
        {"--bogus"},
    };
    for (const auto& words : cases) {
        // Fresh for each case, so an error text left by one case cannot satisfy the check of the
        // next.
        SimOptions options;
        std::string error;
        EXPECT_FALSE(Parse(words, options, error)) << words[0];
        EXPECT_FALSE(error.empty()) << words[0];
    }
}

// The folder starts with a settings file that has a comment, a foreign GeoHost and an empty
// CaFile. Preparing it must replace the values and keep the comment.
TEST(ServicesSimulator, PreparesAProgramFolder) {
    TempDir dir;
    dir.write("app/Settings.ini", "; kept comment\n[Network]\nGeoHost=elsewhere:1\nCaFile=\n");
    SimOptions options;
    // Differs from the default data folder, so the start helper leaves it in place and the
    // accounts file is written there.
    options.dataDir = dir.file("data");
    // With a password set, the client key must come out encrypted, which its PEM heading shows
    // further down.
    options.keyPassword = "s3cret";
    std::unique_ptr<ServicesSimulator> simulator;
    ASSERT_TRUE(StartSimulatorOnFreePorts(simulator, options));
    std::string error;
    // Comes after the start, because the ports written into the settings are not known before it.
    ASSERT_TRUE(simulator->PrepareAppFolder(dir.file("app"), error)) << error;

    const AppSettings settings = LoadAppSettings(dir.file("app"));
    EXPECT_EQ(settings.network.geoHost, simulator->HostPort(simulator->Ports().geo));
    EXPECT_EQ(settings.network.configHostChina, simulator->HostPort(simulator->Ports().china));
    EXPECT_EQ(settings.network.configHostGlobal, simulator->HostPort(simulator->Ports().global));
    EXPECT_EQ(settings.network.caFile, "cacerts.pem");
    EXPECT_EQ(settings.soap.productHost, simulator->HostPort(simulator->Ports().services));
    EXPECT_TRUE(dir.read("app/Settings.ini").starts_with("; kept comment"));
    // The settings name this file as CaFile; it must hold the authority of this very simulator for
    // the program to accept its certificates.
    EXPECT_EQ(dir.read("app/cacerts.pem"), simulator->CaPem());
    const std::string client = dir.read("app/client.pem");
    EXPECT_NE(client.find("BEGIN CERTIFICATE"), std::string::npos);
    EXPECT_NE(client.find("BEGIN ENCRYPTED PRIVATE KEY"), std::string::npos);
    // The accounts file holds the demo account, its password only as a digest.
    const std::string accounts = dir.read("data/accounts.json");
    EXPECT_NE(accounts.find("\"demo\""), std::string::npos);
    // Here npos is the wanted result: the plain password must not occur anywhere in the file.
    EXPECT_EQ(accounts.find(SimAccounts::kDemoPassword), std::string::npos);
}

// The inner block ends the first store before the second opens the same file, so what the second
// knows can only come from disk.
TEST(ServicesSimulator, AccountsSurviveARestart) {
    TempDir dir;
    {
        SimAccounts accounts;
        std::string error;
        ASSERT_TRUE(accounts.Open(dir.file("accounts.json"), error)) << error;
        SimAccount created;
        EXPECT_EQ(accounts.Create("zoe", "pw", created), SimAccounts::CreateResult::Ok);
        // The user ID is fixed on purpose: the reopened store is asked for the same "10002" below.
        EXPECT_EQ(created.userId, "10002");
        // A name in use is refused even with another password, and the login after reopening shows
        // that the first password still holds.
        EXPECT_EQ(accounts.Create("zoe", "other", created), SimAccounts::CreateResult::NameTaken);
    }
    SimAccounts reopened;
    std::string error;
    ASSERT_TRUE(reopened.Open(dir.file("accounts.json"), error)) << error;
    SimAccount account;
    EXPECT_EQ(reopened.Login("zoe", "pw", account), SimAccounts::LoginResult::Ok);
    // A wrong password and an unknown name give different results, so the two must not be merged.
    EXPECT_EQ(reopened.Login("zoe", "nope", account), SimAccounts::LoginResult::WrongPassword);
    EXPECT_EQ(reopened.Login("ann", "pw", account), SimAccounts::LoginResult::UnknownName);
    EXPECT_EQ(reopened.FindByUserId("10002")->name, "zoe");
    EXPECT_FALSE(reopened.FindByUserId("99"));
    // Valid JSON of the wrong shape: a number where the accounts belong. Opening it must fail
    // instead of giving an empty store.
    dir.write("broken.json", "{\"accounts\": 5}");
    EXPECT_FALSE(reopened.Open(dir.file("broken.json"), error));
}

// Builds the second simulator directly, since StartSimulatorOnFreePorts would set the clashing
// port back to 0. The other ports are 0 and the data folder is cleared by hand, so the global port
// is the only clash.
TEST(ServicesSimulator, ATakenPortIsReported) {
    std::unique_ptr<ServicesSimulator> running;
    ASSERT_TRUE(StartSimulatorOnFreePorts(running));
    SimOptions second;
    second.geoPort = second.chinaPort = second.servicesPort = second.downloadPort = 0;
    second.dataDir.clear();
    second.globalPort = running->Ports().global;
    ServicesSimulator clashing(second);
    std::string error;
    EXPECT_FALSE(clashing.Start(error));
    // The error must name the port number, so that a user can tell which of the ports is taken.
    EXPECT_NE(error.find(std::to_string(running->Ports().global)), std::string::npos) << error;
}

}  // namespace
}  // namespace updatedeck::sim
