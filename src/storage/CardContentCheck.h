#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "InstallHistory.h"

namespace updatedeck {

// A file of an install that the card no longer holds as it was written.
struct CardFileProblem {
    std::string path;    // from the card's root, as the install recorded it
    std::string reason;  // damaged: what was found instead
};

// One install the card's history names, as the card holds it now.
struct PackageOnCard {
    std::string name;     // the row's name
    std::string package;  // the package's name
    std::string version;
    int lanId = 0;
    std::string time;  // when it was installed
    std::size_t files = 0;
    std::uint64_t bytes = 0;               // of its files
    std::vector<CardFileProblem> damaged;  // another size or other bytes, or not a file to read
    std::vector<CardFileProblem> missing;

    bool Whole() const { return damaged.empty() && missing.empty(); }
};

struct CardContentReport {
    // Not ok when the check could not be made: the history or the card's root could not be
    // read, the identity file is not one to trust, or the card went away during the check.
    bool ok = false;
    std::string error;
    InstallTarget card;                   // the card as its history knows it
    std::vector<PackageOnCard> packages;  // empty when the history has no install onto the card

    // Every file of every install is there as it was written.
    bool Whole() const;
};

// Bytes checked so far and in all; called on the thread that runs the check.
using CardContentProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Reads back from the card in `cardDrive` every file of the newest install of each package the
// history recorded onto this card (known by its identity's serial number wherever it was
// mounted) and compares each with the size and CRC-32 it was written with. Each file is read
// from the card itself, not from the page cache, in blocks, so a card of any size is checked in
// the same memory. The recorded paths are data from a file: each is followed from the card's
// root one folder at a time, never through a link, and only a regular file is read.
CardContentReport CheckCardContent(const std::string& cardDrive, const InstallHistory& history,
                                   const CardContentProgress& progress = {});

}  // namespace updatedeck
