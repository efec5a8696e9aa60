/*
 * Gathers the device steps' messages from one section of the language texts into plain strings.
 * The result holds its own copies, so texts in another language need a new call of From.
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
    // The order of the list matters: first belongs to {1} and second to {2}. The template is empty
    // unless From has filled it.
    return FillPlaceholders(namesDifferInCase, {first, second});
}

}  // namespace updatedeck
