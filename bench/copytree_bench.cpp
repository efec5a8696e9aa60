// Copies a tree the way a card install merges an unpacked package into the scanner's folder,
// so the benchmark script can time it against `cp -r` followed by `sync`.
#include <cstdio>

#include "storage/FileHelpers.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: copytree_bench FROM TO\n");
        return 2;
    }
    const updatedeck::FileOpResult result = updatedeck::CopyTree(argv[1], argv[2]);
    for (const std::string& failure : result.failures) {
        std::fprintf(stderr, "%s\n", failure.c_str());
    }
    return result.ok() ? 0 : 1;
}
