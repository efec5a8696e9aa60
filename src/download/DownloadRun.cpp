#include "DownloadRun.h"

#include <unistd.h>

#include <filesystem>

#include "DownloadKind.h"
#include "DownloadLanguages.h"
#include "NotInstalledPackages.h"
#include "RunProgressText.h"
#include "app/Texts.h"
#include "app/Utf8.h"
#include "catalogue/CatalogueListView.h"
#include "net/PartialPackageFile.h"
#include "storage/CardInstall.h"
#include "storage/CardSpace.h"
#include "storage/DirHandle.h"
#include "storage/DownloadLog.h"
#include "storage/FileHelpers.h"
#include "storage/InstalledVersions.h"
#include "storage/LanguageCache.h"
#include "storage/PackageArchive.h"
#include "storage/PackageLeafFiles.h"
#include "storage/PackageListing.h"
#include "storage/StorageLayout.h"

namespace updatedeck {
namespace {

constexpr std::size_t kSerialChars = 12;
constexpr std::size_t kNameChars = 99;
constexpr auto kReportEvery = std::chrono::milliseconds(200);

std::string FirstPiece(const std::string& list) {
    return list.substr(0, list.find(','));
}

// The version text without its first "V" and its first ".": what is left must be something.
bool HasVersionDigits(std::string text) {
    if (const std::size_t v = text.find('V'); v != std::string::npos) {
        text.erase(v, 1);
    }
    if (const std::size_t point = text.find('.'); point != std::string::npos) {
        text.erase(point, 1);
    }
    return !text.empty();
}

std::string Utf8Prefix(const std::string& text, std::size_t chars) {
    std::size_t at = 0;
    for (std::size_t count = 0; at < text.size() && count < chars; ++count) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
            ++at;
        }
    }
    return text.substr(0, at);
}

// What earlier runs left in the download folder's unpacked tree is not part of the package
// about to be unpacked there; spellings of the folder in other letter cases go as well.
FileOpResult DeleteEarlierUnpackedTree(const std::string& downloadFolder) {
    FileOpResult result;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(downloadFolder, error)) {
        if (EqualsNoCase(entry.path().filename().string(), kUnpackFolderName)) {
            const FileOpResult deleted = DeleteTree(entry.path().string());
            result.failures.insert(result.failures.end(), deleted.failures.begin(),
                                   deleted.failures.end());
        }
    }
    return result;
}

}  // namespace

DownloadRunTexts ReadDownloadRunTexts(const std::string& languageFile) {
    const auto text = [&](std::string_view key) {
        return LoadText(languageFile, "UpdateDeckDlg", key);
    };
    return {text("MessageBoxHint"),      text("SetupFailed"),          text("CreateFileFailed"),
            text("UpgradeSuccess"),      text("UpgradeFail"),          text("CardFull"),
            text("CardNameRefused"),     text("PackagesNotInstalled"), text("NoPackageFiles"),
            text("CardRemoved"),         text("MessageBoxHintInfo"),   text("DownloadFolderFull"),
            text("CardIdentityRefused"), text("OtherVersionInstalled")};
}

DownloadRun::DownloadRun(DownloadRunSetup setup, DownloadRunDeps deps)
    : setup_(std::move(setup)),
      deps_(std::move(deps)),
      history_(deps_.history, setup_.appDir,
               {setup_.mode == RunMode::Card, setup_.cardDrive, Serial()}) {}

std::string DownloadRun::Serial() const {
    return Utf8Prefix(setup_.serialText, kSerialChars);
}

// Card mode with check boxes: the ids ticked. Otherwise the combination box is the only
// language choice the window shows, in device mode and in card mode with radio buttons alike.
std::vector<int> DownloadRun::LanguagePasses(bool& dutch) const {
    dutch = false;
    if (RunReadsLanguageBoxes(setup_.mode == RunMode::Card, setup_.variant.layout)) {
        return SelectionPasses(setup_.variant.languageSelection);
    }
    std::vector<int> ids;
    for (const std::string& piece : CombinationLanguages(setup_.variant.combinationText)) {
        dutch = dutch || NamesDutch(piece);
        ids.push_back(LanguageNameToId(piece));
    }
    return ids;
}

