// One package as the download run takes it: the signed request, the body streamed into the
// download folder, then unpacked there. Prints the seconds of each step.
// Usage: download_bench URL USER_ID SERIAL VERSION_DETAIL_ID TOKEN FOLDER
#include <chrono>
#include <cstdio>

#include "net/CurlHttpTransport.h"
#include "net/PackageFetcher.h"
#include "storage/PackageArchive.h"

using namespace updatedeck;

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s URL USER_ID SERIAL VERSION_DETAIL_ID TOKEN FOLDER\n",
                     argv[0]);
        return 2;
    }
    const PackageRequestFields fields{argv[1], argv[2], argv[3], argv[4], argv[5]};
    const std::string folder = argv[6];
    CurlHttpTransport transport;
    PackageFetcher fetcher(transport, folder, [](std::uint64_t, std::uint64_t) {});
    PartialPackage partial;
    const auto start = std::chrono::steady_clock::now();
    const FetchedPackage package = fetcher.Fetch(fields, partial);
    const auto fetched = std::chrono::steady_clock::now();
    if (!package.ok) {
        std::fprintf(stderr, "download failed: %s\n", package.failure.c_str());
        return 1;
    }
    const UnpackResult unpacked = ExtractPackage(package.path, folder, "UTF-8");
    const auto done = std::chrono::steady_clock::now();
    if (!unpacked.ok) {
        std::fprintf(stderr, "unpack failed: %s\n", unpacked.error.c_str());
        return 1;
    }
    const auto seconds = [](auto from, auto to) {
        return std::chrono::duration<double>(to - from).count();
    };
    std::printf("%.3f %.3f %llu\n", seconds(start, fetched), seconds(fetched, done),
                static_cast<unsigned long long>(package.bytes));
    return 0;
}
