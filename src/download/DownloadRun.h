#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NotInstalledPackages.h"
#include "OtherVersions.h"
#include "PackagePrefetch.h"
#include "RunHistory.h"
#include "app/Failure.h"
#include "app/LanguageList.h"
#include "app/MessageSink.h"
#include "app/SleepInhibitor.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/CatalogueOutcome.h"
#include "catalogue/VariantState.h"
#include "net/HttpTransport.h"
#include "net/PackageFetcher.h"
#include "storage/CardPresence.h"
#include "storage/PackageArchive.h"
#include "storage/PackageStore.h"

namespace updatedeck {

enum class RunMode { Card, Device };

// The texts of the run's messages (section "UpdateDeckDlg").
struct DownloadRunTexts {
    std::string messageBoxHint;
    std::string setupFailed;
    std::string createFileFailed;
    std::string upgradeSuccess;
    std::string upgradeFail;
    std::string cardFull;
    std::string cardNameRefused;       // followed by the member's path on a line of its own
    std::string packagesNotInstalled;  // "{1}": the packages, by name and version
    std::string noPackageFiles;        // "{1}": the package, by name and version
    std::string cardRemoved;
    std::string updateComplete;  // the title of the box that tells a card run succeeded
    std::string downloadFolderFull;
    std::string cardIdentityRefused;    // followed by the member's path on a line of its own
    std::string otherVersionInstalled;  // "{1}" the package, "{2}" the version chosen, "{3}" the
                                        // one installed
};
DownloadRunTexts ReadDownloadRunTexts(const std::string& languageFile);

// The software list as the run reads and writes it; the window's implementation hands each
// call to its own thread and returns when it is done.
class DownloadRunList {
  public:
    virtual ~DownloadRunList() = default;
    virtual int RowCount() = 0;
    virtual std::string Cell(int row, int column) = 0;
    virtual void SetCell(int row, int column, const std::string& text) = 0;
    // As CatalogueListView::SetInstalledFromThisPc.
    virtual void SetInstalledFromThisPc(int /*row*/, bool /*fromThisPc*/) {}
};

// Where the run is, for the progress bar and the terminal.
struct RunProgress {
    enum class Phase { Pass, Downloading, Unpacking, CopyingToCard, Staging, SendingToScanner };
    Phase phase = Phase::Pass;
    int pass = 0;  // from 1
    int passes = 0;
    int lanId = 0;
    std::string package;  // the row's name
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    double bytesPerSecond = 0;
    double secondsLeft = 0;
};

// The window's side of a run: its controls and its progress display.
class DownloadRunUi {
  public:
    virtual ~DownloadRunUi() = default;
    virtual void SetControlsEnabled(bool enabled) = 0;
    virtual void ShowProgress(const RunProgress& progress) = 0;
};

// Everything a run needs to know, captured on the window's thread when Download is pressed.
struct DownloadRunSetup {
    RunMode mode = RunMode::Card;
    std::string appDir;
    std::string cardDrive;   // card mode: the chosen card's mount point
    std::string mountInfo;   // card mode: the mount table that lists the card
    std::string serialText;  // the serial box's text
    std::string userId;
    std::string token;
    std::string publicUrl;  // the URL table's "publicsoft_download"
    std::string diagUrl;    // the URL table's "downloaddiagsoftwsnew_action"
    int uiLanId = kEnglishLanId;
    std::string codePage = "UTF-8";  // of member names in packages without the UTF-8 flag
    VariantState variant;
    DownloadRunTexts texts;
    // The queries that left the list short when it was loaded: rows it lacks are not installed.
    std::vector<Failure> listFailures;
};

// The outside things a run talks to.
struct DownloadRunDeps {
    CatalogueModel& model;
    // The per-language refresh of the catalogue. Its failure does not stop the pass, but the run
    // no longer counts as one that did every pass.
    std::function<CatalogueOutcome(const std::string& serial, int lanId)> refreshLanguage;
    DownloadRunList& list;
    DownloadRunUi& ui;
    MessageSink& messages;
    HttpTransport& transport;
    SleepInhibitor& sleep;
    // Waits between tries; tests make it return at once.
    std::function<void(std::chrono::milliseconds)> pause;
    // Device mode, every pass done: sends the staging folder to the scanner; true on success.
    // Its success message is shown only when asked: a run that missed packages ends with its
    // own message naming them.
    std::function<bool(bool announceSuccess)> firmwareUpgrade;
    // Where each row installed or given up is recorded; none: nowhere.
    InstallHistory* history = nullptr;
    // Where whole packages are kept and taken from instead of a download; none: nowhere.
    PackageStore* store = nullptr;
};

struct InstalledRow {
    std::string name;
    std::string version;
};

struct DownloadRunOutcome {
    // Every pass ran to its end with its catalogue refreshed and installed every row.
    bool everyPass = false;
    bool firmwareUpgraded = false;  // device mode: the upgrade ended with success
    std::string firmwareFailure;    // device mode: which step of the upgrade failed and why
    std::vector<InstalledRow> installed;
    std::vector<NotInstalledRow> notInstalled;  // in the order met
    std::vector<std::string> failures;          // why tries failed, for traces and the terminal
    // Rows installed in another version than the one chosen, which had none for a pass's language.
    std::vector<VersionSwap> otherVersions;
    std::vector<Failure> catalogueFailures;  // the list's, then the refreshes' failed queries
    bool cardFull = false;                   // the run stopped because the card had no room left
    std::string cardRefusedName;  // the run stopped at this member, a name the card cannot hold
    bool cardRemoved = false;     // the run stopped because the card went away
    // The run stopped because a package announced more than the download folder can hold.
    bool downloadFolderFull = false;
    // The run stopped at this member, which would have replaced the card's identity file.
    std::string cardIdentityMember;
};

// One download run on the calling thread (the download worker): the language passes, each
// refreshing the catalogue, writing the download log and installing every row, then the end of
// the run. Never blocks on the window: every window access goes through the interfaces above.
// While a row installs, the next row of the pass downloads on a thread of its own
// (PackagePrefetch), a head start for that row's first try.
class DownloadRun {
  public:
    static constexpr int kTries = 10;
    static constexpr std::chrono::milliseconds kPauseAfterFailure{1000};

