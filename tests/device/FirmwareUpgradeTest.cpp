// The firmware upgrade against the virtual scanner's core in memory: inspection, capacity,
// resume, chunking, repetitions and the failures the user is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>

#include "DeviceFixture.h"
#include "RequestFields.h"
#include "app/CMD5CHECK.h"
#include "app/SessionState.h"
#include "device/FirmwareUpgrade.h"

namespace updatedeck {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;

const std::vector<std::string> kFail{"UpgradeFail"};
const std::vector<std::string> kSuccess{"UpgradeSuccess"};

// The file header's name, and the chunks' offsets and lengths, of a request list.
std::string HeaderName(const Bytes& header) {
    scanner::RequestFields reader(header, 2);
    std::string name;
    reader.Text(name);
    return name;
}

std::vector<std::pair<std::uint32_t, std::uint16_t>> Chunks(const std::vector<Bytes>& requests) {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> chunks;
    for (const Bytes& request : requests) {
        scanner::RequestFields reader(request, 2);
        std::uint32_t offset = 0;
        std::uint16_t length = 0;
        reader.Number32(offset);
        reader.Number16(length);
        chunks.emplace_back(offset, length);
    }
    return chunks;
}

class FirmwareUpgradeTest : public testing::DeviceFixture {
  protected:
    // The upgrade object ends with this call, so its skipped names and its failure are copied into
    // the fixture for the test to look at afterwards.
    bool Run(const std::string& folder) {
        FirmwareUpgrade upgrade(link, ui);
        const bool succeeded = upgrade.SendPackageFolder(folder);
        skipped = upgrade.Skips().names;
        failure = upgrade.Failure();
        return succeeded;
    }

    // Takes the names from the 24 02 requests in the order they came. Plug() builds a new scanner,
    // so the list covers the time since the last Plug(), and a header sent twice is listed twice.
    std::vector<std::string> FilesStarted() const {
        std::vector<std::string> names;
        for (const Bytes& header : scanner->RequestsOf(0x24, 0x02)) {
            names.push_back(HeaderName(header));
        }
        return names;
    }

    std::uint8_t StartMode() const {
        const Bytes start = scanner->RequestsOf(0x24, 0x01).back();
        scanner::RequestFields reader(start, 2);
        std::string name;
        std::uint16_t files = 0;
        std::uint32_t total = 0;
        std::uint8_t mode = 0xFF;
        reader.Text(name);
        reader.Text(name);
        reader.Text(name);
        reader.Number16(files);
        reader.Number32(total);
        reader.Byte(mode);
        return mode;
    }

    // Runs `action` once, as soon as the scanner has taken the start request.
    void AtStart(std::function<void()> action) {
        // Wraps the handler that feeds the scanner, so it must be called after Plug(). The old
        // handler is copied into the capture before the assignment replaces it. The lambda is
        // mutable because it empties its own action.
        port.onWrite = [this, takes = port.onWrite,
                        action = std::move(action)](const Bytes& bytes) mutable {
            // The scanner gets the bytes first; otherwise the start request would not yet be in
            // its list when the next line looks for it.
            takes(bytes);
            if (action && !scanner->RequestsOf(0x24, 0x01).empty()) {
                // The exchange empties action before the old one runs, so later writes find
                // nothing to do. A null action passed by the caller fails the check above and
                // leaves the run undisturbed.
                std::exchange(action, nullptr)();
            }
        };
    }

