#pragma once

#include <string>

#include "NetFailureTexts.h"

namespace updatedeck {

// What the windows hand to each other: the program folder, the serial number being served, the
// signed-in account, the card and the connected scanner. Read and written on the GUI thread only.
struct SessionState {
    std::string appDir;
    std::string serialNo;
    std::string serialText;
    std::string languageName;
    std::string loginPassword;
    std::string cardDrive;
    std::string userName;
    std::string userId;
    std::string token;
    bool deviceConnected = false;
    std::string deviceSerialNo;
    std::string devicePassword;
    NetFailureTexts netFailureTexts;
};

}  // namespace updatedeck
