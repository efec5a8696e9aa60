// The system check on a machine made of fakes: a scanner port in a fake sysfs and /dev, a
// process table, udev's rule folders, a card in a mount table, the network and the bus.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "DoctorFakes.h"
#include "app/Texts.h"
#include "doctor/SystemCheck.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::FakeBus;
using testing::FakeDrives;
using testing::FakeHost;
using testing::FakeProbe;
using testing::HttpDate;
using testing::TempDir;

// The check's clock and the services' Date header both start from this moment, so clock
// differences are exact and do not depend on when the test runs.
constexpr std::time_t kNow = 1'797'000'000;

// A machine where everything is in order: the scanner on ttyACM0, which the user may open and
// nobody else holds; the rule installed; a writable FAT card that belongs to a scanner; the
// services answering in time with the same clock; logind on the system bus.
struct Machine {
    Machine() {
        AddScannerTty("ttyACM0");
        port = dir.write("dev/ttyACM0", "");
        // The user's groups hold just 1000, not dialout's 20, so the right to open the port comes
        // from openable and not from mode 0660.
        host.owners[port] = {true, 0, 20, 0660, "root", "dialout"};
        host.openable.insert(port);
        fs::create_directories(dir.file("proc/1/fd"));
        dir.write("proc/1/comm", "systemd\n");
        fs::create_directories(dir.file("rules/usr"));
        fs::create_directories(dir.file("rules/etc"));
        rule = dir.write("rules/usr/70-updatedeck.rules", "# rule\n");
        // Whether the rule counts as installed is decided through FakeHost: cases uninstall it by
        // clearing existing, while the file stays on disk.
        host.existing.insert(rule);
        card = dir.file("media/CARD");
        dir.write("media/CARD/HB2/QUENTARO.ini", "[Info]\nSN=968390000101\n");
        // A mountinfo line: the mount point is the fifth field, and the file system type, vfat,
        // follows the lone dash. The path must equal the one in drives, or the card's file system
        // could not be found.
        dir.write("mountinfo", "36 25 8:17 / " + card + " rw - vfat /dev/sdb1 rw\n");
        drives.result.drives = {card};
        host.volumes[card] = {true, false, 8ULL << 30};
        appDir = dir.file("app");
        fs::create_directories(appDir);
        // 20ULL << 30 is 20 GiB; the suffix keeps the shift in 64 bits, as the result does not fit
        // an int.
        host.volumes[appDir] = {true, false, 20ULL << 30};
        probe.date = HttpDate(kNow);
        // One body serves each request without a listed reply: geolocation takes the country from
        // it and the configuration requests take the URL table. France makes the China base the
        // unused one.
        probe.body = R"({"code":0,"msg":"success","country":"France","data":{"urls":[)"
                     R"({"key":"login","value":"http://services.test:8080/login"},)"
                     R"({"key":"soap","value":"https://soap.test/services/x"}]}})";
    }

    // sysfs: the tty under a USB interface that names itself as the scanner's.
    void AddScannerTty(const std::string& name) {
        const std::string interface = "sys/devices/1-1/1-1:1.0";
        dir.write(interface + "/interface", "MERIDO Virtual COM Port\n");
        dir.write("sys/devices/1-1/product", "Scanner\n");
        const fs::path tty = fs::path(dir.file(interface)) / "tty" / name;
        fs::create_directories(tty);
        // The link is resolved from the folder it lies in, tty/<name>: one step up is tty, two is
        // 1-1:1.0, three is 1-1, and from there 1-1:1.0 leads back to the interface folder, where
        // the interface file is.
        fs::create_symlink("../../../1-1:1.0", tty / "device");
        fs::create_directories(dir.file("sys/class/tty"));
        fs::create_symlink(tty, dir.file("sys/class/tty/" + name));
    }

    // Adds a process table entry. A non-empty opened becomes descriptor 3, a link to that path as
    // in /proc, which makes the process a holder of the port; an empty one leaves it running with
    // nothing open.
    void AddProcess(const std::string& pid, const std::string& name, const std::string& opened) {
        dir.write("proc/" + pid + "/comm", name + "\n");
        fs::create_directories(dir.file("proc/" + pid + "/fd"));
        if (!opened.empty()) {
            fs::create_symlink(opened, dir.file("proc/" + pid + "/fd/3"));
        }
    }

