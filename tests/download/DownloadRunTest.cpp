#include <gtest/gtest.h>

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "ZipWriter.h"
#include "app/IniDocument.h"
#include "app/Utf8.h"
#include "download/CardRunPreparation.h"
#include "download/DownloadRun.h"
#include "net/CurlHttpTransport.h"
#include "storage/CardIdentity.h"
#include "storage/InstallHistory.h"
#include "storage/InstalledVersions.h"
#include "storage/LanguageCache.h"
#include "storage/PackageStore.h"
#include "storage/StorageLayout.h"
#include "support/ExfatCard.h"
#include "support/RecordingMessageSink.h"
#include "support/SimulatorStart.h"
#include "support/SkipOrFail.h"
#include "support/SmallCard.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class FakeList : public DownloadRunList {
  public:
    std::vector<std::array<std::string, 4>> rows;
    int RowCount() override { return static_cast<int>(rows.size()); }
    std::string Cell(int row, int column) override { return rows.at(row).at(column); }
    void SetCell(int row, int column, const std::string& text) override {
        rows.at(row).at(column) = text;
    }
};

class RecordingUi : public DownloadRunUi, public SleepInhibitor {
  public:
    std::vector<bool> enabled;
    int holds = 0;
    int releases = 0;
    std::function<void(const RunProgress&)> onProgress;  // on the run's thread
    void SetControlsEnabled(bool on) override { enabled.push_back(on); }
    void ShowProgress(const RunProgress& progress) override {
        if (onProgress) {
            onProgress(progress);
        }
    }
    void Hold(const std::string&) override { ++holds; }
    void Release() override { ++releases; }
};

std::string VersionDetailIdOf(const FormRequest& request) {
    for (const FormField& field : request.fields) {
        if (field.name == "versionDetailId") {
            return field.value;
        }
    }
    return {};
}

// What the transport does to the answers for one version detail id.
struct PackageFault {
    bool damaged = false;                        // one byte of the body changed
    std::optional<std::size_t> cutAfter;         // the first request breaks off after these bytes
    bool laterRequestsFail = false;              // every request after the first fails at once
    std::optional<std::string> announcedLength;  // the Content-Length the receiver is told
};

PackageFault DamagedBody() {
    PackageFault fault;
    fault.damaged = true;
    return fault;
}

PackageFault AnnouncingLength(std::string length) {
    PackageFault fault;
    fault.announcedLength = std::move(length);
    return fault;
}

// The first request breaks off after `bytes`; the run cannot get further with this package.
PackageFault CutOffAfter(std::size_t bytes) {
    PackageFault fault;
    fault.cutAfter = bytes;
    fault.laterRequestsFail = true;
    return fault;
}

// Sends through libcurl and keeps a copy of the download log as it was at each request, and the
// requests' version detail ids and header lines. Packages may be fetched from two threads at
// once (the run's and its prefetch's).
class LogWatchingTransport : public HttpTransport {
  public:
    explicit LogWatchingTransport(std::string appDir) : appDir_(std::move(appDir)) {}
    FormReply SendFormRequest(const FormRequest& request) override {
        return curl_.SendFormRequest(request);
    }
    FormReply SendFileRequest(const FormRequest& request, FileReplyReceiver& receiver) override {
        const std::string id = VersionDetailIdOf(request);
        std::size_t number = 0;
        std::size_t ofId = 0;
        PackageFault fault;
        std::function<void(std::size_t, const std::string&)> hook;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            std::string log;
            ReadWholeFile(DownloadLogFile(appDir_), log);
            logs.push_back(log);
            ids.push_back(id);
            headerLines.push_back(request.extraHeaderLines);
            number = logs.size();
            ofId = static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id));
            if (const auto found = faults.find(id); found != faults.end()) {
                fault = found->second;
            }
            hook = beforeFile;
        }
        if (hook) {
            hook(number, id);
        }
        if (fault.laterRequestsFail && ofId > 1) {
            return {FormOutcome::TransportError, 0, {}, "refused by the test"};
        }
        if (ofId > 1) {
            fault.cutAfter.reset();
        }
        FaultyReceiver faulty(receiver, fault);
        const FormReply reply = curl_.SendFileRequest(request, faulty);
        if (afterFile) {
            afterFile(id);
        }
        return reply;
    }
    std::size_t RequestsFor(const std::string& id) const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::size_t>(std::count(ids.begin(), ids.end(), id));
    }
    std::vector<std::string> logs;
    std::vector<std::string> ids;
    std::vector<std::vector<std::string>> headerLines;
    std::map<std::string, PackageFault> faults;
    std::function<void(std::size_t request, const std::string& id)> beforeFile;  // from 1
    std::function<void(const std::string& id)> afterFile;

  private:
    class FaultyReceiver : public FileReplyReceiver {
      public:
        FaultyReceiver(FileReplyReceiver& inner, PackageFault fault)
            : inner_(inner), fault_(std::move(fault)) {}
        bool OnHead(const FileReplyHead& head) override {
            FileReplyHead told = head;
            if (fault_.announcedLength) {
                told.contentLength = *fault_.announcedLength;
            }
            return inner_.OnHead(told);
        }
        bool OnBodyPiece(std::string_view piece) override {
            if (fault_.cutAfter && delivered_ + piece.size() > *fault_.cutAfter) {
                const std::size_t rest = *fault_.cutAfter - delivered_;
                delivered_ += rest;
                inner_.OnBodyPiece(piece.substr(0, rest));
                return false;
            }
            std::string bytes(piece);
            if (fault_.damaged && delivered_ == 0 && !bytes.empty()) {
                bytes[bytes.size() / 2] ^= 0x5A;
            }
            delivered_ += piece.size();
            return inner_.OnBodyPiece(bytes);
        }
        bool KeepGoing() override { return inner_.KeepGoing(); }

      private:
        FileReplyReceiver& inner_;
        PackageFault fault_;
        std::size_t delivered_ = 0;
    };

    mutable std::mutex mutex_;
    std::string appDir_;
    CurlHttpTransport curl_;
};

// Every pair of an item of `first` and an item of `second`.
template <typename A, std::size_t N, typename B, std::size_t M>
std::vector<std::pair<const A&, const B&>> Pairs(const A (&first)[N], const B (&second)[M]) {
    std::vector<std::pair<const A&, const B&>> pairs;
    for (const A& a : first) {
        for (const B& b : second) {
            pairs.emplace_back(a, b);
        }
    }
    return pairs;
}

