/*
 * Picks, from the files an unpacking wrote, those that lie in one leaf folder. Each path is split
 * into parts and matched against the expected folder names, and what remains is its path inside
 * the leaf. The choice is then narrowed one folder level at a time until the files left lie
 * directly in the folder reached. The disk is not read, and the result keeps the order of the
 * input.
 */
#include "PackageLeafFiles.h"

#include <algorithm>
#include <optional>

#include "StorageLayout.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

// A written file below the leaf: its path as written and the parts of its path inside the leaf.
struct LeafEntry {
    std::string path;
    std::vector<std::string> inside;
};

// Empty parts are dropped, so "a//b/" gives "a" and "b".
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        if (slash != 0) {
            parts.emplace_back(path.substr(0, slash));
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return parts;
}

std::optional<LeafEntry> BelowLeaf(const std::string& path,
                                   const std::vector<std::string_view>& leaf) {
    std::vector<std::string> parts = SplitPath(path);
    // A path needs at least one part more than the leaf, its file name. The length test has to
    // come first, as std::equal reads as many parts as the leaf has.
    if (parts.size() <= leaf.size() ||
        !std::equal(leaf.begin(), leaf.end(), parts.begin(),
                    [](std::string_view a, const std::string& b) { return EqualsNoCase(a, b); })) {
        return std::nullopt;
    }
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(leaf.size()));
    return LeafEntry{path, std::move(parts)};
}

// The first subfolder by name that holds files of the package, or nothing when none does.
std::optional<std::string> FirstSubfolder(const std::vector<LeafEntry>& entries) {
    std::optional<std::string> first;
    for (const LeafEntry& entry : entries) {
        // Names compare byte by byte, so "B" comes before "a".
        if (entry.inside.size() > 1 && (!first || entry.inside.front() < *first)) {
            first = entry.inside.front();
        }
    }
    return first;
}

}  // namespace

std::vector<std::string> PackageLeafFiles(const std::vector<PackedFile>& written,
                                          std::string_view packageName, std::string_view version) {
    std::vector<std::string_view> leaf;
    for (std::string_view part : {kUnpackFolderName, kVehiclesFolderName, packageName, version}) {
        if (!part.empty()) {
            leaf.push_back(part);
        }
    }
    std::vector<LeafEntry> entries;
    for (const PackedFile& file : written) {
        if (std::optional<LeafEntry> entry = BelowLeaf(file.path, leaf)) {
            entries.push_back(std::move(*entry));
        }
    }
    // With "readme.txt", "B/x.bin" and "A/y.bin" inside the leaf, the first round enters "A" and
    // keeps only "y.bin"; nothing lies deeper, so the loop ends. Each round takes one part off
    // every entry left, and only entries with two or more parts are left, so inside never becomes
    // empty.
    while (const std::optional<std::string> sub = FirstSubfolder(entries)) {
        std::erase_if(entries, [&](const LeafEntry& entry) {
            return entry.inside.size() < 2 || entry.inside.front() != *sub;
        });
        for (LeafEntry& entry : entries) {
            entry.inside.erase(entry.inside.begin());
        }
    }
    std::vector<std::string> paths;
    for (const LeafEntry& entry : entries) {
        paths.push_back(entry.path);
    }
    return paths;
}

}  // namespace updatedeck
