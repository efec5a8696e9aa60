// `updatedeck-cli verify` on a card that real installs wrote: what it finds after the card lost
// or changed files, and how the history's records become the card's manifests.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ZipWriter.h"
#include "app/Texts.h"
#include "net/JsonText.h"
#include "storage/CardContentCheck.h"
#include "storage/CardIdentity.h"
#include "storage/CardInstall.h"
#include "storage/CardManifests.h"
#include "storage/InstallHistory.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Installs small packages on a temporary card with the real card install, harms the card, runs the
// command-line program's verify and compares its exit status, output and closing message.
// InstalledCard owns both the card and the program folder with the install history; its
// constructor fills them, and Verify runs the program as a child process against them. Two tests
// do without the program: one hands CheckCardContent paths that leave the card, the other gives
// NewestCardManifests hand-made records to settle which install decides what the card must hold.
constexpr const char* kSerial = "968390000105";
constexpr const char* kBenzBin = "HB2/VEHICLES/BENZ/V11.20/BENZ.BIN";
constexpr const char* kAudiList = "HB2/VEHICLES/AUDI/V11.20/LIST.INI";

// A card of scanner 968390000105 with BENZ and AUDI installed by the card install, each install
// in the program folder's history as a run records it, and an earlier BENZ whose folder the
// card no longer has.
class InstalledCard {
  public:
    // The language files are copied because both the program and Summary read their texts from
    // this program folder. The identity on the card carries the serial number that the history
    // records name as their target. EXPECT is used since a GoogleTest ASSERT returns from its
    // function, which a constructor does not allow.
    InstalledCard() {
        fs::copy(std::string(UPDATEDECK_DATA_DIR) + "/Langs", app.file("Langs"),
                 fs::copy_options::recursive);
        WriteStoredLanguage(app.path(), "English");
        EXPECT_TRUE(WriteCardIdentity(card.path(), {kSerial, "pw"}).ok);
        // No such file is ever put on the card. Verify must still call BENZ whole, because the
        // V11.20 install recorded next replaces this one.
        Record("V11.10", "BENZ", {{"HB2/VEHICLES/BENZ/V11.10/BENZ.BIN", 5, 0x1234}});
        Install("BENZ", {{"BENZ.BIN", "benz data"}, {"LIST.INI", "benz list"}});
        Install("AUDI", {{"AUDI.BIN", "audi data"}, {"LIST.INI", "audi list"}});
    }

    // Packs the files below TQ_CORE, installs the package and records the file list the install
    // returned, not the one passed in. The recorded paths are therefore the card's own:
    // TQ_CORE/VEHICLES/BENZ/V11.20/BENZ.BIN is found again as HB2/VEHICLES/BENZ/V11.20/BENZ.BIN.
    void Install(const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<sim::ZipEntry> members;
        for (const auto& [file, bytes] : files) {
            members.push_back({"TQ_CORE/VEHICLES/" + name + "/V11.20/" + file, bytes});
        }
        const std::string package = app.write(name + "_V11_20_EN.zip", sim::BuildZip(members));
        const CardInstallResult installed =
            InstallOnCard(package, card.path(), "UTF-8", CardPackageKind::Diagnostic);
        ASSERT_TRUE(installed.ok()) << ::testing::PrintToString(installed.Failures());
        Record("V11.20", name, installed.files);
    }

    // Appends one finished install to the history in the program folder. All records get the same
    // time, so the time cannot tell an earlier install from a later one; the records stand in the
    // order of the calls.
    void Record(const std::string& version, const std::string& name,
                std::vector<PackedFile> files) {
        InstallRecord record;
        record.time = "2026-12-14T20:00:00Z";
        record.target = {InstallTarget::Kind::Card, kSerial, card.path()};
        record.name = record.package = name;
        record.to = version;
        record.lanId = 1001;
        record.installed = true;
        record.files = std::move(files);
        ASSERT_TRUE(InstallHistory::InAppDir(app.path()).Append(record).ok);
    }