std::vector<std::string> InstalledNames(const DownloadRunOutcome& outcome) {
    std::vector<std::string> names;
    for (const InstalledRow& row : outcome.installed) {
        names.push_back(row.name);
    }
    return names;
}

std::vector<std::string> NotInstalledNames(const DownloadRunOutcome& outcome) {
    std::vector<std::string> names;
    for (const NotInstalledRow& row : outcome.notInstalled) {
        names.push_back(row.name);
    }
    return names;
}

// A public row and three diagnostic rows of the demo catalogue, with the catalogue model and
// the cache files as the loads and the per-language refresh leave them.
class DownloadRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::SimOptions options;
        options.dataDir = data.path();
        ASSERT_TRUE(testing::StartSimulatorOnFreePorts(simulator, options));
        ASSERT_TRUE(EnsureWorkingFolders(app.path()).ok);
        fs::create_directories(card.file("HB2"));
        list.rows = {{"Scanner OBDII", "V02.10", "", ""},
                     {"BENZ", "V11.20", "", ""},
                     {"TOYOTA/LEXUS", "V11.20", "", ""},
                     {"FORD", "V09.05", "", ""}};
        model.Locked([](CatalogueState& state) {
            state.nameToSoftId = {{"BENZ", "11"}, {"TOYOTA/LEXUS", "12"}, {"FORD", "13"}};
            state.detailIdToName = {{"101", "Scanner OBDII"}, {"1101", "BENZ"}, {"1102", "BENZ"},
                                    {"1103", "BENZ"},         {"1111", "BENZ"}, {"1201", "TOYOTA"},
                                    {"1301", "USA FORD"}};
            state.softIdToDetailId = {{"11", "1103"}, {"12", "1201"}, {"13", "1301"}};
            return 0;
        });
        const auto demo = simulator->State().accounts.Find(sim::SimAccounts::kDemoName);
        setup.appDir = app.path();
        setup.cardDrive = card.path();
        setup.serialText = "968390000101";
        setup.userId = demo->userId;
        setup.token = demo->token;
        setup.publicUrl = simulator->State().downloadBase + "/download/publicsoft";
        setup.diagUrl = simulator->State().downloadBase + "/download/diagsoft";
        setup.variant.layout = VariantLayoutKind::CheckBoxes;
        setup.variant.languageSelection = {"1001", "1"};
        setup.texts = {"Hint",
                       "SetupFailed",
                       "CreateFileFailed",
                       "UpgradeSuccess",
                       "UpgradeFail",
                       "CardFull",
                       "CardNameRefused",
                       "NotInstalled {1}",
                       "NoFiles {1}",
                       "CardRemoved",
                       "UpdateComplete",
                       "DownloadFolderFull",
                       "CardIdentityRefused {1}",
                       "Other {1} {2} {3}"};
    }

    // English offers every version; German only BENZ V11.30 (1111) besides the others.
    CatalogueOutcome Refresh(int lanId) {
        refreshed.push_back(lanId);
        const std::string file = LanguageCacheFile(app.path(), lanId);
        if (lanId == 1) {
            WriteVersionHistory(file, 11, {{"V11.30", 1111}}, "V11.30,");
        } else {
            WriteVersionHistory(file, 11, {{"V11.30", 1103}, {"V11.20", 1102}, {"V11.10", 1101}},
                                "V11.30,V11.20,V11.10,");
        }
        WriteVersionHistory(file, 12, {{"V11.20", 1201}}, "V11.20,");
        WriteVersionHistory(file, 13, {{"V09.05", 1301}}, "V09.05,");
        if (refreshFails.count(lanId)) {
            return {{{"queryLatestDiagSofts", "no answer"}}};
        }
        return {};
    }

    DownloadRunOutcome RunIt() {
        DownloadRunDeps deps{model,
                             [this](const std::string&, int lanId) { return Refresh(lanId); },
                             list,
                             ui,
                             messages,
                             transport,
                             ui,
                             [this](std::chrono::milliseconds pause) { pauses.push_back(pause); },
                             [this](bool announceSuccess) {
                                 announced.push_back(announceSuccess);
                                 return true;
                             },
                             &history,
                             store};
        DownloadRun run(setup, deps);
        return run.Run();
    }
    // The packages, whole or in part, in the download folder.
    std::vector<std::string> PackageFilesLeft() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(DownloadFolder(app.path()))) {
            const std::string name = entry.path().filename().string();
            if (EqualsNoCase(fs::path(name).extension().string(), ".zip") ||
                name.find(".part") != std::string::npos) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void Fault(const std::string& text) {
        std::string service;
        sim::Fault fault;
        std::string error;
        ASSERT_TRUE(sim::ParseFaultSwitch(text, service, fault, error)) << error;
        simulator->State().faults.Set(service, fault);
    }

    TempDir data;
    TempDir app;
    TempDir card;
    std::unique_ptr<sim::ServicesSimulator> simulator;
    CatalogueModel model;
    FakeList list;
    RecordingUi ui;
    testing::RecordingMessageSink messages;
    LogWatchingTransport transport{app.path()};
    DownloadRunSetup setup;
    InstallHistory history = InstallHistory::InAppDir(app.path());
    PackageStore* store = nullptr;
    std::vector<int> refreshed;
    std::set<int> refreshFails;  // languages whose refresh finds no answer
    std::vector<std::chrono::milliseconds> pauses;
    std::vector<bool> announced;  // per upgrade: whether it was to show its success
};

