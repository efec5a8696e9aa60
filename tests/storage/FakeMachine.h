/*
 * Lets drive detection run without real disks by writing the files it would read from Linux.
 * AddDisk lays down the sysfs side and Mount the mount table; nothing here checks that the two
 * agree, so the caller must pass matching device numbers and names. The code under test is then
 * pointed at sysRoot() and mountInfo().
 */
#pragma once

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace updatedeck::testing {

// A mount table and a sysfs tree of block devices in a temporary folder, shaped like the real
// ones: /sys/block/<disk> links into /sys/devices, partitions are subfolders of their disk.
class FakeMachine {
  public:
    // The bus shows only in the device path that the disk's link leads to.
    enum class Bus { Pci, Usb, Virtual };

    std::string sysRoot() const { return dir.file("sys"); }
    // The file does not exist until the first Mount.
    std::string mountInfo() const { return dir.file("mountinfo"); }
    // A folder to mount things on.
    std::string Folder(const std::string& name) const {
        std::filesystem::create_directories(dir.file("mnt/" + name));
        return dir.file("mnt/" + name);
    }

    void AddDisk(const std::string& disk, bool removable, Bus bus,
                 const std::string& partition = "") const {
        const std::string device = DevicePath(bus) + "/block/" + disk;
        dir.write("sys/" + device + "/removable", removable ? "1\n" : "0\n");
        if (!partition.empty()) {
            dir.write("sys/" + device + "/" + partition + "/partition", "1\n");
        }
        std::filesystem::create_directories(dir.file("sys/block"));
        // The target is relative to sys/block, so "../devices/..." resolves inside the fake tree.
        // Creating a link that exists throws, so a disk can be added only once.
        std::filesystem::create_directory_symlink("../" + device, dir.file("sys/block/" + disk));
    }
    void MarkOptical(const std::string& disk) const {
        // The path runs through the disk's link, so AddDisk must come first.
        dir.write("sys/block/" + disk + "/device/type", "5\n");
    }
    // Appends a mountinfo line; `mountPoint` and `source` are written escaped as the kernel does.
    void Mount(const std::string& number, const std::string& root, const std::string& mountPoint,
               const std::string& type, const std::string& source) {
        const std::string id = std::to_string(++mountId);
        // The first mount of sdb1 on "card one" gives "21 1 8:17 / .../card\040one rw,relatime
        // shared:21 - vfat /dev/sdb1 rw".
        table += id + " 1 " + number + " " + Escape(root) + " " + Escape(mountPoint) +
                 " rw,relatime shared:" + id + " - " + type + " " + Escape(source) + " rw\n";
        // The whole table is written again each time, so earlier mounts stay in it.
        dir.write("mountinfo", table);
    }

    TempDir dir;

  private:
    static std::string DevicePath(Bus bus) {
        switch (bus) {
            case Bus::Usb:
                // A USB disk hangs below a PCI controller as well, so only the usb2 part tells it
                // from the Pci path.
                return "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
            case Bus::Virtual:
                return "devices/virtual";
            case Bus::Pci:
                break;
        }
        return "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
    }
    static std::string Escape(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == ' ') {
                out += "\\040";
            } else if (c == '\t') {
                out += "\\011";
            } else if (c == '\n') {
                out += "\\012";
            } else if (c == '\\') {
                // Without this, a name that really contains "\040" would be read back as a space.
                out += "\\134";
            } else {
                out += c;
            }
        }
        return out;
    }

    std::string table;
    int mountId = 20;
};

}  // namespace updatedeck::testing