DownloadRunOutcome DownloadRun::Run() {
    RemoveUnneededParts(true);
    DownloadRunOutcome outcome = RunPasses();
    DropPrefetch();
    RemoveUnneededParts(false);
    return outcome;
}

// A part left by an earlier run is kept while a row of this run may continue it: one for
// another scanner never can, and once the run is over, neither can one for a package it did not
// ask for.
void DownloadRun::RemoveUnneededParts(bool otherSerialsOnly) {
    const std::string serial = Serial();
    PartialPackageFile(DownloadFolder(setup_.appDir))
        .RemoveAllBut([&](const PartialPackage& partial) {
            return partial.serialNo == serial &&
                   (otherSerialsOnly || askedIds_.contains(partial.versionDetailId));
        });
}

DownloadRunOutcome DownloadRun::RunPasses() {
    const SleepBlock awake(deps_.sleep, "Installing software on the scanner");
    // A run that died while unpacking left its temporary folder behind; nothing unpacks now.
    DeleteUnpackLeftovers(DownloadFolder(setup_.appDir));
    if (setup_.mode == RunMode::Card && !setup_.cardDrive.empty()) {
        card_.emplace(setup_.cardDrive, setup_.mountInfo);
        DeleteUnpackLeftovers(setup_.cardDrive);
    }
    bool dutch = false;
    const std::vector<int> passes = LanguagePasses(dutch);
    if (dutch) {
        deps_.messages.ShowMessage(setup_.texts.upgradeFail, setup_.texts.messageBoxHint);
        deps_.ui.SetControlsEnabled(true);
        return outcome_;
    }
    ShowTargetVersions();
    outcome_.catalogueFailures = setup_.listFailures;
    passes_ = static_cast<int>(passes.size());
    for (pass_ = 0; pass_ < passes_; ++pass_) {
        lanId_ = passes[pass_];
        Report(RunProgress::Phase::Pass);
        const CatalogueOutcome refreshed = deps_.refreshLanguage(Serial(), lanId_);
        outcome_.catalogueFailures.insert(outcome_.catalogueFailures.end(),
                                          refreshed.failures.begin(), refreshed.failures.end());
        WriteDownloadLog(lanId_);
        const PassEnd end = InstallPass(lanId_);
        if (end == PassEnd::StopRun || end == PassEnd::NoDownloadFolder) {
            return outcome_;
        }
    }
    // A pass that gave up on a package still lets the later ones run; the end tells which
    // packages are missing instead of a success.
    const bool allInstalled = outcome_.notInstalled.empty();
    outcome_.everyPass = allInstalled && outcome_.catalogueFailures.empty();
    DeleteDownloadLog(setup_.appDir);
    if (setup_.mode == RunMode::Device) {
        Report(RunProgress::Phase::SendingToScanner);
        outcome_.firmwareUpgraded = deps_.firmwareUpgrade && deps_.firmwareUpgrade(allInstalled);
    }
    // Whoever ends the run is told of rows installed in another version than chosen, in the
    // run's last box: a success alone would read as if the chosen ones were.
    const std::string note =
        OtherVersionsNote(outcome_.otherVersions, setup_.texts.otherVersionInstalled);
    const std::string& infoTitle = setup_.texts.updateComplete.empty()
                                       ? setup_.texts.messageBoxHint
                                       : setup_.texts.updateComplete;
    if (!allInstalled) {
        deps_.messages.ShowMessage(
            WithNote(NotInstalledMessage(outcome_.notInstalled, setup_.texts.packagesNotInstalled),
                     note),
            setup_.texts.messageBoxHint);
    } else if (setup_.mode == RunMode::Card && outcome_.catalogueFailures.empty()) {
        // A refresh that failed has been told; what it left out was never offered, so the
        // run cannot say it brought everything. A box with a title, and a text that ends where
        // its sentence does: screen readers read both.
        deps_.messages.ShowInformation(WithNote(setup_.texts.upgradeSuccess, note), infoTitle);
    } else if (!note.empty() && (setup_.mode == RunMode::Card || outcome_.firmwareUpgraded)) {
        // After the scanner's own success box, or where a refresh failed and no success is said;
        // a scanner whose upgrade failed holds none of the versions.
        deps_.messages.ShowInformation(note, setup_.texts.messageBoxHint);
    }
    deps_.ui.SetControlsEnabled(true);
    return outcome_;
}

