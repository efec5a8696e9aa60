#pragma once

#include <string>
#include <vector>

namespace updatedeck {

// The serial box of the main window (sorted) and the serial number its opening loads.
struct SerialBoxChoice {
    std::vector<std::string> items;  // in box order
    int selected = -1;               // -1: the box is empty
    std::string loadSerial;          // the selected item's text, empty when there is none
};

// Device mode: the account's products, the first that begins with the session's serial
// number selected, else the first. Card mode: the session's serial text alone.
SerialBoxChoice ChooseOpeningSerial(bool deviceConnected,
                                    const std::vector<std::string>& registeredSerials,
                                    const std::string& serialNo, const std::string& serialText);

// The selected item's text, as a download run reads the box; empty when there is none. In card
// mode it is the serial text, which the opening's load does not use.
std::string SerialBoxText(const SerialBoxChoice& choice);

// Sorted as the box keeps its items: ASCII letters without regard to case.
void SortAsBox(std::vector<std::string>& items);

}  // namespace updatedeck
