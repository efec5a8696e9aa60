#pragma once

#include <cstddef>
#include <string>

#include "CardRoot.h"

namespace updatedeck {

// The identity file on the card: whose scanner the card belongs to. The scanner itself reads
// the password from it, which is why it is kept as the account's password text.
struct CardIdentity {
    std::string serialNo;
    std::string password;
};

// An identity file is a few lines; anything larger is not one the scanner or this program wrote.
inline constexpr std::size_t kCardIniMaxBytes = 64 * 1024;

struct CardIdentityReading {
    CardIdentity identity;
    // Not ok when the file is there but was not read: not a regular file (a link, a FIFO, a
    // device), larger than kCardIniMaxBytes, or in a software folder that is not a real folder.
    CardCheck check;
};

// Empty fields when the card has no identity file, the file lacks the key, or the file was not
// read (`check` says why). Only a regular file of at most kCardIniMaxBytes is read.
CardIdentityReading ReadCardIdentityChecked(const std::string& cardDrive);
CardIdentity ReadCardIdentity(const std::string& cardDrive);

// Writes Password and SN (in that order on a new file) as one replacement of the file, so a
// card pulled out half-way keeps its previous identity. Creates the software folder when
// missing. Refused, writing nothing, when a value carries a line break, and when the software
// folder or the identity file is something else than a real folder and a regular file of at
// most kCardIniMaxBytes.
CardCheck WriteCardIdentity(const std::string& cardDrive, const CardIdentity& identity);

}  // namespace updatedeck
