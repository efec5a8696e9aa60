#pragma once

#include <json/value.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PackageArchive.h"

namespace updatedeck {

// What software was installed onto: a scanner's card in a card reader, or the scanner itself.
struct InstallTarget {
    enum class Kind { Card, Device };
    Kind kind = Kind::Card;
    std::string serial;      // card: the serial number in its identity file; device: the scanner's
    std::string mountPoint;  // card only: where it was mounted

    // The same card is the card of the same scanner wherever it is mounted; a card without an
    // identity can only be told by where it is mounted.
    bool Matches(const InstallTarget& other) const;
};

// One install of one row, successful or given up.
struct InstallRecord {
    std::string time;  // UTC, ISO 8601 ("2026-12-14T20:52:33Z")
    InstallTarget target;
    std::string name;     // the row's name as the list shows it
    std::string package;  // the package's name, from its file name; empty when none came
    // The catalogue's id of the version fetched, which keys the kept package; empty in records
    // written before there was a store.
    std::string versionDetailId;
    std::string from;  // the version the target had before, as far as it is known
    std::string to;    // the version installed, or the one tried
    int lanId = 0;     // the language of the pass
    bool installed = false;
    std::string failureKey;         // given up: the key of the message that tells why
    std::uint64_t bytes = 0;        // of the package
    std::vector<PackedFile> files;  // card: each file written, relative to the card's root
};

// The card in `mountPoint` as records name it: by the serial number in its identity file, read
// here, so that it is the same card wherever it is mounted.
InstallTarget CardInstallTarget(const std::string& mountPoint);

// `time` as a record holds it.
std::string UtcTimeText(std::chrono::system_clock::time_point time);

// A mount point as records compare it: without trailing separators.
std::string MountPointKey(std::string_view mountPoint);

Json::Value RecordJson(const InstallRecord& record);
// Nothing when the value does not hold a record (a time, a target and a name at the least).
std::optional<InstallRecord> RecordFromJson(const Json::Value& value);

}  // namespace updatedeck
