// Installs diagnostic packages onto a card the way a card-mode download run does once each
// package is on the PC, so the benchmark script can measure the card's side of the run against
// `cp -r` of the unpacked tree followed by `sync`.
#include <cstdio>

#include "storage/CardInstall.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: card_install_bench CARD PACKAGE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const updatedeck::CardInstallResult result = updatedeck::InstallOnCard(
            argv[i], argv[1], "UTF-8", updatedeck::CardPackageKind::Diagnostic);
        for (const std::string& failure : result.Failures()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], failure.c_str());
        }
        status = result.ok() ? status : 1;
    }
    return status;
}
