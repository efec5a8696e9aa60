#pragma once

// A run whose French pass has no download of the BENZ version the list offers, so it installs
// the one French has: the window and the command line must tell it in the same words.
#include <string>

#include "app/Texts.h"

namespace updatedeck::testing {

struct OtherVersionCase {
    const char* serial = "968390000117";  // its variant ticks language boxes
    const char* language = "German";      // stored: the note is told in it
    const char* pass = "French";
    const char* name = "BENZ";
    const char* chosen = "V11.30";
    const char* installed = "V11.20";

    std::string Expected(const std::string& appDir) const {
        return FillPlaceholders(
            LoadText(LanguageFile(appDir, language), "UpdateDeckDlg", "OtherVersionInstalled"),
            {name, chosen, installed});
    }
};

}  // namespace updatedeck::testing
