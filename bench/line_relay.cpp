// A workshop's line to far-away services, for the shell benchmarks: one relay (DelayProxy) per
// named server, each holding its bytes back for half the round trip, all of them sharing one
// downstream rate cap, as the servers of one site share the site's one line.
//
// Usage: line_relay RTT_MS MIB_PER_S READY_FILE TARGETS_FILE NAME...
// Writes "NAME=PORT" lines of the relays' ports to READY_FILE at once, then relays NAME to the
// port that a "NAME=PORT" line of TARGETS_FILE gives (a services simulator's ready file, read
// again whenever it changes, so the simulator may be started after the relay and again later).
// Ends on SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "DelayProxy.h"
#include "RateCap.h"

namespace {

using updatedeck::bench::DelayProxy;
using updatedeck::bench::RateCap;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

// The burst an idle line lets through at once: about one TCP window's worth.
constexpr std::size_t kBurstBytes = 64 * 1024;

std::map<std::string, int> ReadPorts(const std::string& path) {
    std::map<std::string, int> ports;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            ports[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        }
    }
    return ports;
}

bool WriteReady(const std::string& path,
                const std::map<std::string, std::unique_ptr<DelayProxy>>& relays) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial);
        for (const auto& [name, relay] : relays) {
            out << name << '=' << relay->port() << '\n';
        }
        if (!out) {
            return false;
        }
    }
    std::error_code failed;
    std::filesystem::rename(partial, path, failed);
    return !failed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs("Usage: line_relay RTT_MS MIB_PER_S READY_FILE TARGETS_FILE NAME...\n", stderr);
        return 2;
    }
    const std::chrono::milliseconds roundTrip(std::atol(argv[1]));
    const double bytesPerSecond = std::atof(argv[2]) * 1024 * 1024;
    if (roundTrip.count() < 0 || bytesPerSecond <= 0) {
        std::fputs("line_relay: RTT_MS must be 0 or more and MIB_PER_S more than 0\n", stderr);
        return 2;
    }
    const std::string ready = argv[3];
    const std::string targets = argv[4];
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);

    auto line = std::make_shared<RateCap>(bytesPerSecond, kBurstBytes);
    std::map<std::string, std::unique_ptr<DelayProxy>> relays;
    for (int i = 5; i < argc; ++i) {
        auto relay = std::make_unique<DelayProxy>(0, roundTrip, line);
        if (!relay->listening()) {
            std::fprintf(stderr, "line_relay: %s\n", relay->error().c_str());
            return 1;
        }
        relays[argv[i]] = std::move(relay);
    }
    if (!WriteReady(ready, relays)) {
        std::fprintf(stderr, "line_relay: cannot write %s\n", ready.c_str());
        return 1;
    }
    while (!stopRequested) {
        for (const auto& [name, port] : ReadPorts(targets)) {
            const auto relay = relays.find(name);
            if (relay != relays.end()) {
                relay->second->Retarget(port);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
