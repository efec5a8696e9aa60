#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace updatedeck {

// Positions of diagnostic entries are 1-based; slot 0 of the version lists is never written by
// the diagnostic queries. Entries beyond the last position are not listed.
inline constexpr int kVersionSlots = 1024;
inline constexpr int kLastPosition = kVersionSlots - 1;

// The catalogue as the main window holds it. Plain data; reach it through CatalogueModel.
struct CatalogueState {
    // Version list of the entry at each position: "V11.20,V11.10," (newest first, each text
    // followed by a comma).
    std::array<std::string, kVersionSlots> versionLists;
    // softId of the entry at each position, index 1 to kVersionSlots; 0 ends the prefetch.
    std::array<int, kVersionSlots + 1> softIds{};
    // The three maps insert without overwriting: the first value of a key stays.
    std::map<std::string, std::string> nameToSoftId;
    std::map<std::string, std::string> detailIdToName;
    std::map<std::string, std::string> softIdToDetailId;
    std::string lastVersion;
    bool obdMode = true;
    std::string sprinterShown;
    std::string smartShown;
    // The position of the entry each list row shows, 0 for the public row and empty rows; kept
    // in step with the list by the loads, so a row's choices come from its own entry.
    std::vector<int> rowPositions;

    bool operator==(const CatalogueState&) const = default;
};

// Inserts unless the key is present.
void InsertFirst(std::map<std::string, std::string>& map, const std::string& key,
                 const std::string& value);

// The one catalogue lock: the state and the language cache files are touched only inside
// Locked, one single operation at a time and never across a service call. Safe to use from the
// window's thread, the prefetch and the download worker at once.
class CatalogueModel {
  public:
    template <typename Operation>
    auto Locked(Operation&& operation) {
        std::lock_guard lock(mutex_);
        return operation(state_);
    }
    template <typename Operation>
    auto Locked(Operation&& operation) const {
        std::lock_guard lock(mutex_);
        return operation(static_cast<const CatalogueState&>(state_));
    }

    CatalogueState Snapshot() const;
    bool obdMode() const;
    void SetObdMode(bool obdMode);
    std::string lastVersion() const;
    void SetLastVersion(const std::string& version);
    int SoftIdAt(int position) const;
    std::string VersionListAt(int position) const;
    // The three maps' lookups; empty when the key is absent.
    std::string SoftIdOfName(const std::string& name) const;
    std::string NameOfDetailId(const std::string& detailId) const;
    std::string DetailIdOfSoftId(const std::string& softId) const;
    // The key of the last entry of detailIdToName, in key order, whose value is `name`.
    std::string LastDetailIdNamed(const std::string& name) const;

  private:
    mutable std::mutex mutex_;
    CatalogueState state_;
};

}  // namespace updatedeck