TEST_F(DownloadRunTest, TwoLanguagesOntoTheCard) {
    // What an unpack cut short by a crash left behind goes at the start of the next run.
    app.write("DownLoadSoft/.unpack-a1b2c3/TQ_CORE/half.bin", "half");
    card.write(".unpack-d4e5f6/HB2/half.bin", "half");
    // The progress line follows the row being installed, whatever is fetched ahead meanwhile.
    std::vector<std::string> shown;
    ui.onProgress = [&](const RunProgress& progress) {
        const std::string step =
            progress.package + " " + std::to_string(static_cast<int>(progress.phase));
        if (shown.empty() || shown.back() != step) {
            shown.push_back(step);
        }
    };
    const DownloadRunOutcome outcome = RunIt();
    ui.onProgress = nullptr;
    ASSERT_TRUE(outcome.everyPass) << ::testing::PrintToString(outcome.failures);
    std::vector<std::string> expected;
    for (const char* before : {"", "FORD"}) {
        expected.push_back(std::string(before) + " " +
                           std::to_string(static_cast<int>(RunProgress::Phase::Pass)));
        for (const char* row : {"Scanner OBDII", "BENZ", "TOYOTA/LEXUS", "FORD"}) {
            for (const RunProgress::Phase phase :
                 {RunProgress::Phase::Downloading, RunProgress::Phase::Unpacking,
                  RunProgress::Phase::CopyingToCard}) {
                expected.push_back(std::string(row) + " " +
                                   std::to_string(static_cast<int>(phase)));
            }
        }
    }
    EXPECT_EQ(shown, expected);
    std::vector<std::string> recorded;
    for (const auto& record : history.Read().records) {
        recorded.push_back(record.name);
    }
    EXPECT_EQ(recorded,
              (std::vector<std::string>{"Scanner OBDII", "BENZ", "TOYOTA/LEXUS", "FORD",
                                        "Scanner OBDII", "BENZ", "TOYOTA/LEXUS", "FORD"}));
    EXPECT_FALSE(app.exists("DownLoadSoft/.unpack-a1b2c3"));
    EXPECT_FALSE(card.exists(".unpack-d4e5f6"));
    EXPECT_EQ(refreshed, (std::vector<int>{1001, 1}));
    ASSERT_EQ(transport.logs.size(), 8u);
    const auto log = [&](std::size_t request, const char* section, const char* key) {
        return IniDocument::Parse(transport.logs[request]).Get(section, key).value_or("");
    };
    EXPECT_EQ(log(0, "LogSoft", "TotalCnt"), "4");
    EXPECT_EQ(log(0, "LogSoft", "2"), "1102");
    EXPECT_EQ(log(4, "LogSoft", "TotalCnt"), "8");
    EXPECT_EQ(log(4, "SoftName", "6"), "BENZ");
    EXPECT_EQ(log(4, "LogSoft", "6"), "1111") << "the newest German version stands in";
    EXPECT_FALSE(app.exists("LogDownload.ini"));
    // The second pass installed the newest German BENZ, and the list shows it.
    EXPECT_EQ(list.rows[1][2], "V11.30");
    EXPECT_TRUE(card.exists("HB2/VEHICLES/BENZ/V11.30/BENZ.BIN"));
    EXPECT_TRUE(card.exists("HB2/VEHICLES/TOYOTA/V11.20/TOYOTA.BIN"));
    EXPECT_TRUE(card.exists("HB2/FIRMWARE/SCANNER.BIN"));
    EXPECT_FALSE(card.exists("TQ_CORE"));
    EXPECT_TRUE(fs::is_empty(app.file("DownLoadSoft")) ||
                !fs::exists(app.file("DownLoadSoft/BENZ_V11_30_DE.zip")));
    EXPECT_EQ(ReadInstalledVersion(app.path(), "BENZ"), "V11.30");
    EXPECT_EQ(ReadInstalledVersion(app.path(), "FORD"), "V09.05");
    // The German pass's stand-in is the run's fact, and its success box says so.
    ASSERT_EQ(outcome.otherVersions.size(), 1u);
    EXPECT_EQ(outcome.otherVersions[0].name, "BENZ");
    EXPECT_EQ(outcome.otherVersions[0].chosen, "V11.20");
    EXPECT_EQ(outcome.otherVersions[0].installed, "V11.30");
    EXPECT_EQ(outcome.otherVersions[0].lanId, 1);
    EXPECT_EQ(
        messages.lines("|"),
        (std::vector<std::string>{"UpdateComplete|UpgradeSuccess\n\nOther BENZ V11.20 V11.30"}));
    EXPECT_EQ(ui.enabled, (std::vector<bool>{true}));
    EXPECT_EQ(ui.holds, 1);
    EXPECT_EQ(ui.releases, 1);
    EXPECT_TRUE(pauses.empty());
}

// A package kept from an earlier run is installed without a download, but only onto a card of
// the scanner it was signed for, and only while its bytes are still the ones downloaded.
TEST_F(DownloadRunTest, AKeptPackageStandsInForItsOwnScannerOnly) {
    TempDir kept;
    setup.variant.languageSelection = {"1001"};
    struct Case {
        const char* why;
        const char* serial;
        bool changeKeptBenz;
        std::size_t downloads;
    };
    const std::vector<Case> cases = {{"first install", "968390000101", false, 4},
                                     {"again for the same scanner", "968390000101", false, 0},
                                     {"another scanner", "968390000105", false, 4},
                                     {"a kept package changed since", "968390000101", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.changeKeptBenz) {
            for (const auto& entry :
                 fs::directory_iterator(kept.file(std::string(c.serial) + "/1102"))) {
                if (entry.path().extension() != ".txt") {
                    std::fstream file(entry.path(),
                                      std::ios::in | std::ios::out | std::ios::binary);
                    file.seekp(10);
                    file.put('\x5A');
                }
            }
        }
        fs::remove_all(card.file("HB2/VEHICLES"));
        PackageStore runStore(kept.path(), 1ULL << 30);
        store = &runStore;
        setup.serialText = c.serial;
        const std::size_t before = transport.logs.size();
        const DownloadRunOutcome outcome = RunIt();
        EXPECT_TRUE(outcome.everyPass) << ::testing::PrintToString(outcome.failures);
        EXPECT_EQ(transport.logs.size() - before, c.downloads);
        EXPECT_TRUE(card.exists("HB2/VEHICLES/BENZ/V11.20/BENZ.BIN"));
        EXPECT_TRUE(card.exists("HB2/VEHICLES/TOYOTA/V11.20/TOYOTA.BIN"));
        EXPECT_EQ(history.Read().records.back().name, "FORD");
    }
}

// A pass whose catalogue could not be refreshed still installs what it knows, but the run is not
// one that did every pass.
TEST_F(DownloadRunTest, AFailedRefreshIsAFailedPass) {
    refreshFails = {1};
    const DownloadRunOutcome outcome = RunIt();
    EXPECT_EQ(refreshed, (std::vector<int>{1001, 1}));
    EXPECT_FALSE(outcome.everyPass);
    ASSERT_EQ(outcome.catalogueFailures.size(), 1u);
    EXPECT_EQ(outcome.catalogueFailures[0].where, "queryLatestDiagSofts");
    EXPECT_TRUE(outcome.notInstalled.empty());
    const std::vector<std::string> told = messages.texts();
    EXPECT_EQ(std::count(told.begin(), told.end(), "UpgradeSuccess\n"), 0)
        << "a run that missed a refresh said it completed";
}

