#pragma once

#include <string>

#include "ScannerConfig.h"

namespace updatedeck::scanner {

struct ScannerOptions {
    ScannerConfig config;
    bool help = false;
    bool printPort = false;
    std::string error;  // the problem with the command line, empty when it was understood
};

ScannerOptions ParseScannerOptions(int argc, const char* const argv[]);
const char* ScannerUsage();

}  // namespace updatedeck::scanner
