// One signed catalogue call (queryLatestDiagSofts) against the simulator's SOAP services on
// loopback, repeated. bench/soap.sh runs the two halves as separate processes so a profile of
// the caller holds only the client side.
//   soap_bench serve FOLDER PORTFILE   serve FOLDER's catalogue until standard input closes
//   soap_bench call URL COUNT          make COUNT calls, print calls per second
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "SoapSimMount.h"
#include "soap/GsoapServiceClient.h"

namespace {

using namespace updatedeck;

constexpr const char* kNamespace = "urn:updatedeck:bench";

int Serve(const std::string& folder, const std::string& portFile) {
    sim::SoapSimService service(sim::SoapSimCatalogue::Load(folder), kNamespace);
    httplib::Server server;
    sim::MountSoapServices(server, service);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread loop([&] { server.listen_after_bind(); });
    std::ofstream(portFile) << port << "\n";
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    service.Stop();
    server.stop();
    loop.join();
    return 0;
}

int Call(const std::string& url, int count) {
    SoapSettings settings;
    settings.namespaceUri = kNamespace;
    GsoapServiceClient client(settings);
    const SoapAccount account{"10001", "tok-bench"};
    const LatestDiagSoftsRequest request{"10001", "978190000001", 1001, 1001};
    std::size_t entries = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const auto result = client.QueryLatestDiagSofts({url, true}, account, request);
        if (!result.outcome.succeeded || result.value.code != 0) {
            std::fprintf(stderr, "call %d failed (status %d, code %d)\n", i, result.outcome.status,
                         result.value.code);
            return 1;
        }
        entries = result.value.z593SlateSoft.size();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "calls: %d  entries per reply: %zu  seconds: %.3f  calls/s: %.0f  "
        "ms/call: %.3f\n",
        count, entries, seconds, count / seconds, 1000.0 * seconds / count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 4) {
        return Serve(argv[2], argv[3]);
    }
    if (mode == "call" && argc == 4) {
        return Call(argv[2], std::atoi(argv[3]));
    }
    std::fputs("usage: soap_bench serve FOLDER PORTFILE | call URL COUNT\n", stderr);
    return 2;
}
