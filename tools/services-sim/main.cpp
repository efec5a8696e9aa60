/*
 * Runs the simulator as a console program: parses the options, starts the servers, announces their
 * ports and sleeps until a stop signal arrives. The exit code is 2 for a bad command line, 1 for a
 * failed start and 0 after an orderly stop or the help text.
 */
#include <signal.h>

#include <cstdio>
#include <string>

#include "ServicesSimulator.h"
#include "app/AtomicFile.h"

namespace {

using updatedeck::sim::ServicesSimulator;
using updatedeck::sim::SimOptions;

std::string PortLines(const ServicesSimulator& simulator) {
    const auto& ports = simulator.Ports();
    return "geo=" + std::to_string(ports.geo) + "\nchina=" + std::to_string(ports.china) +
           "\nglobal=" + std::to_string(ports.global) +
           "\nservices=" + std::to_string(ports.services) +
           "\ndownload=" + std::to_string(ports.download) + "\n";
}

// Blocks the stop signals in every thread, so that the main thread alone takes them.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

int Run(const SimOptions& options) {
    // Must come before the servers start, because new threads inherit the signal mask.
    const sigset_t signals = BlockStopSignals();
    ServicesSimulator simulator(options);
    std::string error;
    if (!simulator.Start(error) ||
        (!options.appDir.empty() && !simulator.PrepareAppFolder(options.appDir, error))) {
        std::fprintf(stderr, "updatedeck-services-sim: %s\n", error.c_str());
        return 1;
    }
    // Read after the start, when a port given as 0 has its real number.
    const std::string ports = PortLines(simulator);
    std::printf("updatedeck-services-sim listening on %s\n%s", options.host.c_str(), ports.c_str());
    // Piped output is buffered, and the wait below would hold these lines back.
    std::fflush(stdout);
    if (!options.readyFile.empty()) {
        // Written last, so a script waiting for this file finds the servers started and the
        // application folder prepared.
        updatedeck::WriteFileAtomically(options.readyFile, ports);
    }
    int received = 0;
    sigwait(&signals, &received);
    simulator.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string error;
    if (!updatedeck::sim::ParseSimOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "updatedeck-services-sim: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(updatedeck::sim::SimUsage(), stdout);
        return 0;
    }
    return Run(options);
}
