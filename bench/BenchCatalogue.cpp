/*
 * Writes a bench run's input as two INI files, into a folder that must already exist because a
 * file stream creates none.
 */
#include "BenchCatalogue.h"

#include <cstdio>
#include <fstream>

namespace updatedeck::bench {

void PrintedMessages::ShowMessage(const std::string& text, const std::string&) {
    std::fprintf(stderr, "message: %s\n", text.c_str());
}

void WriteBenchCatalogue(const std::string& folder, const std::string& accounts, int makes) {
    std::ofstream(folder + "/accounts.ini") << accounts;
    std::ofstream catalogue(folder + "/catalogue.ini");
    catalogue << "[Soft.1]\nKind=public\nName=Scanner OBDII\n[Version.1]\nSoftId=1\nLanId=1001\n"
                 "VersionNo=V02.10\nUpdateTime=2026-10-01 09:00:00\n";
    for (int i = 1; i <= makes; ++i) {
        const int softId = 100 + i;
        catalogue << "[Soft." << softId << "]\nKind=diag\nName=MAKE" << i << "\n";
        for (int v = 0; v < 3; ++v) {
            // Version ids come from the package id, so none repeats: MAKE1 is package 101 with
            // versions 1010, 1011 and 1012, numbered V01.00 to V03.00.
            catalogue << "[Version." << softId * 10 + v << "]\nSoftId=" << softId
                      << "\nLanId=1001\nVersionNo=V0" << v + 1
                      << ".00\nUpdateTime=2026-01-01 10:00:00\n";
        }
    }
}

}  // namespace updatedeck::bench