    DownloadRun(DownloadRunSetup setup, DownloadRunDeps deps);

    DownloadRunOutcome Run();
    enum class PassEnd {
        EveryRow,          // every row handled; the next pass follows
        StopRun,           // shown to the user; no further pass can succeed (a full card, say)
        GaveUp,            // this pass gave up on a row without a message; the next pass follows
        NoDownloadFolder,  // shown to the user; the run ends at once, without its end
    };
    PassEnd InstallPass(int lanId);
    bool DownloadPackage(const std::string& id, const std::string& url, const std::string& version,
                         int row);
    void WriteDownloadLog(int lanId);

  private:
    DownloadRunOutcome RunPasses();
    void StartPrefetch(int row, const FetchedPackage& busy);
    FetchedPackage TakePrefetch(int row);
    void DropPrefetch();
    void RemoveUnneededParts(bool otherSerialsOnly);
    FetchedPackage FetchPackage(const std::string& id, const std::string& url, int row);
    FetchedPackage StoredPackage(const std::string& id);
    struct RowVersion {
        std::string softId;
        std::string id;
        std::string version;
    };
    std::vector<int> LanguagePasses(bool& dutch) const;
    void ShowTargetVersions();
    RowVersion FindVersionId(int row, const std::string& name, std::string version,
                             int lanId) const;
    bool InstallUnpacked(const std::string& package, const PackageFileName& name, int row);
    bool RoomToUnpack(const std::string& package, const std::string& downloadFolder);
    bool StageLeafFiles(const std::vector<PackedFile>& written, const PackageFileName& name,
                        int row);
    bool BringsOwnFiles(const std::string& package, const PackageFileName& name);
    std::vector<std::string> OwnFiles(const std::vector<PackedFile>& written,
                                      const PackageFileName& name);
    void NoteNotInstalled(int row, const std::string& name, const std::string& version);
    void RecordRow(const RowVersion& found, bool installed);
    std::string FailureKey() const;
    void Report(RunProgress::Phase phase, std::uint64_t received = 0, std::uint64_t total = 0);
    void Fail(const std::string& why);
    bool CardRefused() const;
    bool CardStopsRun();
    std::string CardStopText() const;
    std::string Serial() const;

    DownloadRunSetup setup_;
    DownloadRunDeps deps_;
    DownloadRunOutcome outcome_;
    std::optional<CardPresence> card_;        // card mode: watched from the run's start
    std::map<int, PartialPackage> partials_;  // per row: what a failed try left
    std::unique_ptr<PackagePrefetch> ahead_;  // the next row's package, downloading
    int aheadRow_ = -1;
    std::set<std::string> askedIds_;  // version detail ids this run asked the server for
    int pass_ = 0;
    int passes_ = 0;
    int lanId_ = 0;
    std::string rowName_;
    bool rowRecurs_ = false;  // the row's last try met a refusal every further try would meet
    std::string rowReason_;  // localised, why the row's last try failed when the user can act on it
    std::chrono::steady_clock::time_point transferStart_;
    std::chrono::steady_clock::time_point lastReport_;
    RunHistory history_;
};

}  // namespace updatedeck
