// The sign-in and the main window's list load of a catalogue of N makes against the services
// simulator over HTTPS, through a relay that holds every byte back for half a round trip: the
// connections opened, the requests, the wall time and the floor the round trips set.
// bench/catalogue-latency.sh builds and runs it.
//   catalogue_latency_bench [MAKES] [IN_FLIGHT] RTT_MS...     (defaults 100, 8, 50 150)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchCatalogue.h"
#include "CallTimeline.h"
#include "DelayProxy.h"
#include "ServicesSimulator.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/RecordedList.h"
#include "net/CurlHttpTransport.h"
#include "net/FormBody.h"
#include "soap/GsoapServiceClient.h"
#include "storage/StorageLayout.h"

namespace {

using namespace updatedeck;

constexpr const char* kSerial = "968390000105";
constexpr const char* kName = "bench";
constexpr const char* kPassword = "bench-pass";
constexpr const char* kUserId = "20001";  // the demo account has 10001

struct Figures {
    int connections = 0;
    int requests = 0;
    double seconds = 0;
    std::size_t rows = 0;
    bool signedIn = false;
    std::vector<bench::RelayedPiece> pieces;
    std::chrono::steady_clock::time_point start;
    std::vector<bench::Milestone> milestones;
};

// The owner of the serial number, the account login, then the list load, as the programs run
// them one after the other.
Figures SignInAndLoad(sim::ServicesSimulator& simulator, const std::string& appDir,
                      std::chrono::milliseconds roundTrip, int inFlight, const std::string& token) {
    const int requestsBefore = simulator.State().httpsRequests;
    bench::DelayProxy proxy(simulator.Ports().china, roundTrip);
    if (!proxy.listening()) {
        std::fprintf(stderr, "catalogue_latency_bench: the relay cannot listen: %s\n",
                     proxy.error().c_str());
        std::exit(1);
    }
    const std::string base = "https://127.0.0.1:" + std::to_string(proxy.port());
    const SoapSettings settings = MakeSoapSettings(LoadAppSettings(appDir), appDir);
    Figures figures;
    const auto start = std::chrono::steady_clock::now();
    const auto milestone = [&figures](const char* label) {
        figures.milestones.push_back({label, std::chrono::steady_clock::now()});
    };
    {
        GsoapServiceClient signIn(settings);
        const auto owner =
            signIn.GetUserInfoBySerialNo({base + "/services/sysUserService"}, {kSerial});
        milestone("owner answered");
        // As HttpOptionsFor makes them for this folder: the TLS settings of the SOAP calls.
        HttpOptions http;
        http.caFile = settings.caFile;
        http.clientCertificate = settings.certificateFile;
        http.keyPassword = settings.keyPassword;
        CurlHttpTransport transport(http);
        const FormReply login = transport.SendFormRequest(QuotedFormPost(
            base + "/account/login",
            {{"login_key", kName}, {"password", kPassword}, {"app_id", "2520"}, {"time", "0"}}));
        milestone("signed in");
        figures.signedIn = login.outcome == FormOutcome::Ok && owner.outcome.succeeded;

        GsoapServiceClient soap(settings);
        bench::PrintedMessages messages;
        CatalogueSession session;
        session.appDir = appDir;
        session.serialNo = kSerial;
        session.account = {kUserId, token};
        session.urls = [base](const std::string&) {
            return base + "/services/z593SlateDiagSoftService";
        };
        session.soapSettings = settings;
        session.historiesInFlight = inFlight;
        CatalogueModel model;
        CatalogueQueries queries(model, session, {soap, messages});
        RecordedList list;
        queries.RunListLoad(kSerial, 1001, VariantState{}, {list, list});
        figures.rows = list.rows().size();
        milestone("list loaded");
    }
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.pieces = proxy.pieces();
    figures.start = start;
    figures.connections = proxy.connections();
    figures.requests = simulator.State().httpsRequests - requestsBefore;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int makes = argc > 1 ? std::atoi(argv[1]) : 100;
    const int inFlight = argc > 2 ? std::atoi(argv[2]) : kHistoriesInFlight;
    std::vector<int> roundTrips;
    for (int i = 3; i < argc; ++i) {
        roundTrips.push_back(std::atoi(argv[i]));
    }
    if (roundTrips.empty()) {
        roundTrips = {50, 150};
    }
    const std::string work = std::filesystem::temp_directory_path() /
                             ("catalogue-latency-" + std::to_string(::getpid()));
    const std::string appDir = work + "/app";
    std::filesystem::create_directories(appDir);
    bench::WriteBenchCatalogue(
        work,
        std::string("[Account.") + kUserId + "]\nUserName=" + kName + "\nSerials=" + kSerial + "\n",
        makes);
    EnsureWorkingFolders(appDir);

    sim::SimOptions options;
    options.dataDir = work;
    options.geoPort = options.chinaPort = options.globalPort = options.servicesPort =
        options.downloadPort = 0;
    options.accounts.push_back({kName, kPassword, kUserId});
    sim::ServicesSimulator simulator(options);
    std::string error;
    if (!simulator.Start(error) || !simulator.PrepareAppFolder(appDir, error)) {
        std::fprintf(stderr, "the simulator did not start: %s\n", error.c_str());
        return 1;
    }
    const auto account = simulator.State().accounts.Find(kName);
    const std::string token = account ? account->token : std::string();

    // Round trips the flow cannot do without: the owner query and the login, the public and the
    // latest query, one per round of histories in flight, and the first connection's TCP and
    // TLS 1.3 handshakes. Every other connection could be opened while an earlier call runs, so
    // none of their handshakes counts. The login and the main window's client go out on the
    // owner query's connection; the history workers' TCP connections are opened while the
    // first queries run, and each still costs its TLS handshake's round trip on the way.
    const int rounds = 2 + 2 + (makes + inFlight - 1) / inFlight + 2;
    std::printf("makes: %d  histories in flight: %d  round trips at the least: %d\n", makes,
                inFlight, rounds);
    bool ok = true;
    for (const int rtt : roundTrips) {
        const Figures f =
            SignInAndLoad(simulator, appDir, std::chrono::milliseconds(rtt), inFlight, token);
        const double floor = rounds * rtt / 1000.0;
        std::printf(
            "RTT %3d ms: connections %3d  requests %3d  rows %3zu  wall %6.2f s  floor %5.2f s  "
            "ratio %.2f%s\n",
            rtt, f.connections, f.requests, f.rows, f.seconds, floor, f.seconds / floor,
            f.signedIn ? "" : "  (sign-in failed)");
        if (std::getenv("BENCH_TIMELINE")) {
            bench::CallTimeline(f.pieces, f.start, f.milestones).Print(stdout);
        }
        ok = ok && f.signedIn && f.rows > 0;
    }
    simulator.Stop();
    std::filesystem::remove_all(work);
    return ok ? 0 : 1;
}
