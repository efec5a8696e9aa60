/*
 * Derives from a serial number which variant controls the window offers, and fills the combination
 * box that goes with them. The product code picks the radios or the language check boxes. The same
 * code, together with the OBD mode, forms the key under which the language file holds the
 * combinations, and the text found there is split and sorted for the box.
 */
#include "VariantLayout.h"

#include <algorithm>

#include "SerialBox.h"
#include "SerialParts.h"
#include "app/ProfileFile.h"
#include "app/Texts.h"

namespace updatedeck {
namespace {

bool IsObdOnlyCode(std::string_view code) {
    return code == "12" || code == "13" || code == "14" || code == "15";
}

bool IsCheckBoxCode(std::string_view code) {
    return code == "16" || code == "17" || code == "18";
}

VariantLayout CheckBoxLayout() {
    VariantLayout layout;
    layout.kind = VariantLayoutKind::CheckBoxes;
    layout.combinationShown = false;
    layout.deviceLineShown = false;
    layout.languageCheckBoxesShown = true;
    return layout;
}

}  // namespace

VariantLayout LayoutForSerial(std::string_view serialNo) {
    const std::string code = ProductCode(serialNo);
    // The prefix is tested first: a serial number that starts with 97819 and ends in 01 gets the
    // check boxes, not the Benz radios.
    if (HasCheckBoxPrefix(serialNo) || IsCheckBoxCode(code)) {
        return CheckBoxLayout();
    }
    VariantLayout layout;
    if (code == kBenzFamilyCode) {
        layout.radios = {{VariantRadio::BenzObd, "Benz+OBDII"},
                         {VariantRadio::NoObd, "NoOBDII"},
                         {VariantRadio::Sprinter, "Sprinter+OBDII"},
                         {VariantRadio::Smart, "Smart+OBDII"},
                         {VariantRadio::BenzNoObd, "BENZ+NoOBDII"}};
    } else if (IsObdOnlyCode(code)) {
        // Outside the Benz family BenzObd stands for plain OBDII; only the caption differs, so
        // code that tests the radio works for both.
        layout.radios = {{VariantRadio::BenzObd, "OBDII"}};
    } else {
        layout.radios = {{VariantRadio::BenzObd, "OBDII"}, {VariantRadio::NoObd, "NoOBDII"}};
    }
    return layout;
}

// NoObd, BenzNoObd and None all count as not OBD.
bool IsObdRadio(VariantRadio radio) {
    return radio == VariantRadio::BenzObd || radio == VariantRadio::Sprinter ||
           radio == VariantRadio::Smart;
}

VariantRadio RadioForCaption(const VariantLayout& layout, std::string_view caption) {
    for (const VariantRadioButton& button : layout.radios) {
        if (button.caption == caption) {
            return button.radio;
        }
    }
    // Captions must match exactly, including case, and only those of the given layout are known.
    // "Smart+OBDII" therefore gives None in a layout without that radio.
    return VariantRadio::None;
}

std::string CombinationKey(std::string_view productCode, bool obdMode) {
    // Code "01" gives the key "01" in OBD mode and "NotOBD01" otherwise.
    return obdMode ? std::string(productCode) : "NotOBD" + std::string(productCode);
}

std::vector<std::string> CombinationItems(std::string_view productCode, bool obdMode,
                                          std::string_view value) {
    if (productCode.empty()) {
        return {};
    }
    const std::string prefix = obdMode ? "OBDII+" : "";
    std::vector<std::string> items;
    std::size_t start = 0;
    // Runs at least once, so an empty value still yields one item: "OBDII+" in OBD mode, an empty
    // text otherwise. In the same way "A,B," gives three items, the last one from the empty piece
    // after the comma.
    while (true) {
        const std::size_t comma = value.find(',', start);
        // For the last piece `comma` is npos; the length is then far too large and substr cuts it
        // at the end of the value.
        items.push_back(prefix + std::string(value.substr(start, comma - start)));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // A sorted box orders its items without regard to letter case.
    SortAsBox(items);
    return items;
}

std::vector<std::string> ReadCombinationItems(const std::string& appDir,
                                              std::string_view languageName,
                                              std::string_view productCode, bool obdMode) {
    constexpr std::size_t kCombinationMaxChars = 260;
    // Returns before the language file is read, since without a code the key would be empty or a
    // bare "NotOBD".
    if (productCode.empty()) {
        return {};
    }
    const std::string value =
        ReadProfileString(LanguageFile(appDir, languageName), "UpdateDeckDlg",
                          CombinationKey(productCode, obdMode), "", kCombinationMaxChars);
    return CombinationItems(productCode, obdMode, value);
}

}  // namespace updatedeck