// A list that a failed query left short holds fewer rows than the catalogue: the run installs
// what it lists, but never says it brought everything.
TEST_F(DownloadRunTest, AListLoadedShortIsNoSuccess) {
    setup.listFailures = {{"queryLatestPublicSofts", "Server was unable to process request."}};
    const DownloadRunOutcome outcome = RunIt();
    EXPECT_FALSE(outcome.everyPass);
    ASSERT_FALSE(outcome.catalogueFailures.empty());
    EXPECT_EQ(outcome.catalogueFailures[0].where, "queryLatestPublicSofts");
    EXPECT_FALSE(outcome.installed.empty());
    const std::vector<std::string> told = messages.texts();
    EXPECT_EQ(std::count(told.begin(), told.end(), "UpgradeSuccess\n"), 0);
}

// Each row installed onto a card is recorded with the version the card had before: what this
// card's history last installed, else "Version.ini" (which every install still writes), never
// what went onto another card since.
TEST_F(DownloadRunTest, InstallsAreRecordedPerCard) {
    TempDir other;
    ASSERT_TRUE(WriteCardIdentity(card.path(), {"968390000105", "pw"}).ok);
    ASSERT_TRUE(WriteCardIdentity(other.path(), {"968390000106", "pw"}).ok);
    ASSERT_TRUE(WriteInstalledVersion(app.path(), "BENZ", "V11.10").ok);
    setup.variant.languageSelection = {"1001"};
    struct Install {
        const TempDir& onto;
        const char* version;
        const char* from;
    };
    const Install installs[] = {{card, "V11.20", "V11.10"},
                                {card, "V11.30", "V11.20"},
                                {other, "V11.20", "V11.30"},
                                {card, "V11.10", "V11.30"}};
    std::size_t seen = 0;
    for (const Install& install : installs) {
        SCOPED_TRACE(std::string(install.version) + " onto " + install.onto.path());
        setup.cardDrive = install.onto.path();
        list.rows[1][1] = install.version;
        ASSERT_TRUE(RunIt().everyPass);
        const InstallHistoryReading reading = history.Read();
        ASSERT_TRUE(reading.ok) << reading.error;
        ASSERT_EQ(reading.records.size(), seen + 4) << "one record a row";
        const InstallRecord& benz = reading.records[seen + 1];
        seen = reading.records.size();
        EXPECT_EQ(benz.name, "BENZ");
        EXPECT_EQ(benz.package, "BENZ");
        EXPECT_EQ(benz.from, install.from);
        EXPECT_EQ(benz.to, install.version);
        EXPECT_TRUE(benz.installed);
        EXPECT_EQ(benz.lanId, 1001);
        EXPECT_EQ(benz.target.kind, InstallTarget::Kind::Card);
        EXPECT_EQ(benz.target.serial, ReadCardIdentity(install.onto.path()).serialNo);
        EXPECT_EQ(benz.target.mountPoint, install.onto.path());
        EXPECT_EQ(benz.time.size(), 20u) << benz.time;
        EXPECT_GT(benz.bytes, 0u);
        EXPECT_EQ(ReadInstalledVersion(app.path(), "BENZ"), install.version);
        // The manifest names each file where it now lies on the card, as it lies there.
        ASSERT_FALSE(benz.files.empty());
        const std::string binary =
            "HB2/VEHICLES/BENZ/" + std::string(install.version) + "/BENZ.BIN";
        const auto file = std::find_if(benz.files.begin(), benz.files.end(),
                                       [&](const PackedFile& f) { return f.path == binary; });
        ASSERT_NE(file, benz.files.end()) << benz.files[0].path;
        EXPECT_EQ(file->size, fs::file_size(install.onto.file(binary)));
        for (std::size_t r = seen - 4; r < seen; ++r) {
            EXPECT_FALSE(reading.records[r].files.empty()) << reading.records[r].name;
            for (const PackedFile& written : reading.records[r].files) {
                EXPECT_TRUE(install.onto.exists(written.path)) << written.path;
            }
        }
    }
}

