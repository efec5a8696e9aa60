#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updatedeck::scanner {

// How the virtual scanner presents itself and how it behaves.
struct ScannerConfig {
    // Where it announces its port: <sysRoot>/class/tty/<ttyName>/device/interface holds the
    // description; <devRoot>/<ttyName> links to the pseudo-terminal.
    std::string sysRoot;
    std::string devRoot;
    std::string ttyName = "ttyACM0";
    std::string description = "MERIDO Virtual COM Port";
    // Received files and the state of an interrupted upgrade; kept across restarts.
    std::string storeDir;

    std::vector<std::string> identity{"A1B2C3D4E5F60789", "986012345678", "PCB-V2.1", "2026-03-14",
                                      "VS-100"};
    std::vector<std::string> versions{"BOOT V1.02", "DOWNLOAD V1.10", "SOFTWARE V3.40",
                                      "PRODUCT V1.00"};
    std::uint8_t modeStatus = 0;     // 0: ready to take software
    std::uint8_t switchMethod = 2;   // how it leaves the other mode: 0, 1 (re-attach), 2 (answer)
    std::uint8_t capacityCode = 8;   // 8: 128 MiB, 1: 32 MiB
    std::uint8_t listMarker = 0x08;  // second byte of the file-list answer (08 or 00)

    bool paced = false;  // keep to 115200 baud each way
    int bytesPerSecond = 11520;

    // Misbehaviour on request.
    int silentAfter = -1;              // stop answering after this many requests (0: never answer)
    int busyAnswers = 0;               // answer the upgrade-state query "busy" this many times
    std::uint16_t wrongStatusFor = 0;  // request (class and operation) answered with status 1
    int wrongStatusTimes = 0;          // how many times; negative: always
    bool garbage = false;              // noise bytes before every answer
    int disconnectAfterChunks = -1;    // hang up when the chunk after this many arrives
    int replugAfterMs = -1;            // after a hang-up, announce a fresh port this much later
};

}  // namespace updatedeck::scanner
