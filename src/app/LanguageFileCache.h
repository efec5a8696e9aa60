#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "IniDocument.h"

namespace updatedeck {

// Language files, and the file that names the chosen language, are read for nearly every text
// shown, by windows and by the terminal front-end alike, some of it on worker threads. Each file
// is parsed once and shared read-only; every lookup still asks the file system whether the file
// is the one parsed, so a file replaced or rewritten is read afresh.
class LanguageFileCache {
  public:
    using Loader = std::function<bool(const std::string& path, IniDocument& document)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // More languages than are shipped; the least recently used file goes first.
    static constexpr std::size_t kMaxFiles = 32;

    LanguageFileCache(Loader load, Clock now);

    // The one instance the program's texts are read through: the profile reader and the wall
    // clock.
    static LanguageFileCache& Shared();

    // The parsed file, or null when it cannot be read.
    std::shared_ptr<const IniDocument> Get(const std::string& path);

  private:
    // What identifies one version of a file on disk.
    struct Stamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const IniDocument> document;
        std::uint64_t lastUse = 0;
    };

    static bool ReadStamp(const std::string& path, Stamp& stamp);
    bool Settled(const Stamp& stamp) const;
    void Keep(const std::string& path, Entry entry);

    Loader load_;
    Clock now_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t uses_ = 0;
};

}  // namespace updatedeck