// The list was loaded for the serial number, showing "Version.ini"; from the start of a run its
// installed column shows what the run's card or scanner holds, as the history knows it, and
// "Version.ini" where the history knows nothing. No language: nothing is installed.
TEST_F(DownloadRunTest, TheColumnShowsWhatTheRunsTargetHolds) {
    TempDir other;
    ASSERT_TRUE(WriteCardIdentity(card.path(), {"968390000105", "pw"}).ok);
    ASSERT_TRUE(WriteCardIdentity(other.path(), {"968390000106", "pw"}).ok);
    ASSERT_TRUE(WriteInstalledVersion(app.path(), "BENZ", "V11.10").ok);
    ASSERT_TRUE(WriteInstalledVersion(app.path(), "FORD", "V09.00").ok);
    InstallRecord record;
    record.time = "2026-12-14T20:52:33Z";
    record.name = "BENZ";
    record.installed = true;
    record.target = {InstallTarget::Kind::Card, "968390000105", "/media/user/ELSEWHERE"};
    record.to = "V11.30";
    ASSERT_TRUE(history.Append(record).ok);
    record.target = {InstallTarget::Kind::Device, "968390000101", ""};
    record.to = "V11.20";
    ASSERT_TRUE(history.Append(record).ok);
    setup.variant.languageSelection.clear();
    setup.variant.combinationText = "OBDII";
    struct Case {
        const char* what;
        RunMode mode;
        const TempDir& onto;
        const char* benz;
    };
    const Case cases[] = {{"the card of the history", RunMode::Card, card, "V11.30"},
                          {"another card", RunMode::Card, other, "V11.10"},
                          {"the scanner of the history", RunMode::Device, card, "V11.20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setup.mode = c.mode;
        setup.cardDrive = c.onto.path();
        for (auto& row : list.rows) {
            row[2] = "as loaded";
        }
        RunIt();
        EXPECT_EQ(list.rows[1][2], c.benz);
        EXPECT_EQ(list.rows[3][2], "V09.00");
        EXPECT_EQ(list.rows[2][2], "");
    }
    EXPECT_EQ(history.Read().records.size(), 2u);
}

TEST_F(DownloadRunTest, DeviceModeStagesTaggedFilesAndSendsThem) {
    setup.mode = RunMode::Device;
    setup.variant.layout = VariantLayoutKind::Radios;
    setup.variant.combinationText = "OBDII+English";
    const DownloadRunOutcome outcome = RunIt();
    ASSERT_TRUE(outcome.everyPass) << ::testing::PrintToString(outcome.failures);
    EXPECT_TRUE(outcome.firmwareUpgraded);
    EXPECT_EQ(announced, std::vector<bool>{true});
    for (const char* staged :
         {"BENZ.BIN@1", "VERSION.INI@1", "TOYOTA.BIN@2", "VERSION.INI@2", "FORD.BIN@3"}) {
        EXPECT_TRUE(app.exists(std::string("UpradeDataFile/") + staged)) << staged;
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(card.exists("HB2/VEHICLES"));
}

// A full card stays full: the run stops at the first package that does not fit, with the
// card-full message, whatever the interface language (a diagnostic row would otherwise give up
// silently and the run end as a success), and without tries that cannot succeed.
// Only what this package wrote into its own leaf folder is staged: a file an earlier run left in
// that folder, or in a spelling of the unpack folder in other letter case, never reaches the
// scanner. A package whose folders are spelled in other letter cases than its file name is
// staged all the same. "OBDII+" names no language: one English pass.
// In device mode a package unpacks into the download folder, where the next package downloads
// meanwhile. A folder that holds one package and its unpacked files, but not the next package
// on top, still takes every row: the next package waits for its turn instead of taking the room.
TEST_F(DownloadRunTest, DeviceModeFetchesAheadOnlyIntoRoomTheInstallLeaves) {
    std::string incompressible(6 * 1024 * 1024, '\0');
    std::uint32_t seed = 777;
    for (char& c : incompressible) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    const testing::SmallCard small(app.file("DownLoadSoft"), 16 * 1024);
    if (!small.ok()) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    data.write("packages/BENZ_V11_20.zip", sim::BuildZip({{"TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN",
                                                           incompressible, 0100644, true, false}}));
    data.write("packages/TOYOTA_V11_20.zip",
               sim::BuildZip({{"TQ_CORE/VEHICLES/TOYOTA/V11.20/TOYOTA.BIN", incompressible, 0100644,
                               true, false}}));
    setup.mode = RunMode::Device;
    setup.variant.layout = VariantLayoutKind::Radios;
    setup.variant.combinationText = "OBDII+English";
    const DownloadRunOutcome outcome = RunIt();
    EXPECT_TRUE(outcome.everyPass) << ::testing::PrintToString(outcome.failures);
    EXPECT_FALSE(outcome.downloadFolderFull);
    EXPECT_EQ(app.read("UpradeDataFile/TOYOTA.BIN@2"), incompressible);
    EXPECT_EQ(app.read("UpradeDataFile/BENZ.BIN@1"), incompressible);
}

TEST_F(DownloadRunTest, DeviceModeStagesOnlyTheFilesThePackageWrote) {
    app.write("DownLoadSoft/TQ_CORE/VEHICLES/BENZ/V11.20/OLD.BIN", "left by an earlier run");
    app.write("DownLoadSoft/tq_core/VEHICLES/BENZ/V11.20/OLDER.BIN", "left by an earlier run");
    data.write("packages/TOYOTA_V11_20.zip",
               sim::BuildZip({{"TQ_CORE/VEHICLES/Toyota/v11.20/Toyota.bin", "toyota"},
                              {"TQ_CORE/Vehicles/TOYOTA/V11.20/VERSION.INI", "[Info]"}}));
    setup.mode = RunMode::Device;
    setup.variant.layout = VariantLayoutKind::Radios;
    setup.variant.combinationText = "OBDII+";
    const DownloadRunOutcome outcome = RunIt();
    ASSERT_TRUE(outcome.everyPass) << ::testing::PrintToString(outcome.failures);
    EXPECT_EQ(refreshed, std::vector<int>{1001});
    std::set<std::string> staged;
    for (const auto& entry : fs::directory_iterator(app.file("UpradeDataFile"))) {
        staged.insert(entry.path().filename().string());
    }
    EXPECT_EQ(staged, (std::set<std::string>{"BENZ.BIN@1", "VERSION.INI@1", "Toyota.bin@2",
                                             "VERSION.INI@2", "FORD.BIN@3", "VERSION.INI@3"}));
    EXPECT_FALSE(app.exists("DownLoadSoft/tq_core"));
    EXPECT_EQ(outcome.installed.size(), 4u);
    EXPECT_EQ(announced, std::vector<bool>{true});
}

// A package with nothing in its leaf folder is never installed. Given up with another interface
// language than English, the later passes run and the scanner still gets what was staged, but
// the run ends naming the packages not installed, and why where that is known.
TEST_F(DownloadRunTest, APackageGivenUpIsNamedAtTheEnd) {
    data.write("packages/TOYOTA_V11_20.zip",
               sim::BuildZip({{"TQ_CORE/VEHICLES/LEXUS/V11.20/LEXUS.BIN", "elsewhere"}}));
    setup.mode = RunMode::Device;
    setup.uiLanId = 4;
    setup.variant.layout = VariantLayoutKind::Radios;
    setup.variant.combinationText = "OBDII+Français";
    const DownloadRunOutcome outcome = RunIt();
    EXPECT_FALSE(outcome.everyPass);
    EXPECT_EQ(pauses.size(), 10u);
    ASSERT_EQ(outcome.notInstalled.size(), 2u);
    EXPECT_EQ(outcome.notInstalled[0].name, "TOYOTA/LEXUS");
    EXPECT_EQ(outcome.notInstalled[0].reason, "NoFiles TOYOTA V11.20");
    EXPECT_EQ(outcome.notInstalled[1].name, "FORD");
    EXPECT_EQ(outcome.notInstalled[1].lanId, 4);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"NotInstalled TOYOTA/LEXUS V11.20, FORD "
                                                         "V09.05\nNoFiles TOYOTA V11.20"});
    EXPECT_EQ(announced, std::vector<bool>{false});
    EXPECT_EQ(outcome.installed.size(), 2u);
    const std::vector<InstallRecord> records = history.Read().records;
    ASSERT_EQ(records.size(), 3u) << "the rows not reached were not installed";
    EXPECT_EQ(records[2].name, "TOYOTA/LEXUS");
    EXPECT_FALSE(records[2].installed);
    EXPECT_EQ(records[2].failureKey, "NoPackageFiles");
    EXPECT_EQ(records[2].package, "TOYOTA");
    EXPECT_EQ(records[2].lanId, 4);
    EXPECT_EQ(records[2].target.kind, InstallTarget::Kind::Device);
    EXPECT_EQ(records[2].target.serial, "968390000101");
    EXPECT_EQ(list.rows[2][2], "");
    EXPECT_EQ(ReadInstalledVersion(app.path(), "TOYOTA/LEXUS"), "");
    EXPECT_FALSE(app.exists("UpradeDataFile/LEXUS.BIN@2"));
}

