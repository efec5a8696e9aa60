/*
 * Gives the window, the prefetch and the download worker single-step access to the shared
 * catalogue state. Each accessor makes one Locked call and returns a copy, so no reference to the
 * state leaves the lock. Two calls in a row may see different states; work that needs several
 * fields to agree belongs in one Locked operation or a Snapshot.
 */
#include "CatalogueModel.h"

namespace updatedeck {
namespace {

// An absent key and a stored empty value look the same to the caller.
std::string Find(const std::map<std::string, std::string>& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? std::string() : found->second;
}

}  // namespace

void InsertFirst(std::map<std::string, std::string>& map, const std::string& key,
                 const std::string& value) {
    // emplace leaves the map unchanged when the key is present.
    map.emplace(key, value);
}

CatalogueState CatalogueModel::Snapshot() const {
    return Locked([](const CatalogueState& state) { return state; });
}

bool CatalogueModel::obdMode() const {
    return Locked([](const CatalogueState& state) { return state.obdMode; });
}

void CatalogueModel::SetObdMode(bool obdMode) {
    Locked([obdMode](CatalogueState& state) { state.obdMode = obdMode; });
}

std::string CatalogueModel::lastVersion() const {
    return Locked([](const CatalogueState& state) { return state.lastVersion; });
}

void CatalogueModel::SetLastVersion(const std::string& version) {
    Locked([&version](CatalogueState& state) { state.lastVersion = version; });
}

int CatalogueModel::SoftIdAt(int position) const {
    // The upper bound is inclusive because softIds has one element more than versionLists: 1024 is
    // valid here but out of range in VersionListAt.
    if (position < 1 || position > kVersionSlots) {
        return 0;
    }
    return Locked([position](const CatalogueState& state) { return state.softIds[position]; });
}

std::string CatalogueModel::VersionListAt(int position) const {
    if (position < 0 || position >= kVersionSlots) {
        return {};
    }
    return Locked([position](const CatalogueState& state) { return state.versionLists[position]; });
}

std::string CatalogueModel::SoftIdOfName(const std::string& name) const {
    return Locked([&name](const CatalogueState& state) { return Find(state.nameToSoftId, name); });
}

std::string CatalogueModel::NameOfDetailId(const std::string& detailId) const {
    return Locked(
        [&detailId](const CatalogueState& state) { return Find(state.detailIdToName, detailId); });
}

std::string CatalogueModel::DetailIdOfSoftId(const std::string& softId) const {
    return Locked(
        [&softId](const CatalogueState& state) { return Find(state.softIdToDetailId, softId); });
}

std::string CatalogueModel::LastDetailIdNamed(const std::string& name) const {
    return Locked([&name](const CatalogueState& state) {
        std::string last;
        // Keys are ordered as text, so with "10" and "9" both naming the same software, "9" is the
        // last and is returned.
        for (const auto& [detailId, value] : state.detailIdToName) {
            if (value == name) {
                last = detailId;
            }
        }
        return last;
    });
}

}  // namespace updatedeck
