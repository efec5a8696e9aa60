// Who may open the scanner's port: the udev rule shipped for it, and naming a port's holder.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "device/DevicePortFinder.h"
#include "device/PortHolder.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// What the rule file did to one device.
struct RuleOutcome {
    std::set<std::string> tags;
    std::map<std::string, std::string> env;
};

// The value of a sysfs attribute on the device or the nearest parent that has it, with trailing
// white space dropped, as ATTRS matching reads it.
std::string ParentAttribute(fs::path device, const std::string& name, const fs::path& top) {
    // The climb follows the path text and stops before `top`, which is itself not searched. From
    // the tty it passes the interface folder, where `interface` lies, and then the USB device
    // folder, where `product` lies.
    for (; device != top && device.has_parent_path(); device = device.parent_path()) {
        std::ifstream file(device / name);
        if (file) {
            std::string value;
            std::getline(file, value);
            // For a value of nothing but white space find_last_not_of returns npos, and npos + 1
            // wraps to 0, which gives an empty string.
            return value.substr(0, value.find_last_not_of(" \t\r\n") + 1);
        }
    }
    return "\x01";  // matches nothing
}

// Runs the subset of udev's rule language the shipped rule uses (ACTION, SUBSYSTEM, ATTRS{},
// GOTO, LABEL, ENV{}=, TAG+=) over a tty in a fake sysfs tree.
RuleOutcome ApplyRules(const std::string& rulesPath, const std::string& action,
                       const fs::path& ttyDevice, const fs::path& sysRoot) {
    std::ifstream rules(rulesPath);
    // Group 1 is the key, 3 the name in braces, 4 the operator and 5 the quoted value. For
    // ENV{A}="1" these are ENV, A, = and 1.
    const std::regex term(R"re(\s*([A-Z_]+)(\{([^}]*)\})?\s*(==|!=|\+=|=)\s*"([^"]*)"\s*,?)re");
    RuleOutcome outcome;
    std::string skipTo;
    for (std::string line; std::getline(rules, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The matches point into `line`, so they are valid only until the next line is read; the
        // vector lives for one pass of the loop for that reason.
        std::vector<std::smatch> terms;
        for (std::sregex_iterator it(line.begin(), line.end(), term), end; it != end; ++it) {
            terms.push_back(*it);
        }
        // After a GOTO, lines are ignored until one that consists of the matching LABEL alone. The
        // file is read once from top to bottom, so jumps only work forwards.
        if (!skipTo.empty()) {
            if (terms.size() == 1 && terms[0][1] == "LABEL" && terms[0][5] == skipTo) {
                skipTo.clear();
            }
            continue;
        }
        // Conditions are all evaluated before any action is applied, so their order within a line
        // does not matter.
        bool matches = true;
        for (const std::smatch& t : terms) {
            const std::string key = t[1], op = t[4], value = t[5];
            if (op != "==" && op != "!=") {
                continue;
            }
            const std::string actual = key == "ACTION"      ? action
                                       : key == "SUBSYSTEM" ? std::string("tty")
                                       : key == "ATTRS" ? ParentAttribute(ttyDevice, t[3], sysRoot)
                                                        : std::string("\x01");
            // fnmatch returns 0 on a match. Comparing that with op == "==" inverts the test for
            // !=: with action "add", ACTION!="add" gives true == false, so the line does not
            // apply.
            matches &= (fnmatch(value.c_str(), actual.c_str(), 0) == 0) == (op == "==");
        }
        for (const std::smatch& t : terms) {
            if (!matches) {
                break;
            }
            if (t[1] == "GOTO") {
                skipTo = t[5];
            } else if (t[1] == "TAG" && t[4] == "+=") {
                outcome.tags.insert(t[5]);
            } else if (t[1] == "ENV" && t[4] == "=") {
                outcome.env[t[3]] = t[5];
            }
        }
    }
    return outcome;
}

// The same tree the port finder's tests build: tty under the interface, below the USB device.
fs::path AddUsbTty(const TempDir& dir, const std::string& interfaceText,
                   const std::string& productText) {
    const std::string interface = "devices/1-1/1-1:1.0";
    // An empty text leaves the file out altogether, so the attribute is missing and not merely
    // blank.
    if (!interfaceText.empty()) {
        dir.write(interface + "/interface", interfaceText + "\n");
    }
    dir.write("devices/1-1/product", productText + "\n");
    const fs::path tty = fs::path(dir.file(interface)) / "tty/ttyACM0";
    fs::create_directories(tty);
    // The target is resolved from the ttyACM0 folder that holds the link: three steps up lead to
    // devices/1-1, and 1-1:1.0 below it is the interface folder.
    fs::create_symlink("../../../1-1:1.0", tty / "device");
    fs::create_directories(dir.file("class/tty"));
    fs::create_symlink(tty, dir.file("class/tty/ttyACM0"));
    return tty;
}

TEST(UdevRule, HandsTheScannerPortToTheSeatExactlyWhenDiscoveryFindsIt) {
    struct Case {
        std::string interfaceText;
        std::string productText;
        const char* action;
    };
    std::vector<Case> cases = {
        {"CDC ACM", "USB Modem", "add"},
        {"merido virtual com port", "x", "add"},
        {"MERIDO Virtual COM Port 2", "x", "add"},
        {"CDC ACM", "USB Modem", "change"},
    };
    // Each known description is tried as interface text and as product text, so a description
    // added to the list must also be covered by the rule file or this test fails.
    for (const char* description : kScannerDescriptions) {
        cases.push_back({description, "Some Hub", "add"});
        cases.push_back({"", description, "add"});
        cases.push_back({"CDC ACM", description, "change"});
        cases.push_back({description, "x", "remove"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interfaceText + " | " + c.productText + " | " + c.action);
        TempDir dir;
        const fs::path tty = AddUsbTty(dir, c.interfaceText, c.productText);
        // The expectation comes from running the real search on the same tree, so the test checks
        // that rule and search agree, not a fixed list of results.
        const bool found = !FindDevicePort(dir.path(), "/dev").empty();
        const RuleOutcome outcome = ApplyRules(UPDATEDECK_UDEV_RULE, c.action, tty, dir.path());
        // The fake tree still holds the tty for "remove", so the search finds it; the rule must
        // nevertheless set nothing for that action.
        const bool expected = found && std::string(c.action) != "remove";
        EXPECT_EQ(outcome.tags.count("uaccess") == 1, expected);
        EXPECT_EQ(outcome.env.count("ID_MM_DEVICE_IGNORE") &&
                      outcome.env.at("ID_MM_DEVICE_IGNORE") == "1",
                  expected);
    }
}

TEST(PortHolder, NamesTheProcessWithThePortOpen) {
    TempDir proc;
    const auto addProcess = [&](const std::string& pid, const std::string& name,
                                const std::vector<std::string>& targets) {
        proc.write(pid + "/comm", name + "\n");
        fs::create_directories(proc.file(pid + "/fd"));
        // Descriptors are links named 0, 1, 2 and so on, as in /proc. Their targets need not
        // exist, because only the link text matters; "socket:[123]" is no path at all.
        for (std::size_t i = 0; i < targets.size(); ++i) {
            fs::create_symlink(targets[i], proc.file(pid + "/fd/" + std::to_string(i)));
        }
    };
    addProcess("1", "init", {"/dev/null"});
    addProcess("812", "ModemManager", {"/dev/null", "socket:[123]", "/dev/ttyACM0"});
    addProcess("90", "minicom", {"/dev/ttyACM1"});
    // These entries are not process numbers: one is a folder without fd, the other a plain file.
    // The search has to get past both.
    proc.write("self/comm", "me\n");
    proc.write("cpuinfo", "");

    EXPECT_EQ(FindPortHolder(proc.path(), "/dev/ttyACM0"), "ModemManager, pid 812");
    EXPECT_EQ(FindPortHolder(proc.path(), "/dev/ttyACM1"), "minicom, pid 90");
    // A port that nobody holds gives an empty name, and so does a process folder that does not
    // exist, as the next check shows.
    EXPECT_EQ(FindPortHolder(proc.path(), "/dev/ttyUSB0"), "");
    EXPECT_EQ(FindPortHolder(proc.file("missing"), "/dev/ttyACM0"), "");
}

}  // namespace
}  // namespace updatedeck