// The list was loaded for the target known then, often the serial number alone; the run's card
// or scanner is the one the column speaks of from now on, before the rows it installs show
// their new versions one by one.
void DownloadRun::ShowTargetVersions() {
    if (!history_.Kept()) {
        return;
    }
    const InstalledColumn& column = history_.Column();
    const int rows = deps_.list.RowCount();
    for (int row = 0; row < rows; ++row) {
        const std::string name = Utf8Prefix(deps_.list.Cell(row, kNameColumn), kNameChars);
        if (!name.empty()) {
            const std::string version = column.Version(name);
            deps_.list.SetCell(row, kInstalledColumn, version);
            deps_.list.SetInstalledFromThisPc(row, !version.empty() && !column.Known(name));
        }
    }
}

DownloadRun::RowVersion DownloadRun::FindVersionId(int row, const std::string& name,
                                                   std::string version, int lanId) const {
    const std::string cache = LanguageCacheFile(setup_.appDir, lanId);
    RowVersion found;
    found.version = std::move(version);
    found.softId = deps_.model.SoftIdOfName(name);
    found.id = row > 0 ? ReadCachedDetailId(cache, found.softId, found.version)
                       : deps_.model.LastDetailIdNamed(name);
    if (found.id.empty() && !found.softId.empty()) {
        // The chosen version does not exist in this language: the newest one that does.
        const std::string newest = FirstPiece(ReadCachedVersionList(cache, found.softId));
        if (HasVersionDigits(newest)) {
            found.version = newest;
            found.id = ReadCachedDetailId(cache, found.softId, newest);
        }
    }
    return found;
}

void DownloadRun::WriteDownloadLog(int lanId) {
    const int rows = deps_.list.RowCount();
    std::vector<DownloadLogRow> logRows;
    for (int row = 0; row < rows; ++row) {
        const std::string name = deps_.list.Cell(row, kNameColumn);
        const std::string version = deps_.list.Cell(row, kVersionColumn);
        RowVersion found = FindVersionId(row, name, version, lanId);
        if (found.id.empty() && row > 0) {
            found.id = deps_.model.DetailIdOfSoftId(found.softId);
        }
        logRows.push_back({found.id, version, name});
    }
    updatedeck::WriteDownloadLog(setup_.appDir, static_cast<std::size_t>(pass_), logRows);
}

