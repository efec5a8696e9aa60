// The download service's Content-Disposition header, from which the package's file name, name
// and version are taken. Whatever the header holds, a name accepted is one plain file name: put
// into the download folder it stays there.
#include <cstdlib>
#include <filesystem>

#include "FuzzInput.h"
#include "net/PackageRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    updatedeck::fuzz::FuzzInput input(data, size);
    const auto name = updatedeck::ParsePackageFileName(input.Rest());
    if (!name) {
        return 0;
    }
    const std::filesystem::path folder("/downloads");
    const std::filesystem::path placed = (folder / name->fileName).lexically_normal();
    if (name->fileName.empty() || placed.parent_path() != folder ||
        placed.filename() != name->fileName) {
        std::abort();
    }
    for (unsigned char c : name->fileName) {
        if (c < 0x20 || c == 0x7F) {
            std::abort();
        }
    }
    if (name->version && name->packageName.empty()) {
        std::abort();
    }
    return 0;
}
