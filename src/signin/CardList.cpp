#include "CardList.h"

#include "storage/CardIdentity.h"
#include "storage/RemovableDrives.h"

namespace updatedeck {

void CardList::Add(CardEntry entry) {
    if (entries_.size() < kMaxEntries) {
        entries_.push_back(std::move(entry));
    }
}

std::optional<std::string> CardList::PasswordFor(const std::string& serial) const {
    std::optional<std::string> password;
    for (const CardEntry& entry : entries_) {
        if (!entry.serial.empty() && entry.serial == serial) {
            password = entry.password;
        }
    }
    return password;
}

std::string CardBoxEntry(const CardEntry& entry) {
    return entry.serial + "(" + entry.drive + ")";
}

bool ScanCards(const DriveList& drives, CardList& cards) {
    cards.Clear();
    const DriveListResult found = drives.FindRemovableDrives();
    for (const std::string& drive : found.drives) {
        const CardIdentity identity = ReadCardIdentity(drive);
        cards.Add({drive, identity.serialNo, identity.password});
    }
    return !found.drives.empty();
}

}  // namespace updatedeck
