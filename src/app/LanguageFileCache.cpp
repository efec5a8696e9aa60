#include "LanguageFileCache.h"

#include <sys/stat.h>

#include <algorithm>

#include "ProfileFile.h"

namespace updatedeck {
namespace {

// File times tick coarsely (a few milliseconds here, two seconds on FAT media), so a file
// rewritten within a tick of being read may keep its size and times. A file changed this
// recently is parsed on every lookup until its times are safely in the past.
constexpr std::chrono::seconds kSettleTime{2};

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

LanguageFileCache::LanguageFileCache(Loader load, Clock now)
    : load_(std::move(load)), now_(std::move(now)) {}

LanguageFileCache& LanguageFileCache::Shared() {
    // Never destroyed: a worker thread may still read a text while the process exits.
    static auto* const cache =
        new LanguageFileCache(LoadProfile, [] { return std::chrono::system_clock::now(); });
    return *cache;
}

bool LanguageFileCache::ReadStamp(const std::string& path, Stamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    stamp = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
             static_cast<std::int64_t>(info.st_size), Nanoseconds(info.st_mtim),
             Nanoseconds(info.st_ctim)};
    return true;
}

bool LanguageFileCache::Settled(const Stamp& stamp) const {
    const std::int64_t settledBefore = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           (now_() - kSettleTime).time_since_epoch())
                                           .count();
    return std::max(stamp.modifiedNs, stamp.changedNs) < settledBefore;
}

std::shared_ptr<const IniDocument> LanguageFileCache::Get(const std::string& path) {
    std::lock_guard lock(mutex_);
    Stamp stamp;
    if (!ReadStamp(path, stamp)) {
        entries_.erase(path);
        return nullptr;
    }
    if (const auto found = entries_.find(path);
        found != entries_.end() && found->second.stamp == stamp) {
        found->second.lastUse = ++uses_;
        return found->second.document;
    }
    // The stamp is taken before the read: a file changed in between reads as changed next time.
    auto document = std::make_shared<IniDocument>();
    if (!load_(path, *document)) {
        entries_.erase(path);
        return nullptr;
    }
    if (Settled(stamp)) {
        Keep(path, Entry{stamp, document, ++uses_});
    } else {
        entries_.erase(path);
    }
    return document;
}

void LanguageFileCache::Keep(const std::string& path, Entry entry) {
    if (entries_.size() >= kMaxFiles && !entries_.contains(path)) {
        const auto oldest = std::min_element(
            entries_.begin(), entries_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
        entries_.erase(oldest);
    }
    entries_[path] = std::move(entry);
}

}  // namespace updatedeck
