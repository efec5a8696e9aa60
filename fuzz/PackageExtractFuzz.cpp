// Package archives as the download service might send them, damaged or hostile, unpacked into a
// card folder the way an install does. Nothing may appear outside the card folder; a package
// refused leaves the card as it was, and one accepted holds every file it reports.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "app/AtomicFile.h"
#include "storage/PackageArchive.h"

namespace updatedeck::fuzz {
namespace {

namespace fs = std::filesystem;

// Everything under `root` except what lies in `skip`, links listed as links.
std::vector<std::string> Listing(const fs::path& root, const fs::path& skip) {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path() == skip) {
            it.disable_recursion_pending();
            continue;
        }
        names.push_back(it->path().lexically_relative(root).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void CheckExtract(std::string_view archive, const std::string& codePage) {
    const fs::path root = fs::path(ScratchFolder()) / "extract";
    const fs::path card = root / "card";
    std::error_code ignored;
    fs::remove_all(card, ignored);
    fs::create_directories(card);
    fs::create_directories(root / "outside");
    WriteFileAtomically((root / "outside" / "keep.txt").string(), "keep");
    WriteFileAtomically((card / "installed.bin").string(), "installed");
    const std::string package = (root / "package.zip").string();
    if (!WriteFileAtomically(package, archive).ok) {
        return;
    }
    const std::vector<std::string> outside = Listing(root, card);
    const UnpackResult result = ExtractPackage(package, card.string(), codePage);
    if (Listing(root, card) != outside) {
        std::abort();  // something was written beside the card
    }
    if (!result.ok && Listing(card, {}) != std::vector<std::string>{"installed.bin"}) {
        std::abort();  // a refused package changed the card
    }
    for (const PackedFile& file : result.files) {
        const fs::path placed = (card / file.path).lexically_normal();
        const auto relative = placed.lexically_relative(card).string();
        if (!result.ok || relative.empty() || relative.starts_with("..") ||
            !fs::is_regular_file(fs::symlink_status(placed)) ||
            fs::file_size(placed) != file.size) {
            std::abort();
        }
    }
}

}  // namespace
}  // namespace updatedeck::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    updatedeck::fuzz::FuzzInput input(data, size);
    const bool gbk = (input.Choice() & 1) != 0;
    updatedeck::fuzz::CheckExtract(input.Rest(), gbk ? "GBK" : "UTF-8");
    return 0;
}
