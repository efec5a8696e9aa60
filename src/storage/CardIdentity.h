#pragma once

#include <string>

#include "app/AtomicFile.h"

namespace updatedeck {

// The identity file on the card: whose scanner the card belongs to. The scanner itself reads
// the password from it, which is why it is kept as the account's password text.
struct CardIdentity {
    std::string serialNo;
    std::string password;
};

// Empty fields when the card has no identity file or the file lacks the key.
CardIdentity ReadCardIdentity(const std::string& cardDrive);

// Writes Password and SN (in that order on a new file) as one replacement of the file, so a
// card pulled out half-way keeps its previous identity. Creates the software folder when
// missing. Refused, writing nothing, when a value carries a line break.
FileResult WriteCardIdentity(const std::string& cardDrive, const CardIdentity& identity);

}  // namespace updatedeck