// On a card as for the scanner: a diagnostic package with nothing under its own make's folder is
// not installed, and the card does not get the other make's files it brought.
TEST_F(DownloadRunTest, ACardPackageWithoutItsOwnFolderIsNotInstalled) {
    data.write("packages/TOYOTA_V11_20.zip",
               sim::BuildZip({{"TQ_CORE/VEHICLES/LEXUS/V11.20/LEXUS.BIN", "elsewhere"}}));
    const DownloadRunOutcome outcome = RunIt();
    EXPECT_FALSE(outcome.everyPass);
    ASSERT_FALSE(outcome.notInstalled.empty());
    EXPECT_EQ(outcome.notInstalled[0].name, "TOYOTA/LEXUS");
    EXPECT_EQ(outcome.notInstalled[0].reason, "NoFiles TOYOTA V11.20");
    for (const InstalledRow& row : outcome.installed) {
        EXPECT_NE(row.name, "TOYOTA/LEXUS");
    }
    EXPECT_FALSE(card.exists("HB2/VEHICLES/LEXUS"));
    EXPECT_EQ(ReadInstalledVersion(app.path(), "TOYOTA/LEXUS"), "");
    const std::vector<std::string> told = messages.texts();
    EXPECT_EQ(std::count(told.begin(), told.end(), "UpgradeSuccess\n"), 0);
}

TEST_F(DownloadRunTest, AFullCardStopsTheRunAtOnce) {
    for (const int uiLanId : {1001, 1}) {
        SCOPED_TRACE(uiLanId);
        TempDir small;
        fs::create_directory(small.file("card"));
        // Room for the public package (240 KiB), not for the first diagnostic one.
        const testing::SmallCard full(small.file("card"), 300);
        if (!full.ok()) {
            UPDATEDECK_SKIP_OR_FAIL(std::string("mounting a small file system: ") +
                                    std::strerror(errno));
        }
        small.write("card/HB2/KEEP.INI", "kept");
        setup.cardDrive = small.file("card");
        setup.uiLanId = uiLanId;
        pauses.clear();
        messages.clear();
        const DownloadRunOutcome outcome = RunIt();
        EXPECT_TRUE(outcome.cardFull);
        EXPECT_FALSE(outcome.everyPass);
        EXPECT_TRUE(pauses.empty());
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"CardFull"});
        EXPECT_EQ(ui.enabled.back(), true);
        EXPECT_EQ(outcome.installed.size(), 1u);
        EXPECT_EQ(history.Read().records.back().failureKey, "CardFull");
        EXPECT_EQ(small.read("card/HB2/KEEP.INI"), "kept");
        EXPECT_FALSE(small.exists("card/TQ_CORE"));
    }
}

// The program folder's download folder holds the package and, in device mode only, its unpacked
// tree. A package that expands beyond its room, or far beyond its own size, is refused before
// it fills the disk, is not fetched again, and the folder is left as it was. On a card the
// package is unpacked once, onto the card, so a package the folder could not hold twice still
// installs.
TEST_F(DownloadRunTest, PackagesTooBigToUnpackLeaveTheProgramFolderAsItWas) {
    std::string incompressible(12 * 1024 * 1024, '\0');
    std::uint32_t seed = 12345;
    for (char& c : incompressible) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    const struct {
        const char* what;
        RunMode mode;
        std::string data;
        bool installed;
        bool folderFull;
    } cases[] = {
        {"expands past the folder's room", RunMode::Device, std::string(64 << 20, '\0'), false,
         true},
        {"expands a thousandfold", RunMode::Device, std::string(8 << 20, '\0'), false, false},
        {"onto the card, a thousandfold", RunMode::Card, std::string(8 << 20, '\0'), false, false},
        {"onto the card, bigger than half the folder", RunMode::Card, incompressible, true, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const testing::SmallCard small(app.file("DownLoadSoft"), 16 * 1024);
        if (!small.ok()) {
            GTEST_SKIP() << "mounting a small file system needs root";
        }
        data.write("packages/TOYOTA_V11_20.zip",
                   sim::BuildZip({{"TQ_CORE/VEHICLES/TOYOTA/V11.20/TOYOTA.BIN", item.data, 0100644,
                                   true, true}}));
        setup.mode = item.mode;
        pauses.clear();
        messages.clear();
        const DownloadRunOutcome outcome = RunIt();
        const bool toyota =
            std::any_of(outcome.installed.begin(), outcome.installed.end(),
                        [](const InstalledRow& row) { return row.name == "TOYOTA/LEXUS"; });
        EXPECT_EQ(toyota, item.installed) << ::testing::PrintToString(outcome.failures);
        EXPECT_EQ(outcome.downloadFolderFull, item.folderFull);
        EXPECT_TRUE(pauses.empty()) << "a refusal that recurs is not tried again";
        if (item.folderFull) {
            EXPECT_EQ(messages.texts(), std::vector<std::string>{"DownloadFolderFull"});
        }
        // The run's own files (its download logs, what earlier rows staged) stay.
        for (const auto& entry : fs::directory_iterator(app.file("DownLoadSoft"))) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.ends_with(".zip") || name.ends_with(".part") || name == "TQ_CORE")
                << name;
        }
        EXPECT_EQ(card.exists("HB2/VEHICLES/TOYOTA/V11.20/TOYOTA.BIN"), item.installed);
    }
}

// A package with a name the card cannot hold can never be installed there: the run stops at it
// at once, whatever the interface language, with the message naming the member, and the card
// gets nothing of it.
TEST_F(DownloadRunTest, ANameTheCardCannotHoldStopsTheRunAtOnce) {
    const testing::ExfatCard exfat(64);
    if (!exfat.ok()) {
        UPDATEDECK_SKIP_OR_FAIL(exfat.whyNot());
    }
    const std::string refused = "TQ_CORE/VEHICLES/TOYOTA/V11.20/CON:FIG.INI";
    data.write("packages/TOYOTA_V11_20.zip",
               sim::BuildZip(
                   {{"TQ_CORE/VEHICLES/TOYOTA/V11.20/TOYOTA.BIN", "toyota"}, {refused, "[Info]"}}));
    setup.cardDrive = exfat.root();
    for (const int uiLanId : {1001, 1}) {
        SCOPED_TRACE(uiLanId);
        setup.uiLanId = uiLanId;
        pauses.clear();
        messages.clear();
        const DownloadRunOutcome outcome = RunIt();
        EXPECT_EQ(outcome.cardRefusedName, refused);
        EXPECT_FALSE(outcome.cardFull);
        EXPECT_FALSE(outcome.everyPass);
        EXPECT_TRUE(pauses.empty()) << "no tries that cannot succeed";
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"CardNameRefused\n" + refused});
        EXPECT_EQ(ui.enabled.back(), true);
        EXPECT_EQ(outcome.installed.size(), 2u) << "the public package and BENZ";
        EXPECT_TRUE(fs::exists(exfat.root() + "/HB2/VEHICLES/BENZ"));
        EXPECT_FALSE(fs::exists(exfat.root() + "/HB2/VEHICLES/TOYOTA"));
    }
}

