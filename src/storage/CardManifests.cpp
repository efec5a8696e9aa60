#include "CardManifests.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace updatedeck {
namespace {

bool CountsFor(const InstallRecord& record, const InstallTarget& card) {
    return record.installed && !record.files.empty() &&
           record.target.kind == InstallTarget::Kind::Card && record.target.Matches(card);
}

// FAT and exFAT compare names without regard to letter case: "HB2/A.BIN" and "hb2/a.bin" are
// one file on the card.
std::string CardPathKey(std::string path) {
    for (char& c : path) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return path;
}

// The newest install of each row's newest version in each language, newest first.
std::vector<const InstallRecord*> NewestInstalls(const std::vector<InstallRecord>& records,
                                                 const InstallTarget& card) {
    std::map<std::string, std::string> newestVersion;  // by row name
    std::set<std::pair<std::string, int>> taken;       // row name and language
    std::vector<const InstallRecord*> newest;
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if (!CountsFor(*record, card)) {
            continue;
        }
        const auto version = newestVersion.emplace(record->name, record->to).first;
        if (version->second == record->to && taken.emplace(record->name, record->lanId).second) {
            newest.push_back(&*record);
        }
    }
    return newest;
}

}  // namespace

std::vector<InstallRecord> NewestCardManifests(const std::vector<InstallRecord>& records,
                                               const InstallTarget& card) {
    std::vector<InstallRecord> manifests;
    std::set<std::string> claimed;
    for (const InstallRecord* install : NewestInstalls(records, card)) {
        InstallRecord manifest = *install;
        manifest.files.clear();
        for (const PackedFile& file : install->files) {
            if (claimed.insert(CardPathKey(file.path)).second) {
                manifest.files.push_back(file);
            }
        }
        manifests.push_back(std::move(manifest));
    }
    return manifests;
}

}  // namespace updatedeck