    std::vector<std::string> skipped;
    UpgradeFailure failure;
};

TEST_F(FirmwareUpgradeTest, WholePackageArrivesAndTheDeviceIsRestarted) {
    const std::string folder = MakePackage({{"A.BIN", 10000}, {"EMPTY.BIN", 0}, {"INFO.TXT", 10}});
    Plug();
    EXPECT_TRUE(Run(folder));
    EXPECT_EQ(Shown(), kSuccess);
    EXPECT_EQ(messages.titles()[0], "MessageBoxHintInfo");
    EXPECT_EQ(scanner->Core().Restarts(), 1);
    EXPECT_FALSE(comm.IsOpen()) << "the port is closed after the restart";
    EXPECT_FALSE(controls.calls.empty());
    EXPECT_TRUE(controls.calls.back());
    // The progress counts in whole KiB of the package: 10000 + 0 + 10 bytes make 10010, and 10010
    // / 1024 gives 9 for both the range and the end position.
    EXPECT_EQ(progress.upper, 10010 / 1024);
    EXPECT_EQ(progress.position, 10010 / 1024);
    for (const char* name : {"A.BIN", "EMPTY.BIN", "INFO.TXT"}) {
        EXPECT_EQ(dir.read(std::string("scanner-store/files/") + name),
                  dir.read(std::string("App/UpradeDataFile/") + name))
            << name;
    }
    EXPECT_EQ(StartMode(), 1) << "fresh start";
}

// Bytes written out in hex, as a protocol trace shows them ("24 01 00 04").
Bytes Hex(const std::string& text) {
    Bytes bytes;
    std::istringstream in(text);
    for (std::string pair; in >> pair;) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}

TEST_F(FirmwareUpgradeTest, UpgradeStepsGoOutByteForByte) {
    dir.write("App/UpradeDataFile/INFO.TXT", "hi");
    Plug();
    ASSERT_TRUE(Run(dir.file("App/UpradeDataFile")));
    Bytes digestCheck = Hex("24 04");
    const std::string digest = "49f68a5c8493ec2c0bf489821c21fc3b";  // md5sum of "hi"
    digestCheck.insert(digestCheck.end(), digest.begin(), digest.end());
    const std::vector<Bytes> expected{
        // Parent "App", folder "UpradeDataFile", info name ".TXT" (its first four characters
        // left out), one file, 2 bytes in all, fresh mode, no names skipped.
        Hex("24 01  00 04 41 70 70 00  00 0F 55 70 72 61 64 65 44 61 74 61 46 69 6C 65 00"
            "  00 05 2E 54 58 54 00  00 01  00 00 00 02  01  00 00"),
        Hex("24 02  00 09 49 4E 46 4F 2E 54 58 54 00  00 00 00 02"),
        Hex("24 03  00 00 00 00  00 02  68 69"),
        digestCheck,
        Hex("24 05"),
    };
    std::vector<Bytes> steps;
    for (const Bytes& request : scanner->Requests()) {
        if (request.size() >= 2 && request[0] == 0x24 && request[1] >= 0x01 && request[1] <= 0x05) {
            steps.push_back(request);
        }
    }
    EXPECT_EQ(steps, expected);
}

TEST_F(FirmwareUpgradeTest, StagedFirmwareAndSoftwareGoAsOnePackage) {
    SessionState session;
    session.appDir = dir.file("App");
    session.deviceConnected = true;
    dir.write("App/DownLoadSoft/V2_UpradePackage/FW.BIN", "firmware");
    dir.write("App/DownLoadSoft/V2_UpradePackage/INFO.TXT", "info");
    dir.write("App/UpradeDataFile/soft.bin@3", "software");
    Plug();
    FirmwareUpgrade upgrade(link, ui);
    EXPECT_TRUE(upgrade.RunFirmwareUpgrade(session, UpgradeFolders::InAppDir(session.appDir)));
    // The staged firmware folder is gone after the run, and its files were sent together with the
    // software file that already lay in UpradeDataFile.
    EXPECT_FALSE(dir.exists("App/DownLoadSoft/V2_UpradePackage"));
    EXPECT_EQ(FilesStarted(), (std::vector<std::string>{"FW.BIN", "INFO.TXT", "SOFT.BIN@3"}));
    EXPECT_EQ(dir.read("scanner-store/files/SOFT.BIN@3"), "software");
}

TEST_F(FirmwareUpgradeTest, FileOf10000BytesGoesOutInThreeChunks) {
    Plug();
    ASSERT_TRUE(Run(MakePackage({{"A.BIN", 10000}, {"INFO.TXT", 1}})));
    const auto chunks = Chunks(scanner->RequestsOf(0x24, 0x03));
    // 10000 bytes split into 4096 + 4096 + 1808. The offset starts again at 0 for INFO.TXT, whose
    // single byte is the last pair.
    const std::vector<std::pair<std::uint32_t, std::uint16_t>> expected{
        {0, 4096}, {4096, 4096}, {8192, 1808}, {0, 1}};
    EXPECT_EQ(chunks, expected);
}

TEST_F(FirmwareUpgradeTest, EmptyFileIsAHeaderAndTheDigestOfZeroBytes) {
    Plug();
    ASSERT_TRUE(Run(MakePackage({{"EMPTY.BIN", 0}, {"INFO.TXT", 1}})));
    const auto checks = scanner->RequestsOf(0x24, 0x04);
    ASSERT_EQ(checks.size(), 2u);
    // This is the MD5 of empty input, sent as 32 hexadecimal characters behind the two command
    // bytes. EMPTY.BIN is sent before INFO.TXT, so its digest is the first of the two.
    EXPECT_EQ(std::string(checks[0].begin() + 2, checks[0].end()),
              "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Chunks(scanner->RequestsOf(0x24, 0x03)).size(), 1u) << "only INFO.TXT has data";
}

TEST_F(FirmwareUpgradeTest, InfoFileIsFoundByCapitalLettersOnly) {
    Plug();
    FirmwareUpgrade upgrade(link, ui);
    ASSERT_TRUE(upgrade.InspectPackage(MakePackage({{"INDEX.TXT", 5}, {"b.bin", 3}})));
    // infoFileName holds just the tail of the name, so INDEX.TXT gives X.TXT and not the whole
    // name.
    EXPECT_EQ(upgrade.Package().infoFileName, "X.TXT");
    EXPECT_EQ(upgrade.Package().folderName, "UpradeDataFile");
    EXPECT_EQ(upgrade.Package().parentName, "App");
    EXPECT_EQ(upgrade.Package().files[1].name, "B.BIN") << "names go out in capitals";

    // Without this the INDEX.TXT of the first half would still lie in the folder and satisfy the
    // check that is meant to fail.
    std::filesystem::remove_all(dir.file("App"));
    // The same scanner has already answered the first inspection, so its request count is compared
    // with this earlier value and not with zero.
    const std::size_t asked = scanner->Requests().size();
    // The check looks at the name as it stands on disk. index.txt is refused even though it would
    // go out as INDEX.TXT.
    EXPECT_FALSE(upgrade.InspectPackage(MakePackage({{"index.txt", 5}, {"B.BIN", 3}})));
    EXPECT_EQ(Shown(), kFail);
    EXPECT_EQ(scanner->Requests().size(), asked) << "refused before the device is asked";
}

TEST_F(FirmwareUpgradeTest, CapacityIsCheckedAgainstTheRoundedTotal) {
    struct Case {
        const char* what;
        std::uint8_t code;
        std::size_t smallFiles;
        bool accepted;
    };
    // 20 MiB plus n one-byte files: 20 MiB + n x 128 KiB against 32 MiB - 1.25 MiB.
    const Case cases[] = {
        {"32 MiB, rounded 30 MiB", 1, 80, true},
        {"32 MiB, rounded 31.25 MiB though 20 MiB are sent", 1, 90, false},
        {"128 MiB", 8, 90, true},
        {"unknown capacity code", 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // MakePackage() adds to the folder without emptying it, so files of the case before would
        // count towards the total of this one.
        std::filesystem::remove_all(dir.file("App"));
        std::vector<std::pair<std::string, std::size_t>> files{{"INFO.TXT", 1}};
        // INFO.TXT is rounded up too. With 80 small files, 81 x 128 KiB = 10.125 MiB join the 20
        // MiB, and 30.125 MiB fit into 30.75 MiB. With 90 the total is 31.375 MiB and the package
        // is refused, unless the device has 128 MiB.
        for (std::size_t i = 0; i < c.smallFiles; ++i) {
            files.emplace_back(std::string("F").append(std::to_string(i)), 1);
        }
        const std::string folder = MakePackage(files);
        // The case with the unknown code has no big file, so its refusal can come only from the
        // code and not from the size.
        if (c.smallFiles > 0) {
            // The file is written empty and then stretched to 20 MiB, which spares the test a
            // buffer of that size.
            std::filesystem::resize_file(dir.write("App/UpradeDataFile/BIG.BIN", ""), 20 << 20);
        }
        config.capacityCode = c.code;
        messages.clear();
        Plug();
        FirmwareUpgrade upgrade(link, ui);
        EXPECT_EQ(upgrade.InspectPackage(folder), c.accepted);
        EXPECT_EQ(Shown().empty(), c.accepted);
    }
}

TEST_F(FirmwareUpgradeTest, PackageOfMoreThan128FilesIsRefused) {
    // INFO.TXT and the 128 files below make 129, one more than a package may hold.
    std::vector<std::pair<std::string, std::size_t>> files{{"INFO.TXT", 1}};
    for (int i = 0; i < 128; ++i) {
        files.emplace_back(std::string("F").append(std::to_string(i)), 1);
    }
    Plug();
    EXPECT_FALSE(Run(MakePackage(files)));
    EXPECT_EQ(Shown(), kFail);
    EXPECT_TRUE(scanner->Requests().empty());
    EXPECT_TRUE(controls.calls.back()) << "controls come back on every path";
}

// The device would take both for A.BIN, the second overwriting the first: refused before any
// request, naming both files.
TEST_F(FirmwareUpgradeTest, NamesDifferingOnlyInLetterCaseAreRefusedBeforeSending) {
    // Needs a file system that tells letter case apart; elsewhere the second file would replace
    // the first and no clash would be left to find.
    const std::string folder = MakePackage({{"a.bin", 10}, {"A.BIN", 20}, {"INFO.TXT", 10}});
    Plug();
    EXPECT_FALSE(Run(folder));
    EXPECT_EQ(Shown(), std::vector<std::string>{"NamesDifferInCase A.BIN a.bin"});
    EXPECT_NE(failure.reason.find("A.BIN and a.bin"), std::string::npos) << failure.reason;
    EXPECT_TRUE(scanner->Requests().empty());
    EXPECT_TRUE(controls.calls.back());
}

// A caller with its own closing message (packages missing from the run) silences the success.
TEST_F(FirmwareUpgradeTest, SuccessMessageCanBeLeftToTheCaller) {
    const std::string folder = MakePackage({{"A.BIN", 10}, {"INFO.TXT", 10}});
    Plug();
    FirmwareUpgrade upgrade(link, ui);
    // Has to be set before the folder is sent. It silences the closing message only: the device is
    // still restarted.
    upgrade.AnnounceSuccess(false);
    EXPECT_TRUE(upgrade.SendPackageFolder(folder));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(scanner->Core().Restarts(), 1);
}

// A first run pulled after three chunks leaves A.BIN and B.BIN complete on the device; the
// second run resumes with them, whichever pair marks the file list.
TEST_F(FirmwareUpgradeTest, InterruptedRunResumesWithTheFilesTheDeviceHolds) {
    for (std::uint8_t marker : {0x08, 0x00}) {
        SCOPED_TRACE(static_cast<int>(marker));
        std::filesystem::remove_all(dir.file("App"));
        // The store outlasts the scanner object. Left in place, it would let the first run of the
        // second marker find files from the pass before.
        std::filesystem::remove_all(config.storeDir);
        messages.clear();
        const std::string folder =
            MakePackage({{"A.BIN", 100}, {"B.BIN", 200}, {"C.BIN", 9000}, {"INFO.TXT", 4}});
        config.listMarker = marker;
        // A.BIN and B.BIN take one chunk each. The third chunk carries the first 4096 of the 9000
        // bytes of C.BIN, so that file is left incomplete and must be sent again.
        config.disconnectAfterChunks = 3;
        Plug();
        EXPECT_FALSE(Run(folder));
        EXPECT_EQ(Shown(), std::vector<std::string>{"InitUsbInfo\r\nInitUsbHint"})
            << "a scanner pulled out is reported once";

        config.disconnectAfterChunks = -1;
        messages.clear();
        // A new scanner on the same store, which is how it comes to hold A.BIN and B.BIN from the
        // interrupted run.
        Plug();
        EXPECT_TRUE(Run(folder));
        EXPECT_EQ(Shown(), kSuccess);
        EXPECT_EQ(skipped, (std::vector<std::string>{"A.BIN", "B.BIN"}));
        EXPECT_EQ(StartMode(), 0) << "resume";
        EXPECT_EQ(FilesStarted(), (std::vector<std::string>{"C.BIN", "INFO.TXT"}));
        EXPECT_EQ(dir.read("scanner-store/files/C.BIN"), dir.read("App/UpradeDataFile/C.BIN"));
        // Skipped files count as progress. All four make 9304 bytes, or 9 KiB; without the 300
        // bytes of A.BIN and B.BIN the position would stop at 9004 / 1024 = 8.
        EXPECT_EQ(progress.position, 9304 / 1024);
    }
}

TEST_F(FirmwareUpgradeTest, DeviceHoldingEveryFileGetsAFreshStart) {
    const std::string folder = MakePackage({{"A.BIN", 100}, {"INFO.TXT", 4}});
    config.wrongStatusFor = 0x2405;  // the end step is refused: all files stay "interrupted"
    config.wrongStatusTimes = -1;
    Plug();
    EXPECT_FALSE(Run(folder));
    EXPECT_EQ(scanner->RequestsOf(0x24, 0x05).size(), 2u) << "the end step is tried twice";

    // The store is kept on purpose, so the scanner still holds both files. Resuming would leave
    // nothing to send, so the run is expected to start fresh and send both again.
    config.wrongStatusFor = 0;
    Plug();
    EXPECT_TRUE(Run(folder));
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(StartMode(), 1);
    EXPECT_EQ(FilesStarted(), (std::vector<std::string>{"A.BIN", "INFO.TXT"}));
}

TEST_F(FirmwareUpgradeTest, BusyDeviceIsAskedThreeTimes) {
    for (int busy : {2, 3}) {
        SCOPED_TRACE(busy);
        config.busyAnswers = busy;
        messages.clear();
        Plug();
        const bool succeeded = Run(MakePackage({{"INFO.TXT", 4}}));
        EXPECT_EQ(succeeded, busy < 3);
        EXPECT_EQ(Shown(), succeeded ? kSuccess : kFail);
        // Both passes ask three times. After two busy answers the third request gets a real one
        // and the run goes on; after three busy answers it gives up.
        EXPECT_EQ(scanner->RequestsOf(0x24, 0x06).size(), 3u);
    }
}

TEST_F(FirmwareUpgradeTest, RefusedChunkIsSentFourTimesInAll) {
    config.wrongStatusFor = 0x2403;
    // Three refusals use up the first three tries and the fourth is accepted. With four refusals,
    // as set further down, no try is left and the run fails.
    config.wrongStatusTimes = 3;
    Plug();
    EXPECT_TRUE(Run(MakePackage({{"INFO.TXT", 4}})));
    EXPECT_EQ(scanner->RequestsOf(0x24, 0x03).size(), 4u);

    config.wrongStatusTimes = 4;
    Plug();
    EXPECT_FALSE(Run(MakePackage({{"INFO.TXT", 4}})));
}

// A scanner that stops answering at each step of the run ends it with "UpgradeFail" after a
// bounded number of requests, never hanging.
TEST_F(FirmwareUpgradeTest, ScannerThatStopsAnsweringEndsTheRun) {
    const std::string folder = MakePackage({{"A.BIN", 5000}, {"INFO.TXT", 4}});
    Plug();
    ASSERT_TRUE(Run(folder));
    // A complete run is counted first, so the loop can cut the answers off after each number of
    // requests without knowing the sequence. It stops short of the case where only the last
    // request goes unanswered.
    const int requestsOfAWholeRun = scanner->Core().Requests();
    for (int answered = 0; answered < requestsOfAWholeRun - 1; ++answered) {
        SCOPED_TRACE(answered);
        // Files left from the pass before would turn this run into a resume with fewer requests,
        // and the silence would then fall on a different step.
        std::filesystem::remove_all(config.storeDir);
        config.silentAfter = answered;
        messages.clear();
        Plug();
        EXPECT_FALSE(Run(folder));
        EXPECT_LE(Shown().size(), 1u);
        // The margin of 40 covers the repeats of the step that gets no answer. A run that kept
        // asking without end would exceed it.
        EXPECT_LT(scanner->Core().Requests(), answered + 40);
    }
}

// Each way a run can fail names its step and why, for the trace and the command line.
TEST_F(FirmwareUpgradeTest, FailedRunTellsWhichStepFailedAndWhy) {
    const std::string folder = MakePackage({{"A.BIN", 10000}, {"INFO.TXT", 4}});
    char digestOfA[CMD5CHECK::kDigestTextSize] = {};
    // Worked out before the cases change anything. It stays valid for all of them, because
    // MakePackage() derives the bytes from name and size and so writes the same A.BIN each time.
    ASSERT_TRUE(CMD5CHECK::MD5File(folder + "/A.BIN", digestOfA));
    struct Case {
        const char* what;
        std::function<void()> arrange;  // before the scanner is plugged in
        std::function<void()> atStart;  // when the scanner has taken the start request
        std::string step;
        std::string reason;  // the part of the reason that must appear
    };
    const Case cases[] = {
        {"no info file", [&] { std::filesystem::remove(folder + "/INFO.TXT"); }, nullptr,
         "reading the package folder " + folder, "no file whose name begins with IN"},
        {"no package folder", [&] { std::filesystem::remove_all(folder); }, nullptr,
         "reading the package folder " + folder,
         "cannot list the folder: No such file or directory"},
        {"unknown capacity code", [&] { config.capacityCode = 4; }, nullptr,
         "asking for the device's capacity", "unexpected answer 23 04 24"},
        {"too little capacity",
         [&] {
             config.capacityCode = 1;
             // Each file counts in steps of 128 KiB: 31 MiB is 32505856 bytes, and A.BIN and
             // INFO.TXT add 131072 each, which gives the 32768000 in the reason. The room is
             // 33554432 - 1310720 = 32243712.
             std::filesystem::resize_file(dir.write("App/UpradeDataFile/BIG.BIN", ""), 31 << 20);
         },
         nullptr, "asking for the device's capacity",
         "the package needs 32768000 bytes (each file rounded up to 128 KiB), the device has room "
         "for "
         "32243712 (32 MiB less 1.25 MiB)"},
        {"silent device", [&] { config.silentAfter = 0; }, nullptr,
         "asking for the device's capacity", "no answer within 15000 ms"},
        {"handshake refused",
         [&] {
             config.wrongStatusFor = 0x2503;
             // A single refusal is enough to end the run here, unlike the header, chunk and digest
             // steps below, which are tried several times and need -1 to be refused on every try.
             config.wrongStatusTimes = 1;
         },
         nullptr, "handshake", "the device refused it"},
        {"not ready to take software", [&] { config.modeStatus = 3; }, nullptr,
         "asking whether the device takes software", "the device is not ready (status 0x03)"},
        {"busy", [&] { config.busyAnswers = 3; }, nullptr, "asking for an interrupted upgrade",
         "the device was busy 3 times in a row"},
        // Capacity, handshake (2), versions, identity, mode, handshake (2), state: then silence.
        {"start unanswered", [&] { config.silentAfter = 9; }, nullptr, "starting the upgrade",
         "no answer within 5000 ms after 10 tries"},
        {"file vanished", nullptr, [&] { std::filesystem::remove(folder + "/A.BIN"); },
         "opening " + folder + "/A.BIN", "No such file or directory"},
        {"file shortened", nullptr, [&] { std::filesystem::resize_file(folder + "/A.BIN", 5000); },
         "reading " + folder + "/A.BIN", "it ends at byte 5000 of the 10000 listed"},
        {"header refused",
         [&] {
             config.wrongStatusFor = 0x2402;
             config.wrongStatusTimes = -1;
         },
         nullptr, "announcing A.BIN", "the device answered status 0x01 after 7 tries"},
        {"chunk refused",
         [&] {
             config.wrongStatusFor = 0x2403;
             config.wrongStatusTimes = -1;
         },
         nullptr, "sending chunk 1 of A.BIN", "the device answered status 0x01 after 4 tries"},
        {"cable pulled", [&] { config.disconnectAfterChunks = 2; }, nullptr,
         "sending chunk 3 of A.BIN",
         "the port was lost and could not be opened again (/dev/fake-scanner: gone)"},
        {"digest refused",
         [&] {
             config.wrongStatusFor = 0x2404;
             config.wrongStatusTimes = -1;
         },
         nullptr, "checking the digest of A.BIN",
         std::string("the device answered status 0x01 after 6 tries; digest sent ") + digestOfA},
        {"end refused",
         [&] {
             config.wrongStatusFor = 0x2405;
             config.wrongStatusTimes = -1;
         },
         nullptr, "ending the upgrade", "the device answered status 0x01 after 2 tries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.file("App"));
        std::filesystem::remove_all(dir.file("scanner-store"));
        // Each case starts from default settings, so a fault set by one does not leak into the
        // next. This clears the store folder too, hence the line after it.
        config = scanner::ScannerConfig{};
        config.storeDir = dir.file("scanner-store");
        // The package is written anew before arrange runs, because some cases delete or enlarge
        // files in it.
        MakePackage({{"A.BIN", 10000}, {"INFO.TXT", 4}});
        if (c.arrange) {
            c.arrange();
        }
        // Comes after arrange, since the scanner is built from config here, and before AtStart(),
        // which wraps the handler the scanner listens on.
        Plug();
        AtStart(c.atStart);
        EXPECT_FALSE(Run(folder));
        EXPECT_EQ(failure.step, c.step);
        // The reason only has to contain the expected part, while the step must match exactly. The
        // full reason is printed on failure.
        EXPECT_NE(failure.reason.find(c.reason), std::string::npos) << failure.reason;
    }
}

}  // namespace
}  // namespace updatedeck
