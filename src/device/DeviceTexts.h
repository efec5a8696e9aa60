#pragma once

#include <string>

namespace updatedeck {

class LanguageTexts;

// The texts the device steps show, from the main window's section of the language file.
struct DeviceTexts {
    std::string upgradeFail;
    std::string upgradeSuccess;
    std::string hint;      // title of failure messages
    std::string hintInfo;  // title of the success message
    std::string usbInfo;   // the port message: info, CR LF, hint
    std::string usbHint;
    std::string deviceState;  // the scanner gave no serial number
    std::string snError;      // its serial number is not the chosen one: error, ",", hint
    std::string snErrorHint;
    std::string namesDifferInCase;  // "{1}", "{2}": two package files the scanner takes for one

    static DeviceTexts From(const LanguageTexts& texts);
    std::string PortMessage() const { return usbInfo + "\r\n" + usbHint; }
    std::string SerialMismatch() const { return snError + "," + snErrorHint; }
    std::string NamesDifferInCase(const std::string& first, const std::string& second) const;
};

}  // namespace updatedeck