    // Runs the program through the shell and returns its exit status. Standard output is appended
    // to `out`, so a caller that reuses the string must clear it first, while `err` is replaced.
    // The paths stand in single quotes and must not contain one; `options` is unquoted, so an
    // empty string adds no argument.
    int Verify(const std::string& cardPath, const std::string& options, std::string& out,
               std::string& err) const {
        const std::string command = std::string(UPDATEDECK_CLI_BINARY) + " --app-dir '" +
                                    app.path() + "' verify --card '" + cardPath + "' " + options +
                                    " 2>'" + app.file("stderr") + "'";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        // A line longer than the buffer arrives in pieces, which join up again in `out`.
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            out += buffer;
        }
        // pclose waits for the program to end, so the error file is complete when it is read
        // below.
        const int status = WEXITSTATUS(pclose(pipe));
        err = app.read("stderr");
        return status;
    }

    // Builds the closing message the program should print, from the same language file it uses.
    // The three characters of {1} give way to the card's text, such as the serial number followed
    // by the path in brackets. The text must contain {1}: without it, find returns npos and
    // replace throws.
    std::string Summary(const char* key, const std::string& cardText) const {
        std::string text = LoadText(LanguageFile(app.path(), "English"), "Cli", key);
        return text.replace(text.find("{1}"), 3, cardText) + "\n";
    }

    // Changes the fourth byte and keeps the length: in "benz data" the z becomes Z and the file
    // still has 9 bytes, so a check of sizes alone would miss it. The file must hold at least four
    // bytes.
    void FlipOneByte(const std::string& path) const {
        std::string bytes = card.read(path);
        bytes[3] ^= 0x20;
        card.write(path, bytes);
    }

    TempDir app;
    TempDir card;
};