DownloadRun::PassEnd DownloadRun::InstallPass(int lanId) {
    if (const std::optional<Failure> failure = MakeFolder(DownloadFolder(setup_.appDir))) {
        deps_.messages.ShowMessage(
            FillPlaceholders(setup_.texts.createFileFailed, {failure->Text()}),
            setup_.texts.messageBoxHint);
        deps_.ui.SetControlsEnabled(true);
        return PassEnd::NoDownloadFolder;
    }
    const int rows = deps_.list.RowCount();
    for (int row = 0; row < rows; ++row) {
        const std::string name = Utf8Prefix(deps_.list.Cell(row, kNameColumn), kNameChars);
        if (name.empty()) {
            continue;
        }
        const std::string chosen = deps_.list.Cell(row, kVersionColumn);
        const RowVersion found = FindVersionId(row, name, chosen, lanId);
        if (found.version != chosen) {
            outcome_.failures.push_back(name + ": " + chosen + " has no version id for language " +
                                        std::to_string(lanId) + "; " + found.version +
                                        " is installed instead");
        }
        const DownloadKind kind = ChooseDownloadKind(name, setup_.uiLanId);
        const std::string& url = kind == DownloadKind::Public ? setup_.publicUrl : setup_.diagUrl;
        rowName_ = name;
        history_.BeginRow(name, deps_.model.NameOfDetailId(found.id));
        history_.NoteVersionDetailId(found.id);
        bool installed = false;
        rowRecurs_ = false;
        for (int attempt = 0; attempt < kTries && !installed && !CardStopsRun() && !rowRecurs_;
             ++attempt) {
            installed = DownloadPackage(found.id, url, found.version, row);
            if (!installed && !CardStopsRun() && !rowRecurs_) {
                deps_.pause(kPauseAfterFailure);
            }
        }
        if (installed) {
            deps_.list.SetCell(row, kInstalledColumn, found.version);
            deps_.list.SetInstalledFromThisPc(row, false);
            outcome_.installed.push_back({name, found.version});
            if (found.version != chosen) {
                outcome_.otherVersions.push_back({name, chosen, found.version, lanId});
            }
            RecordRow(found, true);
            continue;
        }
        // What was fetched ahead for the next row is not installed when this one fails.
        DropPrefetch();
        NoteNotInstalled(row, name, found.version);
        RecordRow(found, false);
        if (CardStopsRun() || outcome_.downloadFolderFull) {
            deps_.messages.ShowMessage(CardStopText(), setup_.texts.messageBoxHint);
            deps_.ui.SetControlsEnabled(true);
            return PassEnd::StopRun;
        }
        if (kind == DownloadKind::Public || setup_.uiLanId == kEnglishLanId) {
            deps_.messages.ShowMessage(
                setup_.texts.setupFailed + "\n" +
                    NotInstalledMessage(outcome_.notInstalled, setup_.texts.packagesNotInstalled),
                setup_.texts.messageBoxHint);
            deps_.ui.SetControlsEnabled(true);
            return PassEnd::StopRun;
        }
        return PassEnd::GaveUp;
    }
    return PassEnd::EveryRow;
}

bool DownloadRun::DownloadPackage(const std::string& id, const std::string& url,
                                  const std::string& version, int row) {
    transferStart_ = lastReport_ = std::chrono::steady_clock::now();
    rowReason_.clear();
    Report(RunProgress::Phase::Downloading);
    const FetchedPackage package = FetchPackage(id, url, row);
    if (!package.ok) {
        Fail(rowName_ + ": " + package.failure);
        rowRecurs_ = package.recurs;
        outcome_.downloadFolderFull = package.noSpace;
        return false;
    }
    history_.NotePackage(package.name.packageName, package.bytes);
    if (package.name.version) {
        deps_.model.SetLastVersion(*package.name.version);
    }
    // Once the card's mount is gone its path leads to the folder beneath, where an install would
    // seem to succeed: the card is looked at before its work and again after it.
    const bool cardThere = !CardStopsRun();
    if (cardThere) {
        StartPrefetch(row, package);
    }
    const bool installed =
        cardThere && InstallUnpacked(package.path, package.name, row) && !CardStopsRun();
    // A package that did not install is fetched again by the next try, if any; kept, it would
    // only hold the folder's room.
    unlink(package.path.c_str());
    if (!installed) {
        return false;
    }
    WriteInstalledVersion(setup_.appDir, deps_.model.NameOfDetailId(id), version);
    return true;
}

// The service signs each package for one scanner, so a kept one stands in for the download only
// for the serial number it was fetched for.
FetchedPackage DownloadRun::FetchPackage(const std::string& id, const std::string& url, int row) {
    // What is ahead for a later row goes on while this row is tried again.
    if (ahead_ && aheadRow_ <= row && (aheadRow_ < row || ahead_->versionDetailId() != id)) {
        DropPrefetch();
    }
    if (FetchedPackage stored = StoredPackage(id); stored.ok) {
        return stored;
    }
    askedIds_.insert(id);
    if (ahead_ && aheadRow_ == row && ahead_->versionDetailId() == id) {
        if (FetchedPackage ahead = TakePrefetch(row); ahead.ok) {
            if (deps_.store) {
                deps_.store->Keep(Serial(), id, ahead.path);
            }
            return ahead;
        }
        // The head start failed; the try goes on as any first try, from what it left.
    }
    PackageFetcher fetcher(deps_.transport, DownloadFolder(setup_.appDir),
                           [this](std::uint64_t received, std::uint64_t total) {
                               Report(RunProgress::Phase::Downloading, received, total);
                           });
    const PackageRequestFields fields{url, setup_.userId, Serial(), id, setup_.token};
    const FetchedPackage package = fetcher.Fetch(fields, partials_[row]);
    if (package.ok && deps_.store) {
        deps_.store->Keep(Serial(), id, package.path);
    }
    return package;
}

