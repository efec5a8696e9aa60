#include "RunHistory.h"

#include <chrono>

#include "storage/InstalledVersions.h"

namespace updatedeck {

// column_ is built from the member appDir_, declared before it, because the parameter has been
// moved from by then.
RunHistory::RunHistory(InstallHistory* history, std::string appDir, RunTarget target)
    : history_(history), appDir_(std::move(appDir)), where_(std::move(target)), column_(appDir_) {}

// The card's identity is written when the card is chosen, before the run; the history is read
// once, and the run's own records keep it up to date.
const InstallTarget& RunHistory::Target() {
    // The first call reads through history_ unchecked, so callers must make sure there is one.
    if (!target_) {
        target_ = where_.card ? CardInstallTarget(where_.cardDrive)
                              : InstallTarget{InstallTarget::Kind::Device, where_.deviceSerial, {}};
        column_ = InstalledColumn(appDir_, history_->Read().records, ColumnTarget{*target_, {}});
    }
    return *target_;
}

const InstalledColumn& RunHistory::Column() {
    Target();
    return column_;
}

void RunHistory::BeginRow(const std::string& name, const std::string& catalogueName) {
    if (!history_) {
        return;
    }
    row_ = InstallRecord{};
    // Has to precede the lookup in column_, which the first Target call replaces.
    row_.target = Target();
    row_.name = name;
    const std::optional<std::string> known = column_.Known(name);
    row_.from = known ? *known : ReadInstalledVersion(appDir_, ShownSoftwareName(catalogueName));
}

void RunHistory::NoteVersionDetailId(const std::string& id) {
    row_.versionDetailId = id;
}

void RunHistory::NotePackage(const std::string& packageName, std::uint64_t bytes) {
    row_.package = packageName;
    row_.bytes = bytes;
}

void RunHistory::NoteFiles(std::vector<PackedFile> files) {
    row_.files = std::move(files);
}

FileResult RunHistory::EndRow(const std::string& version, int lanId, bool installed,
                              const std::string& failureKey) {
    if (!history_) {
        return {true, {}};
    }
    row_.time = UtcTimeText(std::chrono::system_clock::now());
    row_.to = version;
    row_.lanId = lanId;
    row_.installed = installed;
    row_.failureKey = installed ? std::string() : failureKey;
    // Column() shows the new version even when the append below fails.
    if (installed) {
        column_.Note(row_.name, version);
    }
    return history_->Append(row_);
}

}  // namespace updatedeck
