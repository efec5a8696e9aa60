#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace updatedeck {

// SHA-256 of a file as lower-case hex; none when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

// Packages kept after a download, so that the same package for the same scanner need not be
// fetched again. Each is kept under the serial number it was signed for and its version detail
// id, with its size and digest as written; it is handed out only while both still match, never
// for another serial number. The least recently used go first once the bound is passed, never
// one this store handed out or took in since it was made (a run is using those).
class PackageStore {
  public:
    // Ticks that grow with time; tests give their own.
    using Clock = std::function<std::uint64_t()>;

    PackageStore(std::string root, std::uint64_t maxBytes, Clock clock = {});

    bool Enabled() const { return maxBytes_ > 0 && !root_.empty(); }

    // Copies a whole package in. False when it is not kept (off, too big, unusable key, a write
    // that failed): the download it came from is unaffected.
    bool Keep(const std::string& serial, const std::string& versionDetailId,
              const std::string& packagePath);

    // Copies the stored package into `folder` under its own name and returns that path; none
    // when there is none, or when its size or digest no longer match (it is dropped then).
    std::optional<std::string> CopyOut(const std::string& serial,
                                       const std::string& versionDetailId,
                                       const std::string& folder);

    bool Holds(const std::string& serial, const std::string& versionDetailId) const;

    // Bytes of every package kept.
    std::uint64_t StoredBytes() const;

  private:
    struct Entry {
        std::string folder;
        std::string fileName;
        std::uint64_t bytes = 0;
        std::string sha256;
        std::uint64_t used = 0;
    };
    std::optional<std::string> EntryFolder(const std::string& serial,
                                           const std::string& versionDetailId) const;
    std::optional<Entry> ReadEntry(const std::string& folder) const;
    bool WriteEntry(const Entry& entry) const;
    void Drop(const std::string& folder) const;
    void EvictBeyondBound();

    std::string root_;
    std::uint64_t maxBytes_;
    Clock clock_;
    std::set<std::string> inUse_;  // entry folders
};

}  // namespace updatedeck