// A card that goes away when the run comes to its first diagnostic package, or while that
// package installs and the next one downloads ahead: the run stops at once with the card's
// message, without a try more, whatever the interface language; the package fetched ahead is
// neither installed nor left behind, and what the card held before stays as it was wherever the
// card can still be looked at.
TEST_F(DownloadRunTest, ACardGoneStopsTheRunAtOnce) {
    struct Case {
        const char* what;
        bool needsMount;  // the card is a file system of its own (root only)
        std::function<void(const std::string& card, const std::string& table)> pull;
        bool earlierFilesVisible;
    };
    const Case cases[] = {
        {"its folder removed", false,
         [](const std::string& card, const std::string&) { fs::remove_all(card); }, false},
        {"its mount line gone, the folder left behind", false,
         [](const std::string&, const std::string& table) {
             std::ofstream(table) << "1 0 0:40 / / rw - ext4 /dev/root rw\n";
         },
         true},
        {"turned read-only", true,
         [](const std::string& card, const std::string&) {
             ASSERT_EQ(mount(nullptr, card.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
                 << std::strerror(errno);
         },
         true},
    };
    struct When {
        const char* what;
        bool whileNextDownloads;
        std::vector<std::string> installed;
    };
    const When whens[] = {
        {"when BENZ's turn comes", false, {"Scanner OBDII"}},
        {"while BENZ installs and TOYOTA/LEXUS downloads", true, {"Scanner OBDII"}},
    };
    testing::SkippedCases skipped;
    for (const int uiLanId : {1001, 1}) {
        for (const auto& [c, when] : Pairs(cases, whens)) {
            SCOPED_TRACE(std::string(c.what) + ", " + when.what + ", interface " +
                         std::to_string(uiLanId));
            TempDir machine;
            fs::create_directory(machine.file("card"));
            const std::string cardPath = fs::canonical(machine.file("card")).string();
            std::optional<testing::SmallCard> mounted;
            if (c.needsMount) {
                mounted.emplace(cardPath, 4096);
                if (!mounted->ok()) {
                    skipped.Add(c.what, std::string("making the card a file system of its own: ") +
                                            std::strerror(errno));
                    continue;
                }
            }
            machine.write("card/HB2/KEEP.INI", "kept");
            const std::string table =
                machine.write("mountinfo", "1 0 0:40 / / rw - ext4 /dev/root rw\n36 1 8:1 / " +
                                               cardPath + " rw - exfat /dev/sdb1 rw\n");
            setup.cardDrive = cardPath;
            setup.mountInfo = table;
            setup.uiLanId = uiLanId;
            // The pull and the install it interrupts meet in one order: the install waits for it.
            std::promise<void> pulledPromise;
            std::shared_future<void> pulled = pulledPromise.get_future().share();
            bool pulledOnce = false;
            const auto pull = [&] {
                if (!pulledOnce) {
                    pulledOnce = true;
                    c.pull(cardPath, table);
                    pulledPromise.set_value();
                }
            };
            transport.beforeFile = [&](std::size_t, const std::string& id) {
                if (when.whileNextDownloads && id == "1201") {
                    pull();
                }
            };
            ui.onProgress = [&](const RunProgress& progress) {
                if (progress.package != "BENZ") {
                    return;
                }
                if (!when.whileNextDownloads && progress.phase == RunProgress::Phase::Downloading) {
                    pull();
                }
                if (when.whileNextDownloads &&
                    progress.phase == RunProgress::Phase::CopyingToCard) {
                    pulled.wait();
                }
            };
            transport.logs.clear();
            transport.ids.clear();
            pauses.clear();
            messages.clear();
            ui.enabled.clear();
            const DownloadRunOutcome outcome = RunIt();
            ui.onProgress = nullptr;
            transport.beforeFile = nullptr;
            EXPECT_TRUE(outcome.cardRemoved);
            EXPECT_FALSE(outcome.cardFull);
            EXPECT_FALSE(outcome.everyPass);
            EXPECT_TRUE(pauses.empty());
            std::set<std::string> asked;
            for (const std::string& id : transport.ids) {
                EXPECT_TRUE(asked.insert(id).second) << id << " was fetched again";
            }
            EXPECT_EQ(messages.texts(), std::vector<std::string>{"CardRemoved"});
            EXPECT_EQ(ui.enabled, std::vector<bool>{true});
            EXPECT_EQ(InstalledNames(outcome), when.installed);
            EXPECT_EQ(NotInstalledNames(outcome),
                      (std::vector<std::string>{"BENZ", "TOYOTA/LEXUS", "FORD"}));
            EXPECT_EQ(history.Read().records.back().failureKey, "CardRemoved");
            EXPECT_EQ(history.Read().records.back().name, "BENZ");
            EXPECT_EQ(PackageFilesLeft(), std::vector<std::string>{});
            if (c.earlierFilesVisible) {
                EXPECT_EQ(machine.read("card/HB2/KEEP.INI"), "kept");
                EXPECT_TRUE(machine.exists("card/HB2/FIRMWARE/SCANNER.BIN"));
                EXPECT_FALSE(machine.exists("card/TQ_CORE"));
            }
        }
    }
    UPDATEDECK_SKIP_IF_ANY(skipped);
}

TEST_F(DownloadRunTest, FailedTriesAndWhatTheyEnd) {
    struct Case {
        const char* what;
        const char* fault;
        int uiLanId;
        std::vector<std::string> combination;  // empty: the check boxes
        std::size_t pauses;
        bool everyPass;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a short body is tried again",
         "download:short,times=1",
         1001,
         {},
         1,
         true,
         {"UpgradeSuccess\n\nOther BENZ V11.20 V11.30"}},
        {"English interface: the run stops",
         "download:status=500",
         1001,
         {},
         10,
         false,
         {"SetupFailed\nNotInstalled Scanner OBDII V02.10, BENZ V11.20, TOYOTA/LEXUS V11.20, FORD "
          "V09.05"}},
        {"other interface: the pass gives up and the end names what is missing",
         "download:status=500",
         1,
         {},
         20,
         false,
         {"NotInstalled Scanner OBDII V02.10, BENZ V11.20, TOYOTA/LEXUS V11.20, FORD V09.05"}},
        {"any piece naming Dutch stops the run",
         "download:status=500",
         1001,
         {"OBDII+English+Nederlands"},
         0,
         false,
         {"UpgradeFail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fault(c.fault);
        setup.uiLanId = c.uiLanId;
        if (!c.combination.empty()) {
            setup.variant.layout = VariantLayoutKind::Radios;
            setup.variant.combinationText = c.combination[0];
        }
        pauses.clear();
        messages.clear();
        const DownloadRunOutcome outcome = RunIt();
        EXPECT_EQ(pauses.size(), c.pauses);
        EXPECT_EQ(outcome.everyPass, c.everyPass);
        EXPECT_EQ(messages.texts(), c.messages);
        EXPECT_EQ(ui.enabled.back(), true);
        simulator->State().faults.Clear();
    }
}

// The next row's package downloads while a row installs. A row that fails takes the package
// fetched ahead with it, and the run ends as it would without it; a package the download folder
// cannot hold stops the run as it always did, the head start counting for no try.
TEST_F(DownloadRunTest, WhatIsFetchedAheadFollowsTheRowBeforeIt) {
    struct Case {
        const char* what;
        std::string faultyId;
        PackageFault fault;
        bool installWaitsForTheNext;  // BENZ installs once TOYOTA/LEXUS is downloaded
        std::vector<std::string> messages;
        std::vector<std::string> installed;
        std::vector<std::string> notInstalled;
        std::size_t toyotaRequests;
        std::string failureKey;  // of the last row recorded
    };
    const Case cases[] = {
        {"BENZ's package damaged, TOYOTA/LEXUS already downloaded",
         "1102",
         DamagedBody(),
         true,
         {"SetupFailed\nNotInstalled BENZ V11.20, TOYOTA/LEXUS V11.20, FORD V09.05"},
         {"Scanner OBDII"},
         {"BENZ", "TOYOTA/LEXUS", "FORD"},
         1,
         "SetupFailed"},
        {"TOYOTA/LEXUS announces more than the download folder holds",
         "1201",
         AnnouncingLength("100000000000"),
         false,
         {"DownloadFolderFull"},
         {"Scanner OBDII", "BENZ"},
         {"TOYOTA/LEXUS", "FORD"},
         2,
         "DownloadFolderFull"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir cardDir;
        fs::create_directories(cardDir.file("HB2"));
        setup.cardDrive = cardDir.path();
        transport.faults = {{c.faultyId, c.fault}};
        std::promise<void> toyotaPromise;
        std::shared_future<void> toyotaFetched = toyotaPromise.get_future().share();
        std::once_flag once;
        transport.afterFile = [&](const std::string& id) {
            if (id == "1201") {
                std::call_once(once, [&] { toyotaPromise.set_value(); });
            }
        };
        ui.onProgress = [&](const RunProgress& progress) {
            if (c.installWaitsForTheNext && progress.package == "BENZ" &&
                progress.phase == RunProgress::Phase::CopyingToCard) {
                toyotaFetched.wait();
            }
        };
        messages.clear();
        const std::size_t toyotaBefore = transport.RequestsFor("1201");
        const DownloadRunOutcome outcome = RunIt();
        ui.onProgress = nullptr;
        transport.afterFile = nullptr;
        transport.faults.clear();
        EXPECT_FALSE(outcome.everyPass);
        EXPECT_EQ(messages.texts(), c.messages);
        EXPECT_EQ(InstalledNames(outcome), c.installed);
        EXPECT_EQ(NotInstalledNames(outcome), c.notInstalled);
        EXPECT_EQ(transport.RequestsFor("1201") - toyotaBefore, c.toyotaRequests);
        EXPECT_EQ(history.Read().records.back().failureKey, c.failureKey);
        EXPECT_FALSE(cardDir.exists("HB2/VEHICLES/TOYOTA"));
        EXPECT_EQ(PackageFilesLeft(), std::vector<std::string>{});
        EXPECT_EQ(ui.enabled.back(), true);
    }
}

// A run cut off in the middle of a package leaves its part; the next run asks only for the rest,
// provided the part was fetched for the same scanner and version. Any other part is not glued
// onto the package: the package comes whole, and the part goes.
TEST_F(DownloadRunTest, ARunCutOffHalfWayIsContinuedByTheNext) {
    constexpr std::size_t kCut = 40000;
    struct Case {
        const char* what;
        std::string noteFrom;  // a line of the part's note, and what it becomes
        std::string noteTo;
        bool resumed;
    };
    const Case cases[] = {
        {"its own part", "", "", true},
        {"another scanner's part", "SerialNo=968390000101", "SerialNo=968390000102", false},
        {"another version's part", "VersionDetailId=1102", "VersionDetailId=1101", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport.logs.clear();
        transport.ids.clear();
        transport.headerLines.clear();
        transport.faults = {{"1102", CutOffAfter(kCut)}};
        const DownloadRunOutcome cutOff = RunIt();
        transport.faults.clear();
        ASSERT_EQ(NotInstalledNames(cutOff).front(), "BENZ");
        std::vector<std::string> parts = PackageFilesLeft();
        ASSERT_EQ(parts.size(), 2u) << "the part and its note";
        const std::string part = DownloadFolder(app.path()) + "/" + parts[0];
        ASSERT_EQ(fs::file_size(part), kCut);
        if (!c.noteFrom.empty()) {
            const std::string note = DownloadFolder(app.path()) + "/" + parts[1];
            std::string text;
            ASSERT_TRUE(ReadWholeFile(note, text));
            const std::size_t at = text.find(c.noteFrom);
            ASSERT_NE(at, std::string::npos) << text;
            std::ofstream(note) << text.replace(at, c.noteFrom.size(), c.noteTo);
        }

        ClearEarlierRunFiles(app.path());
        const std::size_t requestsBefore = transport.ids.size();
        const DownloadRunOutcome next = RunIt();
        EXPECT_TRUE(next.everyPass) << ::testing::PrintToString(next.failures);
        const auto first = std::find(transport.ids.begin() + requestsBefore, transport.ids.end(),
                                     std::string("1102"));
        ASSERT_NE(first, transport.ids.end());
        const std::vector<std::string>& lines =
            transport.headerLines[static_cast<std::size_t>(first - transport.ids.begin())];
        const bool asksForTheRest =
            std::find(lines.begin(), lines.end(), "Range: bytes=" + std::to_string(kCut) + "-") !=
            lines.end();
        EXPECT_EQ(asksForTheRest, c.resumed);
        EXPECT_EQ(PackageFilesLeft(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace updatedeck