// The next row of the pass starts downloading while this one installs, unless it is already
// under way or the store holds it. In device mode the install unpacks into the download folder
// too, and the prefetch leaves it that room.
void DownloadRun::StartPrefetch(int row, const FetchedPackage& busy) {
    if (ahead_) {
        return;
    }
    const int rows = deps_.list.RowCount();
    int next = row + 1;
    while (next < rows && Utf8Prefix(deps_.list.Cell(next, kNameColumn), kNameChars).empty()) {
        ++next;
    }
    if (next >= rows) {
        return;
    }
    const std::string name = Utf8Prefix(deps_.list.Cell(next, kNameColumn), kNameChars);
    const RowVersion found =
        FindVersionId(next, name, deps_.list.Cell(next, kVersionColumn), lanId_);
    if (found.id.empty() || (deps_.store && deps_.store->Holds(Serial(), found.id))) {
        return;
    }
    const DownloadKind kind = ChooseDownloadKind(name, setup_.uiLanId);
    const std::string& url = kind == DownloadKind::Public ? setup_.publicUrl : setup_.diagUrl;
    PackagePrefetch::Busy installing{busy.name.fileName, 0};
    if (setup_.mode == RunMode::Device) {
        for (const ListedMember& member : ListPackage(busy.path, setup_.codePage).members) {
            installing.bytesToWrite += member.size;
        }
    }
    askedIds_.insert(found.id);
    ahead_ = std::make_unique<PackagePrefetch>(
        deps_.transport, DownloadFolder(setup_.appDir),
        PackageRequestFields{url, setup_.userId, Serial(), found.id, setup_.token}, partials_[next],
        installing);
    aheadRow_ = next;
}

// The progress line speaks of the current row only: the bytes fetched ahead show once it is
// that row's turn, counted, with the rate, from the moment the prefetch started.
FetchedPackage DownloadRun::TakePrefetch(int row) {
    transferStart_ = ahead_->started();
    while (!ahead_->WaitFor(kReportEvery)) {
        // Before the server's answer there is nothing to add to the try's first line.
        if (const PackagePrefetch::Progress progress = ahead_->progress(); progress.total > 0) {
            Report(RunProgress::Phase::Downloading, progress.received, progress.total);
        }
    }
    FetchedPackage fetched = ahead_->Take(partials_[row]);
    ahead_.reset();
    aheadRow_ = -1;
    if (fetched.ok) {
        Report(RunProgress::Phase::Downloading, fetched.bytes, fetched.bytes);
    }
    return fetched;
}

void DownloadRun::DropPrefetch() {
    ahead_.reset();
    aheadRow_ = -1;
}

FetchedPackage DownloadRun::StoredPackage(const std::string& id) {
    FetchedPackage package;
    if (!deps_.store) {
        return package;
    }
    const std::optional<std::string> path =
        deps_.store->CopyOut(Serial(), id, DownloadFolder(setup_.appDir));
    if (!path) {
        return package;
    }
    const std::string fileName = std::filesystem::path(*path).filename().string();
    // The name was the server's when the package was kept; it is read by the same rule again.
    const std::optional<PackageFileName> name = ParsePackageFileName("=\"" + fileName + "\"");
    std::error_code error;
    package.bytes = std::filesystem::file_size(*path, error);
    if (!name || error) {
        unlink(path->c_str());
        return package;
    }
    package.ok = true;
    package.path = *path;
    package.name = *name;
    Report(RunProgress::Phase::Downloading, package.bytes, package.bytes);
    return package;
}

