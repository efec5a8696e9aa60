/*
 * Answers which version of a software is installed on the target the user works on. The signed-in
 * choices are first resolved to one target, then the history records of that target are folded
 * into a map from name to version. A lookup asks the map first and falls back to the version file.
 * Installs noted later go into the same map, so they take precedence over what was read.
 */
#include "InstalledColumn.h"

#include "storage/InstallHistory.h"
#include "storage/InstalledVersions.h"

namespace updatedeck {

bool ColumnTarget::Holds(const InstallRecord& record) const {
    if (own) {
        return record.target.Matches(*own);
    }
    // Without the check for empty, a target that names nothing would match records that carry no
    // serial number.
    return !serial.empty() && record.target.serial == serial;
}

ColumnTarget SignedInTarget::Resolve() const {
    // The order decides: a chosen card wins over a connected scanner, and either wins over the
    // serial number.
    if (!cardDrive.empty()) {
        return {CardInstallTarget(cardDrive), {}};
    }
    if (!deviceSerial.empty()) {
        return {InstallTarget{InstallTarget::Kind::Device, deviceSerial, {}}, {}};
    }
    return {std::nullopt, serial};
}

SignedInTarget SignedInTargetOf(const SessionState& session) {
    // A device serial number left in the session counts only while the device is connected.
    return {session.cardDrive, session.deviceConnected ? session.deviceSerialNo : std::string(),
            session.serialNo};
}

InstalledColumn::InstalledColumn(std::string appDir, const std::vector<InstallRecord>& records,
                                 const ColumnTarget& target)
    : appDir_(std::move(appDir)) {
    for (const InstallRecord& record : records) {
        if (record.installed && target.Holds(record)) {
            // Later records overwrite earlier ones, so V11.10 followed by V11.20 leaves V11.20.
            // This relies on the oldest-first order.
            versions_[record.name] = record.to;
        }
    }
}

InstalledColumn InstalledColumn::Read(const std::string& appDir, const SignedInTarget& target) {
    const ColumnTarget resolved = target.Resolve();
    // With nothing to match, the history is not read at all.
    if (!resolved.own && resolved.serial.empty()) {
        return InstalledColumn(appDir);
    }
    return InstalledColumn(appDir, InstallHistory::InAppDir(appDir).Read().records, resolved);
}

std::string InstalledColumn::Version(const std::string& name) const {
    std::optional<std::string> known = Known(name);
    return known ? std::move(*known) : ReadInstalledVersion(appDir_, name);
}

std::optional<std::string> InstalledColumn::Known(const std::string& name) const {
    const auto found = versions_.find(name);
    return found != versions_.end() ? std::optional(found->second) : std::nullopt;
}

void InstalledColumn::Note(const std::string& name, const std::string& version) {
    versions_[name] = version;
}

}  // namespace updatedeck
