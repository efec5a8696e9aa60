#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace updatedeck {

// The vehicle-variant radio buttons, by the ids the window and the rules know them by.
enum class VariantRadio {
    None = 0,
    BenzObd = 1071,    // "Benz+OBDII" in the Benz family, "OBDII" elsewhere
    NoObd = 1072,      // "NoOBDII"
    Sprinter = 1073,   // "Sprinter+OBDII"
    Smart = 1074,      // "Smart+OBDII"
    BenzNoObd = 1076,  // "BENZ+NoOBDII"
};

enum class VariantLayoutKind {
    Radios,      // radio buttons and the combination box
    CheckBoxes,  // the seven language check boxes instead
};

struct VariantRadioButton {
    VariantRadio radio = VariantRadio::None;
    std::string caption;
};

// What the serial number shows of the variant controls. Radio 1071 is checked at the opening in
// every layout, also when it is hidden.
struct VariantLayout {
    VariantLayoutKind kind = VariantLayoutKind::Radios;
    std::vector<VariantRadioButton> radios;  // shown, in the order of the window
    bool combinationShown = true;            // box 1036 and its caption 1059
    bool deviceLineShown = true;
    bool languageCheckBoxesShown = false;
};

VariantLayout LayoutForSerial(std::string_view serialNo);

// OBDII for 1071, 1073 and 1074; NoOBDII for 1072 and 1076.
bool IsObdRadio(VariantRadio radio);

// The radio of a shown caption in the layout; None when the layout shows no such caption.
VariantRadio RadioForCaption(const VariantLayout& layout, std::string_view caption);

// The language-file key of the combination box: the product code, or "NotOBD" and the code.
std::string CombinationKey(std::string_view productCode, bool obdMode);

// The items of the combination box from the key's value: one per comma-separated piece (empty
// pieces too), "OBDII+" before each in OBDII mode, sorted as the box keeps them. The first item
// is the one selected. An empty product code gives no items.
std::vector<std::string> CombinationItems(std::string_view productCode, bool obdMode,
                                          std::string_view value);

// The combination box's items for the session's language file ("<appDir>/Langs/<name>.ini",
// section "UpdateDeckDlg", at most 260 characters of the key's value).
std::vector<std::string> ReadCombinationItems(const std::string& appDir,
                                              std::string_view languageName,
                                              std::string_view productCode, bool obdMode);

}  // namespace updatedeck