bool DownloadRun::InstallUnpacked(const std::string& package, const PackageFileName& name,
                                  int row) {
    Report(RunProgress::Phase::Unpacking);
    const std::string downloadFolder = DownloadFolder(setup_.appDir);
    for (const std::string& failure : DeleteEarlierUnpackedTree(downloadFolder).failures) {
        Fail(rowName_ + ": " + failure);
    }
    // The card install unpacks onto the card itself, checked against the card's room; the
    // program folder holds only the package.
    if (setup_.mode == RunMode::Card) {
        // A diagnostic package that brings nothing for its own make would leave the card as
        // it was while the row said installed; the card is not touched then.
        if (row != 0 && !BringsOwnFiles(package, name)) {
            return false;
        }
        Report(RunProgress::Phase::CopyingToCard);
        const CardInstallResult installed =
            InstallOnCard(package, setup_.cardDrive, setup_.codePage,
                          row == 0 ? CardPackageKind::Public : CardPackageKind::Diagnostic);
        history_.NoteFiles(installed.files);
        for (const std::string& failure : installed.Failures()) {
            Fail(rowName_ + ": " + failure);
        }
        outcome_.cardFull = installed.noSpace();
        outcome_.cardRemoved = installed.mediumGone();
        if (installed.refusedName) {
            outcome_.cardRefusedName = installed.refusedName->path;
        }
        outcome_.cardIdentityMember = installed.identityMember.value_or("");
        rowRecurs_ = installed.packageRefused;
        return installed.ok();
    }
    if (!RoomToUnpack(package, downloadFolder)) {
        return false;
    }
    const UnpackResult here = ExtractPackage(package, downloadFolder, setup_.codePage);
    if (!here.ok) {
        Fail(rowName_ + ": " + here.error);
        // A package breaking the rules is refused again however often it is fetched; one
        // damaged on the way may arrive whole next time.
        rowRecurs_ = here.refused;
        outcome_.downloadFolderFull = here.noSpace;
        return false;
    }
    return row == 0 || StageLeafFiles(here.files, name, row);
}

// The package's members as its central directory declares them, against the room left in the
// download folder's file system: a package that cannot fit is refused before it is unpacked.
bool DownloadRun::RoomToUnpack(const std::string& package, const std::string& downloadFolder) {
    const PackageListing listing = ListPackage(package, setup_.codePage);
    if (!listing.ok) {
        // A package cut short on the way has no directory to list; the next try may bring it whole.
        Fail(rowName_ + ": " + package + ": " + listing.error);
        return false;
    }
    const DirHandle folder = DirHandle::Open(downloadFolder);
    const CardSpace space =
        folder.ok() ? MeasureCardSpace(folder.fd(), listing.members) : CardSpace{};
    if (space.enough()) {
        return true;
    }
    Fail(rowName_ + ": " + downloadFolder + ": the package " + space.Describe());
    rowRecurs_ = true;
    outcome_.downloadFolderFull = true;
    return false;
}

// Read from the package's directory, since the card install unpacks it only onto the card. A
// directory that cannot be read is the card install's to report.
bool DownloadRun::BringsOwnFiles(const std::string& package, const PackageFileName& name) {
    const PackageListing listing = ListPackage(package, setup_.codePage);
    if (!listing.ok) {
        return true;
    }
    std::vector<PackedFile> listed;
    for (const ListedMember& member : listing.members) {
        if (!member.folder) {
            listed.push_back({member.path, member.size, 0});
        }
    }
    return !OwnFiles(listed, name).empty();
}

// The files the package put under its own make's folder and version; none gives the row its
// reason.
std::vector<std::string> DownloadRun::OwnFiles(const std::vector<PackedFile>& written,
                                               const PackageFileName& name) {
    const std::string version = deps_.model.lastVersion();
    std::vector<std::string> files = PackageLeafFiles(written, name.packageName, version);
    if (files.empty()) {
        rowReason_ =
            FillPlaceholders(setup_.texts.noPackageFiles, {name.packageName + " " + version});
        Fail(rowName_ + ": no files in " + std::string(kUnpackFolderName) + "/" +
             std::string(kVehiclesFolderName) + "/" + name.packageName + "/" + version);
    }
    return files;
}

