// Prints the digest text of a file as MD5File computes it, like `md5sum` prints its own, so the
// benchmark script can time and measure both the same way.
#include <cstdio>

#include "app/CMD5CHECK.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: md5file_bench FILE\n");
        return 2;
    }
    char digest[updatedeck::CMD5CHECK::kDigestTextSize] = "";
    if (!updatedeck::CMD5CHECK::MD5File(argv[1], digest)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%s  %s\n", digest, argv[1]);
    return 0;
}
