/*
 * Turns install records into JSON values and back, and gives targets, checksums and times the one
 * form in which they are stored and compared. RecordJson builds a record from TargetJson and
 * FilesJson, and RecordFromJson goes back through TargetFromJson and FilesFromJson, giving nothing
 * when a required part is missing or malformed. No state is kept between calls. Both directions
 * must agree on the member names and on the words for kind and result, or lines already in the
 * history stop being readable.
 */
#include "InstallRecord.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "CardIdentity.h"

namespace updatedeck {
namespace {

// These words are stored in the history: with one of them changed, TargetFromJson refuses the
// records that hold the old word, and reading the history passes their lines over.
constexpr const char* kCardKind = "card";
constexpr const char* kDeviceKind = "device";

// Records are read back from a file anyone may have edited: a member of another type than
// expected reads as missing instead of throwing.
std::string Text(const Json::Value& object, const char* member) {
    const Json::Value& value = object.get(member, Json::Value());
    return value.isString() ? value.asString() : std::string();
}

// A negative number, a fraction or a number written as text counts as 0, like a missing member.
std::uint64_t Count(const Json::Value& object, const char* member) {
    const Json::Value& value = object.get(member, Json::Value());
    return value.isUInt64() ? value.asUInt64() : 0;
}

// Leading zeros keep the text at the eight digits CrcFromText insists on: 0x1a2b becomes
// "00001a2b". The ninth byte of the buffer holds the terminating null.
std::string CrcText(std::uint32_t crc) {
    char text[9];
    std::snprintf(text, sizeof text, "%08" PRIx32, crc);
    return text;
}

// Length and digits are tested before the conversion because std::stoul throws on text without
// digits and lets leading spaces, a sign or "0x" through. Eight hex digits are at most ffffffff,
// so the cast loses nothing.
std::optional<std::uint32_t> CrcFromText(const std::string& text) {
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

Json::Value TargetJson(const InstallTarget& target) {
    Json::Value json(Json::objectValue);
    const bool card = target.kind == InstallTarget::Kind::Card;
    json["kind"] = card ? kCardKind : kDeviceKind;
    json["serial"] = target.serial;
    if (card) {
        json["mountPoint"] = target.mountPoint;
    }
    return json;
}

// An unknown kind gives nothing instead of falling back to the default Card. The mount point reads
// as empty for a device, whose JSON never has one.
std::optional<InstallTarget> TargetFromJson(const Json::Value& json) {
    if (!json.isObject()) {
        return std::nullopt;
    }
    InstallTarget target;
    const std::string kind = Text(json, "kind");
    if (kind == kCardKind) {
        target.kind = InstallTarget::Kind::Card;
    } else if (kind == kDeviceKind) {
        target.kind = InstallTarget::Kind::Device;
    } else {
        return std::nullopt;
    }
    target.serial = Text(json, "serial");
    target.mountPoint = Text(json, "mountPoint");
    return target;
}

Json::Value FilesJson(const std::vector<PackedFile>& files) {
    Json::Value json(Json::arrayValue);
    for (const PackedFile& file : files) {
        Json::Value entry(Json::objectValue);
        entry["path"] = file.path;
        entry["size"] = Json::UInt64(file.size);
        entry["crc32"] = CrcText(file.crc);
        json.append(entry);
    }
    return json;
}

// A manifest with an entry that is not one is no manifest: checking a card against part of it
// would call files missing that are not.
std::optional<std::vector<PackedFile>> FilesFromJson(const Json::Value& json) {
    std::vector<PackedFile> files;
    // No list is an empty list, not a failure: RecordJson writes "files" for cards only, and a
    // device's record must still be read.
    if (json.isNull()) {
        return files;
    }
    if (!json.isArray()) {
        return std::nullopt;
    }
    for (const Json::Value& entry : json) {
        const std::optional<std::uint32_t> crc =
            entry.isObject() ? CrcFromText(Text(entry, "crc32")) : std::nullopt;
        // The missing checksum is tested first, as it also stands for an entry that is no object;
        // the member lookups after it need an object.
        if (!crc || Text(entry, "path").empty() || !entry["size"].isUInt64()) {
            return std::nullopt;
        }
        files.push_back({Text(entry, "path"), entry["size"].asUInt64(), *crc});
    }
    return files;
}

}  // namespace

bool InstallTarget::Matches(const InstallTarget& other) const {
    if (kind != other.kind) {
        return false;
    }
    // One known serial is enough to decide: "A1" against an empty serial is no match, even at the
    // same mount point. Mount points count only when both serials are empty.
    if (!serial.empty() || !other.serial.empty()) {
        return serial == other.serial;
    }
    return MountPointKey(mountPoint) == MountPointKey(other.mountPoint);
}

InstallTarget CardInstallTarget(const std::string& mountPoint) {
    return {InstallTarget::Kind::Card, ReadCardIdentity(mountPoint).serialNo,
            MountPointKey(mountPoint)};
}

std::string UtcTimeText(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would share a static one between
    // threads.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string MountPointKey(std::string_view mountPoint) {
    // "/media/card//" becomes "/media/card", while "/" stays as it is because the loop stops at
    // one character. Empty text comes back empty.
    while (mountPoint.size() > 1 && mountPoint.back() == '/') {
        mountPoint.remove_suffix(1);
    }
    return std::string(mountPoint);
}

Json::Value RecordJson(const InstallRecord& record) {
    Json::Value json(Json::objectValue);
    json["time"] = record.time;
    json["target"] = TargetJson(record.target);
    json["name"] = record.name;
    json["package"] = record.package;
    if (!record.versionDetailId.empty()) {
        json["versionDetailId"] = record.versionDetailId;
    }
    json["from"] = record.from;
    json["to"] = record.to;
    json["lanId"] = record.lanId;
    json["result"] = record.installed ? "installed" : "failed";
    if (!record.installed) {
        json["messageKey"] = record.failureKey;
    }
    json["bytes"] = Json::UInt64(record.bytes);
    // A card's list is written even when it is empty; FilesFromJson reads an empty list and an
    // absent one alike.
    if (record.target.kind == InstallTarget::Kind::Card) {
        json["files"] = FilesJson(record.files);
    }
    return json;
}

std::optional<InstallRecord> RecordFromJson(const Json::Value& json) {
    if (!json.isObject()) {
        return std::nullopt;
    }
    const std::optional<InstallTarget> target = TargetFromJson(json.get("target", Json::Value()));
    const std::optional<std::vector<PackedFile>> files =
        FilesFromJson(json.get("files", Json::Value()));
    const std::string result = Text(json, "result");
    InstallRecord record;
    record.time = Text(json, "time");
    record.name = Text(json, "name");
    // These are the parts a record cannot do without. The members read below fall back to empty
    // text or 0, so that an odd value there does not cost the whole record.
    if (!target || !files || record.time.empty() || record.name.empty() ||
        (result != "installed" && result != "failed")) {
        return std::nullopt;
    }
    record.target = *target;
    record.package = Text(json, "package");
    record.versionDetailId = Text(json, "versionDetailId");
    record.from = Text(json, "from");
    record.to = Text(json, "to");
    const Json::Value& lanId = json.get("lanId", Json::Value());
    record.lanId = lanId.isInt() ? lanId.asInt() : 0;
    record.installed = result == "installed";
    record.failureKey = Text(json, "messageKey");
    record.bytes = Count(json, "bytes");
    record.files = *files;
    return record;
}

}  // namespace updatedeck
