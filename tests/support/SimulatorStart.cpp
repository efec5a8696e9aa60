/*
 * Starts a simulator for a test and writes the URL table that points at it. The table needs a
 * started simulator, since the ports are settled only then.
 */
#include "SimulatorStart.h"

#include <string>

#include "ServicePaths.h"

namespace updatedeck::testing {

::testing::AssertionResult StartSimulatorOnFreePorts(
    std::unique_ptr<sim::ServicesSimulator>& simulator, sim::SimOptions options) {
    // Port 0 lets the system pick a free one; ports set by the caller are overwritten.
    options.geoPort = options.chinaPort = options.globalPort = options.servicesPort =
        options.downloadPort = 0;
    if (options.dataDir == sim::SimOptions().dataDir) {
        options.dataDir.clear();
    }
    auto started = std::make_unique<sim::ServicesSimulator>(options);
    std::string error;
    // On failure the caller's pointer is emptied, so a simulator from an earlier call is gone too.
    if (!started->Start(error)) {
        simulator.reset();
        return ::testing::AssertionFailure() << "the services simulator did not start: " << error;
    }
    simulator = std::move(started);
    return ::testing::AssertionSuccess();
}

std::string UrlTableFile(sim::ServicesSimulator& simulator) {
    const std::string servicesBase = "http://" + simulator.HostPort(simulator.Ports().services);
    std::string ini = "[url]\n";
    for (auto [key, value] : sim::UrlTableEntries(servicesBase, simulator.State().downloadBase)) {
        // Dots, spaces and asterisks in keys become underscores: "a.b" is written as "a_b".
        for (char& c : key) {
            c = (c == '.' || c == ' ' || c == '*') ? '_' : c;
        }
        ini += key + "=" + value + "\n";
    }
    return ini;
}

}  // namespace updatedeck::testing
