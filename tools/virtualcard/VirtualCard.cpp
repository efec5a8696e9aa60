// Announces a folder as the scanner's TF card in a card reader on USB: writes a mount table and
// a sysfs tree under ROOT in which ROOT/TF CARD is mounted from a removable partition, beside a
// fixed system disk. With --app-dir it points that program folder's settings at them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/ProfileFile.h"
#include "storage/CardIdentity.h"

namespace {

namespace fs = std::filesystem;
using updatedeck::CardIdentity;
using updatedeck::WriteCardIdentity;
using updatedeck::WriteProfileString;

constexpr const char* kUsage =
    "Usage: updatedeck-virtual-card ROOT [--serial SN] [--password PW] [--app-dir DIR]\n"
    "\n"
    "Makes ROOT/TF CARD a removable drive for UpdateDeck: ROOT/mountinfo and ROOT/sys stand for\n"
    "the mount table and sysfs. --serial (and --password) write the card's identity file;\n"
    "--app-dir sets [Device] SysRoot and MountInfo in DIR/Settings.ini. Prints the mount point.\n";

// An empty string means the option was not given, so `--serial ""` counts the same as leaving it
// out.
struct Options {
    std::string root;
    std::string serial;
    std::string password;
    std::string appDir;
};

// Returns false, which leads to the usage text, for an unknown option, an option with no value
// after it, a second bare word or a missing ROOT. `card --serial A1` gives root `card` and serial
// `A1`; a repeated option keeps its last value.
bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string* value = arg == "--serial"     ? &options.serial
                             : arg == "--password" ? &options.password
                             : arg == "--app-dir"  ? &options.appDir
                                                   : nullptr;
        if (value && i + 1 < argc) {
            *value = argv[++i];
        } else if (!value && !arg.starts_with("-") && options.root.empty()) {
            options.root = arg;
        } else {
            return false;
        }
    }
    return !options.root.empty();
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// One disk in sysfs: its folder under devices, the link in block, and its partition.
void AddDisk(const fs::path& sys, const std::string& disk, const std::string& devicePath,
             bool removable) {
    // The partition is named by adding 1 to the disk, so `sdb` gets `sdb1`, which must match the
    // device in the mount table that Run writes.
    const fs::path device = sys / devicePath / "block" / disk;
    WriteText(device / "removable", removable ? "1\n" : "0\n");
    WriteText(device / (disk + "1") / "partition", "1\n");
    fs::create_directories(sys / "block");
    // Creating a link over an existing one throws, so the old link goes first and the tool can run
    // again on the same ROOT. Removing a missing link is no error.
    fs::remove(sys / "block" / disk);
    fs::create_directory_symlink(fs::path("..") / devicePath / "block" / disk,
                                 sys / "block" / disk);
}

// Spaces separate the fields of a mountinfo line, so one inside a path is written as octal:
// `/tmp/TF CARD` becomes `/tmp/TF\040CARD`.
std::string Escaped(const std::string& path) {
    std::string out;
    for (const char c : path) {
        out += c == ' ' ? std::string("\\040") : std::string(1, c);
    }
    return out;
}

int Run(const Options& options) {
    // Made absolute because these paths end up in the mount table and in Settings.ini, where a
    // relative one would depend on the reader's working directory.
    const fs::path root = fs::absolute(options.root);
    const fs::path sys = root / "sys";
    const fs::path card = root / "TF CARD";
    fs::create_directories(card);
    AddDisk(sys, "sda", "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0", false);
    AddDisk(sys, "sdb",
            "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host2/target2:0:0/2:0:0:0", true);
    // Mount 61 names 22, the system disk's root, as its parent. Linux gives each sd disk 16 minor
    // numbers, so `sda1` is 8:1 and `sdb1` is 8:17.
    WriteText(root / "mountinfo",
              "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
              "61 22 8:17 / " +
                  Escaped(card.string()) +
                  " rw,nosuid,nodev,relatime shared:40 - vfat /dev/sdb1 rw\n");
    // The serial decides whether an identity file is written; a password alone writes none.
    if (!options.serial.empty() &&
        !WriteCardIdentity(card.string(), CardIdentity{options.serial, options.password}).ok) {
        std::fprintf(stderr, "cannot write the card's identity file\n");
        return 1;
    }
    if (!options.appDir.empty()) {
        const std::string settings = options.appDir + "/Settings.ini";
        if (!WriteProfileString(settings, "Device", "SysRoot", sys.string()).ok ||
            !WriteProfileString(settings, "Device", "MountInfo", (root / "mountinfo").string())
                 .ok) {
            std::fprintf(stderr, "cannot write %s\n", settings.c_str());
            return 1;
        }
    }
    // Standard output carries the mount point alone, and only after every requested step
    // succeeded, so a script can capture it.
    std::printf("%s\n", card.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The directory and link calls report failure by throwing; this turns it into a message and
    // exit code 1, while 2 is kept for bad arguments.
    try {
        return Run(options);
    } catch (const fs::filesystem_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
