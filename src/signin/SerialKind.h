#pragma once

#include <string>
#include <string_view>

namespace updatedeck {

// How a serial number is signed in. A `Linked` scanner is always served over its cable, so its
// sign-in takes neither a card nor a card's password; every other serial (`Card`) takes both
// from the card list and the serial box.
enum class SerialKind { Linked, Card };

// `serial` is the 12-character serial number.
SerialKind SerialKindOf(std::string_view serial);

// What the serial box held, split as Check reads it: the 12-character serial number and the
// drive between the parentheses that follow it.
struct SerialText {
    enum class Problem { None, Empty, BadLength };
    Problem problem = Problem::None;
    std::string serial;
    std::string drive;
};

// Text rules of Check: empty, fewer than 12 characters, or more than 12 whose 13th is not
// "(" are refused; nothing else is checked (the characters need not be digits). The drive is
// the text after "(" up to the first ")", or all of it when there is none.
SerialText ReadSerialText(std::string_view text);

// The language key (section "LoginDlg") of a refused serial text's message.
const char* SerialProblemKey(SerialText::Problem problem);

}  // namespace updatedeck
