#pragma once

// The refusals of a press of Download that the main window and the command line both reach,
// with the text the user must see. One table drives a window test and a command-line test, so
// the two front-ends cannot drift apart on them.
#include <string>
#include <vector>

#include "app/Texts.h"

namespace updatedeck::testing {

// The card the user offers.
enum class OfferedCard {
    Whole,                 // a removable drive with a plain software folder
    LinkedSoftwareFolder,  // its software folder is a link off the card
    NoDrive,               // no removable drive is there (the command line names a plain folder)
};

struct RunRefusalCase {
    const char* what;
    const char* serial;    // signed in as
    const char* language;  // stored: a Chinese window ticks no language box at its opening
    OfferedCard card;
    // The text shown, by section and key of the stored language's file, with its "{1}".
    const char* section;
    const char* key;
    const char* detail;

    std::string Expected(const std::string& appDir) const {
        return FillPlaceholders(LoadText(LanguageFile(appDir, language), section, key), {detail});
    }
};

inline std::vector<RunRefusalCase> RunRefusalCases() {
    return {
        {"no language ticked", "968390000117", "Chinese", OfferedCard::Whole, "UpdateDeckDlg",
         "NoLanguageChosen", ""},
        {"the software folder links off the card", "968390000105", "English",
         OfferedCard::LinkedSoftwareFolder, "UpdateDeck", "CardUntrusted",
         "HB2: a symbolic link, not followed"},
        {"no removable drive", "968390000105", "English", OfferedCard::NoDrive, "UpdateDeck",
         "InsertTFCard", ""},
    };
}

}  // namespace updatedeck::testing
