#pragma once

#include <optional>
#include <string>
#include <vector>

namespace updatedeck {

class DriveList;

// One removable drive of the card scan: its mount point and what the card's identity file
// holds (both empty when the drive holds no readable identity file).
struct CardEntry {
    std::string drive;
    std::string serial;
    std::string password;
};

// The cards found when the login window looked for a scanner and found none: at most
// kMaxEntries drives, in the drive list's order.
class CardList {
  public:
    static constexpr std::size_t kMaxEntries = 10;

    // Drives beyond the limit are left out.
    void Add(CardEntry entry);
    void Clear() { entries_.clear(); }
    const std::vector<CardEntry>& Entries() const { return entries_; }

    // The password of the card whose serial equals `serial` exactly; when several cards hold
    // it, the last one's. Nothing when no card holds it.
    std::optional<std::string> PasswordFor(const std::string& serial) const;

  private:
    std::vector<CardEntry> entries_;
};

// The serial box entry of a card: "%s(%s)", the serial number and the drive.
std::string CardBoxEntry(const CardEntry& entry);

// The card scan: reads the identity file of each removable drive into `cards` (cleared first).
// False when no removable drive was found.
bool ScanCards(const DriveList& drives, CardList& cards);

}  // namespace updatedeck
