// The main window's list load against the simulator's SOAP services with a per-call latency:
// a catalogue of N makes, loaded once with the history queries in flight together and once one
// by one, in the same run. bench/catalogue.sh builds and runs it.
//   catalogue_bench [MAKES] [LATENCY_MS] [IN_FLIGHT]     (defaults 100, 50, 8)
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "BenchCatalogue.h"
#include "SoapSimMount.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/RecordedList.h"
#include "soap/GsoapServiceClient.h"
#include "storage/StorageLayout.h"

namespace {

using namespace updatedeck;

// The client's settings and the simulated service both take this value, so the two sides agree on
// the namespace.
constexpr const char* kNamespace = "urn:updatedeck:bench";
constexpr const char* kSerial = "968390000105";

struct LoadResult {
    double seconds = 0;
    std::vector<ListRow> rows;
};

// Builds a new client, session, model and list on each call, so the second load cannot reuse rows
// or connections held by the first. The clock covers RunListLoad alone, not this setup.
LoadResult TimedLoad(const std::string& url, const std::string& appDir, int inFlight) {
    SoapSettings settings;
    settings.namespaceUri = kNamespace;
    GsoapServiceClient soap(settings);
    bench::PrintedMessages messages;
    CatalogueSession session;
    session.appDir = appDir;
    session.serialNo = kSerial;
    // Must match the account section that main writes to accounts.ini, as must the serial number.
    session.account = {"10001", "tok-bench"};
    // Ignores the name it is asked for: every lookup gets the one mounted address.
    session.urls = [url](const std::string&) { return url; };
    session.soapSettings = settings;
    session.historiesInFlight = inFlight;
    CatalogueModel model;
    CatalogueQueries queries(model, session, {soap, messages});
    RecordedList list;
    VariantState variant;
    const auto start = std::chrono::steady_clock::now();
    queries.RunListLoad(kSerial, 1001, variant, {list, list});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, list.rows()};
}

}  // namespace

int main(int argc, char** argv) {
    const int makes = argc > 1 ? std::atoi(argv[1]) : 100;
    const int latencyMs = argc > 2 ? std::atoi(argv[2]) : 50;
    const int inFlight = argc > 3 ? std::atoi(argv[3]) : kHistoriesInFlight;
    // The process id keeps runs at the same time out of each other's folder.
    const std::string work =
        std::filesystem::temp_directory_path() / ("catalogue-bench-" + std::to_string(::getpid()));
    // Also creates the work folder itself, which the catalogue files are written to next.
    std::filesystem::create_directories(work + "/app");
    bench::WriteBenchCatalogue(
        work,
        std::string("[Account.10001]\nUserName=bench\nToken=tok-bench\nSerials=") + kSerial + "\n",
        makes);
    EnsureWorkingFolders(work + "/app");

    sim::SoapSimService service(sim::SoapSimCatalogue::Load(work), kNamespace);
    service.SetLatency(std::chrono::milliseconds(latencyMs));
    httplib::Server server;
    // Enough server threads that the service's latency, not the server, bounds the calls.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Lets a connection carry a whole list load of 100 makes without the server closing it for its
    // request count.
    server.set_keep_alive_max_count(1000);
    sim::MountSoapServices(server, service);
    // Binding before the thread starts makes the port known here, in time for the url; the wait
    // below keeps server start-up out of the first timing.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread loop([&] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string url =
        "http://127.0.0.1:" + std::to_string(port) + "/services/z593SlateDiagSoftService";

    // With 100 makes, 50 ms and 8 in flight, the histories take 13 rounds, about 0.65 s of
    // latency, against 100 rounds or 5 s one by one.
    const LoadResult concurrent = TimedLoad(url, work + "/app", inFlight);
    const LoadResult oneByOne = TimedLoad(url, work + "/app", 1);
    std::printf("makes: %d  latency per call: %d ms  rows: %zu\n", makes, latencyMs,
                concurrent.rows.size());
    std::printf("list load, %2d histories in flight: %.3f s\n", inFlight, concurrent.seconds);
    std::printf("list load, one history at a time:  %.3f s\n", oneByOne.seconds);
    // Vector equality compares order as well as content, so histories that finish out of turn must
    // still give the same list; a difference makes the exit status 1.
    const bool same = concurrent.rows == oneByOne.rows;
    std::printf("same rows both ways: %s\n", same ? "yes" : "NO");

    service.Stop();
    // Ends listen_after_bind so that the join can return; the thread uses the server by reference
    // and must be joined before either is destroyed.
    server.stop();
    loop.join();
    std::filesystem::remove_all(work);
    return same ? 0 : 1;
}
