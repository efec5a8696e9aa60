#include "CardRepair.h"

#include <unistd.h>

#include <optional>

#include "app/Utf8.h"
#include "storage/CardInstall.h"
#include "storage/FileHelpers.h"
#include "storage/PackageListing.h"
#include "storage/StorageLayout.h"

namespace updatedeck {
namespace {

// The install the check compared the package against: the newest onto this card.
std::optional<InstallRecord> NewestInstall(const std::vector<InstallRecord>& records,
                                           const InstallTarget& card,
                                           const PackageOnCard& package) {
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if (record->installed && record->target.Matches(card) && record->name == package.name &&
            record->to == package.version) {
            return *record;
        }
    }
    return std::nullopt;
}

// A diagnostic package unpacks from its own top folder into the card's software folder; a
// public one brings that folder itself.
CardPackageKind KindOf(const std::string& package, const std::string& codePage) {
    for (const ListedMember& member : ListPackage(package, codePage).members) {
        const std::string top = member.path.substr(0, member.path.find('/'));
        if (EqualsNoCase(top, kUnpackFolderName)) {
            return CardPackageKind::Diagnostic;
        }
    }
    return CardPackageKind::Public;
}

}  // namespace

CardRepairOutcome RepairCardFromStore(const CardRepairSetup& setup, const CardContentReport& before,
                                      const InstallHistory& history, PackageStore& store) {
    CardRepairOutcome outcome;
    const InstallHistoryReading reading = history.Read();
    const std::string downloadFolder = DownloadFolder(setup.appDir);
    const std::optional<Failure> noFolder = MakeFolder(downloadFolder);
    for (const PackageOnCard& package : before.packages) {
        if (package.Whole()) {
            continue;
        }
        const std::optional<InstallRecord> install =
            NewestInstall(reading.records, before.card, package);
        const std::optional<std::string> kept =
            install && !noFolder
                ? store.CopyOut(before.card.serial, install->versionDetailId, downloadFolder)
                : std::nullopt;
        if (!kept) {
            outcome.notKept[package.name] = package.version;
            continue;
        }
        const CardInstallResult installed =
            InstallOnCard(*kept, setup.cardDrive, setup.codePage, KindOf(*kept, setup.codePage));
        unlink(kept->c_str());
        InstallRecord record = *install;
        record.time = UtcTimeText(std::chrono::system_clock::now());
        record.target = CardInstallTarget(setup.cardDrive);
        record.from = package.version;
        record.installed = installed.ok();
        record.failureKey = installed.ok() ? "" : "SetupFailed";
        record.files = installed.files;
        for (const std::string& failure : installed.Failures()) {
            outcome.failures.push_back(package.name + ": " + failure);
        }
        if (const FileResult recorded = history.Append(record); !recorded.ok) {
            outcome.failures.push_back(package.name + ": " + recorded.error);
        }
        if (installed.ok()) {
            outcome.reinstalled.push_back(package.name);
        }
    }
    outcome.after = CheckCardContent(setup.cardDrive, history);
    return outcome;
}

}  // namespace updatedeck