    // Builds the settings and parts afresh from the current members, so changes to the machine
    // must come first, and a second call sees later changes. The parts point to this machine's
    // fakes, which outlive the check because it finishes inside this call.
    DoctorReport Run() {
        AppSettings settings;
        settings.device.sysRoot = dir.file("sys");
        settings.device.devRoot = dir.file("dev");
        settings.device.mountInfo = dir.file("mountinfo");
        SystemCheckParts parts;
        parts.host = &host;
        parts.drives = &drives;
        parts.probe = &probe;
        parts.bus = &bus;
        parts.procRoot = dir.file("proc");
        parts.udevRuleFolders = {dir.file("rules/etc"), dir.file("rules/usr")};
        // A fixed clock in place of the system's, matching the Date header.
        parts.now = [] { return kNow; };
        const DoctorTexts texts(
            LanguageTexts(std::string(UPDATEDECK_DATA_DIR) + "/Langs/English.ini"));
        return SystemCheck(appDir, settings, texts, parts).Run();
    }

    TempDir dir;
    FakeHost host;
    FakeDrives drives;
    FakeProbe probe;
    FakeBus bus;
    std::string port, rule, card, appDir;
};

// Gives the first finding with this id, or null. The pointer refers into the report, so it must
// not be used after that report is replaced.
const DoctorFinding* Find(const DoctorReport& report, const std::string& id) {
    for (const DoctorFinding& finding : report.Findings()) {
        if (finding.id == id) {
            return &finding;
        }
    }
    return nullptr;
}

std::string Dump(const DoctorReport& report) {
    std::string text;
    for (const DoctorFinding& finding : report.Findings()) {
        text += DoctorLine(finding) + "\n";
    }
    return text;
}

