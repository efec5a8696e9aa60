#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace updatedeck::testing {

// What a card may hold where the scanner keeps its folders and its identity file, put there by
// whoever had the card: links off the card, a FIFO, a device, a huge file. Off the card lie a
// private file ("id_rsa") and a folder ("folder"), each holding an identity the card must never
// show, and both must stay as they are.
inline constexpr const char* kOutsideIdentity = "[Info]\r\nPassword=leaked\r\nSN=999999999999\r\n";

struct HostileCard {
    const char* what;
    // Puts the hostile entry on the card; false when this machine cannot make it (a device node
    // without the right to make one).
    std::function<bool(const std::string& card, const std::string& outside)> make;
    const char* entry;  // the card path a refusal names
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void MakeOutside(const std::string& outside) {
    WriteFile(outside + "/id_rsa", kOutsideIdentity);
    WriteFile(outside + "/folder/QUENTARO.ini", kOutsideIdentity);
}

inline bool MakeSymlink(const std::string& target, const std::string& link) {
    std::filesystem::create_directories(std::filesystem::path(link).parent_path());
    return symlink(target.c_str(), link.c_str()) == 0;
}

inline bool MakeSoftwareFolder(const std::string& card) {
    return std::filesystem::create_directories(card + "/HB2");
}

inline const std::vector<HostileCard>& HostileCards() {
    static const std::vector<HostileCard> cards = {
        {"identity file linked to a file off the card",
         [](const std::string& card, const std::string& outside) {
             return MakeSymlink(outside + "/id_rsa", card + "/HB2/QUENTARO.ini");
         },
         "HB2/QUENTARO.ini"},
        {"software folder linked to a folder off the card",
         [](const std::string& card, const std::string& outside) {
             return MakeSymlink(outside + "/folder", card + "/HB2");
         },
         "HB2"},
        {"software folder linked in another letter case",
         [](const std::string& card, const std::string& outside) {
             return MakeSymlink(outside + "/folder", card + "/hb2");
         },
         "hb2"},
        {"identity file is a FIFO",
         [](const std::string& card, const std::string&) {
             return MakeSoftwareFolder(card) &&
                    mkfifo((card + "/HB2/QUENTARO.ini").c_str(), 0666) == 0;
         },
         "HB2/QUENTARO.ini"},
        {"identity file linked to /dev/zero",
         [](const std::string& card, const std::string&) {
             return MakeSymlink("/dev/zero", card + "/HB2/QUENTARO.ini");
         },
         "HB2/QUENTARO.ini"},
        {"identity file is a device node",
         [](const std::string& card, const std::string&) {
             return MakeSoftwareFolder(card) &&
                    mknod((card + "/HB2/QUENTARO.ini").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
         },
         "HB2/QUENTARO.ini"},
        {"identity file of 1 GiB",
         [](const std::string& card, const std::string&) {
             // Sparse: an identity at its start, then nothing up to 1 GiB.
             WriteFile(card + "/HB2/QUENTARO.ini", kOutsideIdentity);
             return truncate((card + "/HB2/QUENTARO.ini").c_str(), 1L << 30) == 0;
         },
         "HB2/QUENTARO.ini"},
        {"software folder is a file",
         [](const std::string& card, const std::string&) {
             WriteFile(card + "/HB2", kOutsideIdentity);
             return true;
         },
         "HB2"},
    };
    return cards;
}

}  // namespace updatedeck::testing
