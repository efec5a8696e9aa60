/*
 * Runs the virtual scanner as a command-line program: parses the options, starts the scanner, then
 * stays in Run until it returns. Help exits with 0, a failed start with 1 and bad options with 2.
 */
#include <csignal>
#include <cstdio>

#include "PtyScanner.h"
#include "ScannerOptions.h"

namespace {

updatedeck::scanner::PtyScanner* running = nullptr;

void OnSignal(int) {
    if (running) {
        running->Stop();
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace updatedeck::scanner;
    const ScannerOptions options = ParseScannerOptions(argc, argv);
    if (options.help) {
        std::fputs(ScannerUsage(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "virtual-scanner: %s\n\n%s", options.error.c_str(), ScannerUsage());
        return 2;
    }
    PtyScanner scanner(options.config);
    std::string error;
    if (!scanner.Start(error)) {
        std::fprintf(stderr, "virtual-scanner: %s\n", error.c_str());
        return 1;
    }
    running = &scanner;
    // Installed after `running` is set, so a handled signal finds a scanner to stop.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (options.printPort) {
        std::printf("%s\n", scanner.PortPath().c_str());
        // Run may hold the process for long, and piped output would stay buffered until exit.
        std::fflush(stdout);
    }
    scanner.Run();
    running = nullptr;
    return 0;
}