// Only the files this package just wrote are staged: whatever an earlier run left in the same
// folders must never reach the scanner.
bool DownloadRun::StageLeafFiles(const std::vector<PackedFile>& written,
                                 const PackageFileName& name, int row) {
    Report(RunProgress::Phase::Staging);
    const std::vector<std::string> leafFiles = OwnFiles(written, name);
    if (leafFiles.empty()) {
        return false;
    }
    const FileOpResult moved = MoveListedFilesTagged(DownloadFolder(setup_.appDir), leafFiles,
                                                     StagingFolder(setup_.appDir), row);
    for (const std::string& failure : moved.failures) {
        Fail(rowName_ + ": " + failure);
    }
    return moved.ok();
}

// The row the pass gave up on, then the rows it will not reach.
void DownloadRun::NoteNotInstalled(int row, const std::string& name, const std::string& version) {
    outcome_.notInstalled.push_back({name, version, lanId_, rowReason_});
    const int rows = deps_.list.RowCount();
    for (int later = row + 1; later < rows; ++later) {
        const std::string laterName = Utf8Prefix(deps_.list.Cell(later, kNameColumn), kNameChars);
        if (!laterName.empty()) {
            outcome_.notInstalled.push_back(
                {laterName, deps_.list.Cell(later, kVersionColumn), lanId_, {}});
        }
    }
}

void DownloadRun::RecordRow(const RowVersion& found, bool installed) {
    const FileResult recorded =
        history_.EndRow(found.version, lanId_, installed, installed ? "" : FailureKey());
    if (!recorded.ok) {
        Fail(rowName_ + ": " + recorded.error);
    }
}

// The key, in section "UpdateDeckDlg", of the message that tells why the row was given up.
std::string DownloadRun::FailureKey() const {
    if (outcome_.cardRemoved) {
        return "CardRemoved";
    }
    if (outcome_.cardFull) {
        return "CardFull";
    }
    if (outcome_.downloadFolderFull) {
        return "DownloadFolderFull";
    }
    if (!outcome_.cardIdentityMember.empty()) {
        return "CardIdentityRefused";
    }
    if (!outcome_.cardRefusedName.empty()) {
        return "CardNameRefused";
    }
    // The one reason a row keeps is that its package held nothing for the scanner.
    return rowReason_.empty() ? "SetupFailed" : "NoPackageFiles";
}

// Asked before every try and after every failed one. A card that went away, or whose writes
// fail as a missing or broken medium's do, ends the run at once: tries cannot succeed until it
// is back, and every try would download the package again. A full card stays full as well.
bool DownloadRun::CardStopsRun() {
    if (card_ && !outcome_.cardRemoved && !card_->Present()) {
        outcome_.cardRemoved = true;
        Fail(rowName_ + ": " + setup_.cardDrive + ": the card is no longer there");
    }
    return CardRefused() || outcome_.cardRemoved;
}

std::string DownloadRun::CardStopText() const {
    if (outcome_.cardRemoved) {
        return setup_.texts.cardRemoved;
    }
    if (outcome_.downloadFolderFull) {
        return setup_.texts.downloadFolderFull;
    }
    if (!outcome_.cardIdentityMember.empty()) {
        return setup_.texts.cardIdentityRefused + "\n" + outcome_.cardIdentityMember;
    }
    if (outcome_.cardFull) {
        return setup_.texts.cardFull;
    }
    return setup_.texts.cardNameRefused + "\n" + outcome_.cardRefusedName;
}

void DownloadRun::Report(RunProgress::Phase phase, std::uint64_t received, std::uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    const bool transferring = phase == RunProgress::Phase::Downloading && received > 0;
    if (transferring && received < total && now - lastReport_ < kReportEvery) {
        return;
    }
    lastReport_ = now;
    RunProgress progress{phase, pass_ + 1, passes_, lanId_, rowName_, received, total, 0, 0};
    if (transferring) {
        EstimateRate(progress, now - transferStart_);
    }
    deps_.ui.ShowProgress(progress);
}

// The card cannot take the package however often it is fetched again.
bool DownloadRun::CardRefused() const {
    return outcome_.cardFull || !outcome_.cardRefusedName.empty() ||
           !outcome_.cardIdentityMember.empty();
}

void DownloadRun::Fail(const std::string& why) {
    outcome_.failures.push_back(why);
}

}  // namespace updatedeck