TEST(SystemCheck, FindsWhatStandsInTheWayAndSaysHowToFixIt) {
    struct Case {
        const char* name;
        std::function<void(Machine&)> change;
        const char* id;
        DoctorStatus status;
        std::string inFinding;  // each must appear in the finding (or fix) text
        std::string inFix;
        int exitStatus;
        std::string about = "";  // the finding's subject, when an id has several findings
    };
    const std::vector<Case> cases = {
        {"all good", [](Machine&) {}, "scanner.access", DoctorStatus::Ok, "root:dialout 0660", "",
         0},
        {"port owned by root 0600, no rule installed",
         [](Machine& m) {
             m.host.owners[m.port] = {true, 0, 0, 0600, "root", "root"};
             m.host.openable.clear();
             m.host.existing.clear();
         },
         "scanner.access", DoctorStatus::Fail, "root:root 0600", "udev rule 70-updatedeck.rules",
         1},
        {"rule installed, port for dialout, user not a member",
         [](Machine& m) { m.host.openable.clear(); }, "scanner.access", DoctorStatus::Fail,
         "cannot open", "usermod -aG dialout tech", 1},
        {"rule installed, port root 0600: the seat's ACL is missing",
         [](Machine& m) {
             m.host.owners[m.port] = {true, 0, 0, 0600, "root", "root"};
             m.host.openable.clear();
         },
         "scanner.access", DoctorStatus::Fail, "tech", "uaccess", 1},
        {"rule missing: the folder this build installs it into, and /etc as well",
         [](Machine& m) { m.host.existing.clear(); }, "scanner.rule", DoctorStatus::Warn,
         "lib/udev/rules.d", "lib/udev/rules.d (a copy in /etc/udev/rules.d works as well", 0},
        {"busy port", [](Machine& m) { m.AddProcess("90", "minicom", m.port); }, "scanner.busy",
         DoctorStatus::Fail, "minicom, pid 90", "Close minicom, pid 90", 1},
        {"no scanner plugged in", [](Machine& m) { fs::remove_all(m.dir.file("sys/class/tty")); },
         "scanner.port", DoctorStatus::Warn, "MERIDO Virtual COM Port", "USB cable", 0},
        {"ModemManager running without the rule",
         [](Machine& m) {
             m.AddProcess("812", "ModemManager", "");
             m.host.existing.clear();
         },
         "scanner.modemmanager", DoctorStatus::Warn, "nothing keeps it away", "systemctl stop", 0},
        {"no removable drive", [](Machine& m) { m.drives.result.drives.clear(); }, "card.drives",
         DoctorStatus::Warn, "No removable drive", "card reader", 0},
        {"read-only card", [](Machine& m) { m.host.volumes[m.card].readOnly = true; },
         "card.writable", DoctorStatus::Fail, "read-only", "write-protect", 1},
        {"card identity shown", [](Machine&) {}, "card.identity", DoctorStatus::Ok, "968390000101",
         "", 0},
        {"FAT card names", [](Machine&) {}, "card.filesystem", DoctorStatus::Ok, "vfat: FAT", "",
         0},
        {"working folder read-only", [](Machine& m) { m.host.volumes[m.appDir].readOnly = true; },
         "folder.writable", DoctorStatus::Fail, "cannot write", "--app-dir", 1},
        {"working folder nearly full",
         [](Machine& m) { m.host.volumes[m.appDir].freeBytes = 200ULL << 20; }, "folder.space",
         DoctorStatus::Warn, "200 MiB", "1 GiB", 0},
        {"Date header 1 hour off", [](Machine& m) { m.probe.date = HttpDate(kNow - 3600); },
         "network.clock", DoctorStatus::Warn, "1 h 0 min ahead", "timedatectl", 0},
        {"Date header 2 minutes off", [](Machine& m) { m.probe.date = HttpDate(kNow + 120); },
         "network.clock", DoctorStatus::Ok, "2 min", "", 0},
        {"a URL table host unreachable",
         [](Machine& m) {
             m.probe.connects["https://soap.test:443/"] = {
                 ProbeOutcome::NoConnection, 0, {}, {}, 5000, "Connection timed out"};
         },
         "network.host", DoctorStatus::Fail, "Connection timed out", "soap.test", 1,
         "https://soap.test:443"},
        {"no logind", [](Machine& m) { m.bus.logind = false; }, "session.logind",
         DoctorStatus::Warn, "not present", "suspend", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        c.change(machine);
        const DoctorReport report = machine.Run();
        SCOPED_TRACE(Dump(report));
        // One finding answers the case: the only one under its id, or the one about its subject.
        std::vector<const DoctorFinding*> answers;
        for (const DoctorFinding& finding : report.Findings()) {
            if (finding.id == c.id && (c.about.empty() || finding.subject == c.about)) {
                answers.push_back(&finding);
            }
        }
        ASSERT_EQ(answers.size(), 1u);
        const DoctorFinding* finding = answers.front();
        EXPECT_EQ(finding->status, c.status);
        EXPECT_NE(finding->finding.find(c.inFinding), std::string::npos) << finding->finding;
        EXPECT_NE(finding->fix.find(c.inFix), std::string::npos) << finding->fix;
        EXPECT_EQ(report.ExitStatus(), c.exitStatus);
    }
}

TEST(SystemCheck, AllGoodMachineHasNothingToFixAndEveryGroupSpeaks) {
    Machine machine;
    const DoctorReport report = machine.Run();
    SCOPED_TRACE(Dump(report));
    EXPECT_EQ(report.ExitStatus(), 0);
    for (const DoctorFinding& finding : report.Findings()) {
        EXPECT_EQ(finding.status, DoctorStatus::Ok) << finding.id;
        // Advice is for problems: an Ok finding must carry no fix text.
        EXPECT_TRUE(finding.fix.empty()) << finding.id;
    }
    for (const std::string& group : SystemCheckGroups()) {
        bool spoke = false;
        for (const DoctorFinding& finding : report.Findings()) {
            // Searching backwards from position 0 tests for a prefix. The added dot makes the
            // whole group name match, so "card" would not be satisfied by an id such as "cards.x".
            spoke |= finding.id.rfind(group + ".", 0) == 0;
        }
        EXPECT_TRUE(spoke) << group;
    }
    // The hosts of the URL table and the fixed SOAP hosts, each connected to once; no request
    // went anywhere but to geolocation and the two configuration bases.
    EXPECT_EQ(machine.probe.requests.size(), 3u);
    EXPECT_NE(std::find(machine.probe.connected.begin(), machine.probe.connected.end(),
                        "https://soap.test:443/"),
              machine.probe.connected.end());
}

TEST(SystemCheck, TheUnusedConfigurationBaseOnlyWarnsTheOneInUseFails) {
    Machine machine;
    ProbeReply refused{ProbeOutcome::CertificateRefused, 0, {}, {}, 30, "certificate has expired"};
    // The fake looks replies up by the exact URL, so the query must match the check's own,
    // parameter order included. A mismatch would get the good default answer and the test would
    // fail.
    const std::string chinaUrl =
        "https://127.0.0.1:18441/?action=config_service.urls&app_id=2520&"
        "config_no=1.0.0&is_https=1";
    machine.probe.replies[chinaUrl] = refused;
    DoctorReport report = machine.Run();
    ASSERT_NE(Find(report, "network.config.china"), nullptr);
    // With France as the country another base is in use, so the refused certificate here is worth
    // a warning but does not fail the check.
    EXPECT_EQ(Find(report, "network.config.china")->status, DoctorStatus::Warn);
    EXPECT_EQ(report.ExitStatus(), 0);

    // Without a country the China base is the one discovery takes.
    machine.probe.body = R"({"code":0,"msg":"success","data":{"urls":[]}})";
    report = machine.Run();
    // Looked up again because the assignment above replaced the report that the earlier pointers
    // referred to.
    const DoctorFinding* china = Find(report, "network.config.china");
    ASSERT_NE(china, nullptr);
    EXPECT_EQ(china->status, DoctorStatus::Fail);
    EXPECT_NE(china->finding.find("certificate has expired"), std::string::npos);
    EXPECT_EQ(report.ExitStatus(), 1);
}

}  // namespace
}  // namespace updatedeck
