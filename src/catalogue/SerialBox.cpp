/*
 * Builds the contents of the serial box, picks the item selected at opening and names the serial
 * number to load. Items are sorted before the selection is searched, because the selection is an
 * index in box order.
 */
#include "SerialBox.h"

#include <algorithm>
#include <cctype>

namespace updatedeck {

void SortAsBox(std::vector<std::string>& items) {
    // A stable sort keeps items that differ only in letter case in the order they came.
    std::stable_sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });
}

std::string SerialBoxText(const SerialBoxChoice& choice) {
    return choice.selected >= 0 ? choice.items[choice.selected] : std::string();
}

SerialBoxChoice ChooseOpeningSerial(bool deviceConnected,
                                    const std::vector<std::string>& registeredSerials,
                                    const std::string& serialNo, const std::string& serialText) {
    SerialBoxChoice choice;
    if (!deviceConnected) {
        choice.items = {serialText};
        choice.selected = 0;
        // The box shows the serial text, but the load uses the session's serial number.
        choice.loadSerial = serialNo;
        return choice;
    }
    choice.items = registeredSerials;
    SortAsBox(choice.items);
    if (choice.items.empty()) {
        // An empty box keeps the selection at -1, which SerialBoxText turns into an empty text
        // instead of indexing the items.
        return choice;
    }
    // An empty session serial number is a prefix of everything, so it selects the first item.
    const auto found = std::ranges::find_if(
        choice.items, [&](const std::string& item) { return item.starts_with(serialNo); });
    choice.selected =
        found == choice.items.end() ? 0 : static_cast<int>(found - choice.items.begin());
    choice.loadSerial = choice.items[choice.selected];
    return choice;
}

}  // namespace updatedeck
