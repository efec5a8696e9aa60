/*
 * Copies the device messages out of the language file into plain strings, so the device steps need
 * no access to the file afterwards. Only the text about two clashing file names has places to fill
 * in, which NamesDifferInCase does on a copy.
 */
#include "DeviceTexts.h"

#include "app/Texts.h"

namespace updatedeck {

DeviceTexts DeviceTexts::From(const LanguageTexts& texts) {
    constexpr const char* section = "UpdateDeckDlg";
    DeviceTexts result;
    result.upgradeFail = texts.Get(section, "UpgradeFail");
    result.upgradeSuccess = texts.Get(section, "UpgradeSuccess");
    result.hint = texts.Get(section, "MessageBoxHint");
    result.hintInfo = texts.Get(section, "MessageBoxHintInfo");
    result.usbInfo = texts.Get(section, "InitUsbInfo");
    result.usbHint = texts.Get(section, "InitUsbHint");
    result.deviceState = texts.Get(section, "DeviceState");
    result.snError = texts.Get(section, "DeviceSnError");
    result.snErrorHint = texts.Get(section, "DeviceSnErrorHint");
    result.namesDifferInCase = texts.Get(section, "NamesDifferInCase");
    return result;
}

std::string DeviceTexts::NamesDifferInCase(const std::string& first,
                                           const std::string& second) const {
    std::string text = namesDifferInCase;
    // Both places are found before anything is inserted, so a file name that itself contains "{2}"
    // is not filled in. In "{1} and {2}" they are 0 and 8.
    const std::size_t one = text.find("{1}");
    const std::size_t two = text.find("{2}");
    // A language file of an older release without the text still names the files.
    if (one == std::string::npos || two == std::string::npos) {
        return text + (text.empty() ? "" : ": ") + first + ", " + second;
    }
    // The later place first, so that the earlier one has not moved.
    if (one < two) {
        return text.replace(two, 3, second).replace(one, 3, first);
    }
    return text.replace(one, 3, first).replace(two, 3, second);
}

}  // namespace updatedeck
