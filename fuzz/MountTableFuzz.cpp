// The mount table as the kernel lists it, read for the removable cards. Any text is read without
// a fault; every entry it yields has a mount point, and decoding a field never makes it longer.
#include <cstdlib>

#include "FuzzInput.h"
#include "storage/MountTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    updatedeck::fuzz::FuzzInput input(data, size);
    const std::string_view text = input.Rest();
    for (const updatedeck::MountEntry& entry : updatedeck::ParseMountInfo(text)) {
        if (entry.mountPoint.empty()) {
            std::abort();
        }
    }
    if (updatedeck::DecodeMountField(text).size() > text.size()) {
        std::abort();
    }
    return 0;
}
