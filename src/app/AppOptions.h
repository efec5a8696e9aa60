#pragma once

#include <string>
#include <vector>

namespace updatedeck {

// Options both front-ends take before anything else.
struct AppOptions {
    std::string appDir;             // --app-dir DIR, else the folder the start works in
    bool help = false;              // --help or -h
    std::vector<std::string> rest;  // everything else, in order
    std::string error;              // the offending argument when parsing failed
    enum class Error { None, MissingValue, AppDirNotFound } errorKind = Error::None;
};

AppOptions ParseAppOptions(int argc, const char* const argv[]);

}  // namespace updatedeck