TEST(CardVerify, NamesEachDamagedAndMissingFileWithItsPackage) {
    const std::string whole = "AUDI\tV11.20\twhole\nBENZ\tV11.20\twhole\n";
    // One way to harm a fresh card and what verify must answer: `lines` is the whole of standard
    // output, and `summary` is the key of the closing message in the Cli texts.
    struct Case {
        const char* what;
        std::function<void(const InstalledCard&)> harm;
        int status;
        std::string lines;
        const char* summary;
    };
    // Declared before the table because the device case keeps a reference to it.
    testing::SkippedCases skipped;
    // The packages are expected in order of name, so AUDI comes first although BENZ was installed
    // first. "benz data" has 9 bytes, which is why cutting it to "benz" reads as 4 bytes instead
    // of 9.
    const Case cases[] = {
        {"whole", [](const InstalledCard&) {}, 0, whole, "VerifyWhole"},
        {"one byte flipped, another file deleted",
         [](const InstalledCard& at) {
             at.FlipOneByte(kBenzBin);
             fs::remove(at.card.file(kAudiList));
         },
         1,
         "AUDI\tV11.20\tmissing\t" + std::string(kAudiList) + "\nBENZ\tV11.20\tdamaged\t" +
             kBenzBin + "\tholds other bytes than the package\n",
         "VerifyDamaged"},
        {"a file cut short", [](const InstalledCard& at) { at.card.write(kBenzBin, "benz"); }, 1,
         "AUDI\tV11.20\twhole\nBENZ\tV11.20\tdamaged\t" + std::string(kBenzBin) +
             "\tholds 4 bytes instead of 9\n",
         "VerifyDamaged"},
        // Whoever had the card may have put a link or a FIFO where a file was: neither is
        // followed nor waited on.
        {"a link and a FIFO in place of files",
         [](const InstalledCard& at) {
             fs::remove(at.card.file(kBenzBin));
             fs::create_symlink(at.app.file("stderr"), at.card.file(kBenzBin));
             fs::remove(at.card.file(kAudiList));
             ASSERT_EQ(mkfifo(at.card.file(kAudiList).c_str(), 0600), 0);
         },
         1,
         "AUDI\tV11.20\tdamaged\t" + std::string(kAudiList) +
             "\tnot a regular file, not read\nBENZ\tV11.20\tdamaged\t" + kBenzBin +
             "\ta symbolic link, not followed\n",
         "VerifyDamaged"},
        // A character device (here /dev/null's) would answer a read however it likes, and
        // opening some devices does something: it is refused as the FIFO is, unopened.
        {"a character device in place of a file",
         [&skipped](const InstalledCard& at) {
             fs::remove(at.card.file(kBenzBin));
             if (mknod(at.card.file(kBenzBin).c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                 skipped.Add("a character device", std::string("mknod: ") + std::strerror(errno));
             }
         },
         1,
         "AUDI\tV11.20\twhole\nBENZ\tV11.20\tdamaged\t" + std::string(kBenzBin) +
             "\tnot a regular file, not read\n",
         "VerifyDamaged"},
        {"a folder gone",
         [](const InstalledCard& at) { fs::remove_all(at.card.file("HB2/VEHICLES/AUDI")); }, 1,
         "AUDI\tV11.20\tmissing\tHB2/VEHICLES/AUDI/V11.20/AUDI.BIN\n"
         "AUDI\tV11.20\tmissing\t" +
             std::string(kAudiList) + "\nBENZ\tV11.20\twhole\n",
         "VerifyDamaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InstalledCard installed;
        const std::string skippedBefore = skipped.reasons();
        c.harm(installed);
        // A new reason means that this case could not be set up here, for instance because mknod
        // was not permitted. BENZ's file is already deleted by then, so the expected lines would
        // not fit.
        if (skipped.reasons() != skippedBefore) {
            continue;
        }
        // Whether the node in place of BENZ's file is ever opened, by anyone.
        const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        struct stat benz {};
        // lstat looks at the node itself; stat would follow the link of the earlier case and
        // describe its target.
        const bool device =
            lstat(installed.card.file(kBenzBin).c_str(), &benz) == 0 && S_ISCHR(benz.st_mode);
        if (device) {
            // The watch must be set after the harm, when the node exists, and before verify runs,
            // or an opening would go unseen.
            ASSERT_GE(inotify_add_watch(opens, installed.card.file(kBenzBin).c_str(), IN_OPEN), 0);
        }
        std::string out;
        std::string err;
        EXPECT_EQ(installed.Verify(installed.card.path(), "", out, err), c.status);
        EXPECT_EQ(out, c.lines);
        const std::string cardText = std::string(kSerial) + "(" + installed.card.path() + ")";
        // Only the end is compared, because the progress lines go to standard error too.
        EXPECT_TRUE(err.ends_with(installed.Summary(c.summary, cardText))) << err;
        EXPECT_NE(err.find("progress: 100 %"), std::string::npos) << err;
        char event[sizeof(inotify_event) + 256];
        // With no event queued the read fails, and that is the result wanted. Cases without a
        // device have no watch and pass here as well.
        EXPECT_LT(read(opens, event, sizeof event), 0) << "the device node was opened";
        close(opens);
    }
    UPDATEDECK_SKIP_IF_ANY(skipped);
}

TEST(CardVerify, ACardWithoutHistoryHasNothingToCheck) {
    const InstalledCard installed;
    TempDir other;
    // This card has an identity, but its number differs from the one in the history of
    // `installed`, so none of those records apply to it.
    ASSERT_TRUE(WriteCardIdentity(other.path(), {"968390000199", "pw"}).ok);
    InstalledCard noHistory;
    fs::remove(InstallHistory::InAppDir(noHistory.app.path()).path());
    struct Case {
        const char* what;
        // A reference, so the table relies on the two cards built above staying alive.
        const InstalledCard& at;
        std::string card;
        std::string cardText;
    };
    const Case cases[] = {
        {"another scanner's card", installed, other.path(), "968390000199(" + other.path() + ")"},
        {"no history file", noHistory, noHistory.card.path(),
         std::string(kSerial) + "(" + noHistory.card.path() + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        std::string err;
        // Having nothing to check is not the same as being whole: the status is 1, as for a
        // damaged card, and the JSON below says whole is false with an empty package list.
        EXPECT_EQ(c.at.Verify(c.card, "", out, err), 1);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(err.ends_with(c.at.Summary("VerifyNoHistory", c.cardText))) << err;
        // Verify appends to `out`, and leftover text would spoil the JSON parsed next.
        out.clear();
        EXPECT_EQ(c.at.Verify(c.card, "--json", out, err), 1);
        const auto document = ParseJsonReply(out);
        ASSERT_TRUE(document) << out;
        EXPECT_FALSE((*document)["whole"].asBool());
        EXPECT_EQ((*document)["packages"].size(), 0u);
    }
    std::string out;
    std::string err;
    // A card folder that does not exist gets its own message, distinct from a card without
    // history.
    EXPECT_EQ(installed.Verify(installed.app.file("no such card"), "", out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("The card could not be checked: "), std::string::npos) << err;
}

TEST(CardVerify, JsonNamesWhatTheLinesName) {
    const InstalledCard installed;
    installed.FlipOneByte(kBenzBin);
    fs::remove(installed.card.file(kAudiList));
    std::string out;
    std::string err;
    ASSERT_EQ(installed.Verify(installed.card.path(), "--json", out, err), 1);
    const auto document = ParseJsonReply(out);
    ASSERT_TRUE(document) << out;
    EXPECT_FALSE((*document)["whole"].asBool());
    EXPECT_EQ((*document)["card"]["serial"].asString(), kSerial);
    const Json::Value& packages = (*document)["packages"];
    ASSERT_EQ(packages.size(), 2u) << out;
    EXPECT_EQ(packages[0]["name"].asString(), "AUDI");
    // A package that merely lacks a file has the result "damaged" as a whole; the list the file
    // stands in tells missing from damaged. The count of 2 covers the recorded files, the missing
    // one included.
    EXPECT_EQ(packages[0]["result"].asString(), "damaged");
    EXPECT_EQ(packages[0]["files"].asUInt64(), 2u);
    EXPECT_EQ(packages[0]["missing"][0]["path"].asString(), kAudiList);
    EXPECT_EQ(packages[0]["damaged"].size(), 0u);
    EXPECT_EQ(packages[1]["name"].asString(), "BENZ");
    EXPECT_EQ(packages[1]["version"].asString(), "V11.20");
    EXPECT_EQ(packages[1]["damaged"][0]["path"].asString(), kBenzBin);
    EXPECT_EQ(packages[1]["damaged"][0]["reason"].asString(), "holds other bytes than the package");
}

// A manifest is data from a file: a path that would leave the card is not followed.
TEST(CardVerify, PathsLeavingTheCardAreNotRead) {
    InstalledCard installed;
    // Three ways a path can be unfit: climbing out with "..", starting at the root of the file
    // system, and holding an empty part between two slashes.
    const std::vector<PackedFile> files = {
        {"../outside.bin", 1, 0}, {"/etc/hostname", 1, 0}, {"HB2//BENZ.BIN", 1, 0}};
    // Only the history is told of this package; nothing of it is installed.
    installed.Record("V11.30", "EVIL", files);
    const CardContentReport report =
        CheckCardContent(installed.card.path(), InstallHistory::InAppDir(installed.app.path()));
    ASSERT_TRUE(report.ok) << report.error;
    const auto evil = std::find_if(report.packages.begin(), report.packages.end(),
                                   [](const PackageOnCard& p) { return p.name == "EVIL"; });
    ASSERT_NE(evil, report.packages.end());
    ASSERT_EQ(evil->damaged.size(), files.size());
    for (const CardFileProblem& problem : evil->damaged) {
        // The reason names the path itself. A report of a missing file or a wrong size would mean
        // that the path had been looked up.
        EXPECT_EQ(problem.reason, "not a path below the card's root, not read") << problem.path;
    }
}

// Makes a record in memory only, with no history file involved. The card's path is always
// /media/card, and `installed` set to false stands for an install that did not finish.
InstallRecord Installed(const std::string& serial, const std::string& name,
                        const std::string& version, int lanId, std::vector<std::string> paths,
                        bool installed = true) {
    InstallRecord record;
    record.target = {InstallTarget::Kind::Card, serial, "/media/card"};
    record.name = name;
    record.to = version;
    record.lanId = lanId;
    record.installed = installed;
    for (const std::string& path : paths) {
        record.files.push_back({path, 1, 0});
    }
    return record;
}

// What the card must hold: the newest version of each row, in each language it was installed
// in; a file a later install wrote again is checked as the later install wrote it.
TEST(CardManifests, TakeTheNewestInstallOfEachRowAndLanguage) {
    const std::string card = "968390000105";
    // BENZ V2 replaces V1 for language 1001, while language 1 keeps its own manifest. AUDI came
    // later and wrote hb2/common.ini, the same file as HB2/COMMON.INI when case is ignored, so
    // BENZ loses that entry. The unfinished V3 does not displace V2.
    const std::vector<InstallRecord> records = {
        Installed(card, "BENZ", "V1", 1001, {"HB2/BENZ/V1/A.BIN"}),
        Installed(card, "BENZ", "V2", 1001, {"HB2/BENZ/V2/A.BIN", "HB2/COMMON.INI"}),
        Installed(card, "BENZ", "V2", 1, {"HB2/BENZ/V2/DE.BIN"}),
        Installed(card, "AUDI", "V5", 1001, {"HB2/AUDI/V5/A.BIN", "hb2/common.ini"}),
        Installed(card, "BENZ", "V3", 1001, {"HB2/BENZ/V3/A.BIN"}, false),  // given up
        Installed("968390000106", "FORD", "V1", 1001, {"HB2/FORD/A.BIN"}),  // another card
        Installed(card, "OPEL", "V1", 1001, {}),                            // no files recorded
    };
    // The path differs from the /media/card in the records, so they can match only by serial
    // number: the same card may be mounted elsewhere.
    const std::vector<InstallRecord> manifests =
        NewestCardManifests(records, {InstallTarget::Kind::Card, card, "/media/other"});
    std::vector<std::string> seen;
    for (const InstallRecord& manifest : manifests) {
        std::string line = manifest.name + " " + manifest.to + " " + std::to_string(manifest.lanId);
        for (const PackedFile& file : manifest.files) {
            line += " " + file.path;
        }
        seen.push_back(line);
    }
    // Ordered by name and then by language number, which puts 1 before 1001.
    EXPECT_EQ(seen, (std::vector<std::string>{"AUDI V5 1001 HB2/AUDI/V5/A.BIN hb2/common.ini",
                                              "BENZ V2 1 HB2/BENZ/V2/DE.BIN",
                                              "BENZ V2 1001 HB2/BENZ/V2/A.BIN"}));
}

}  // namespace
}  // namespace updatedeck
