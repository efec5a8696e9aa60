#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "DownloadRun.h"

namespace updatedeck {

// The words of a run's progress line, from the language file (section "RunProgress", and the
// language boxes' names of section "UpdateDeckDlg"). "{1}" and "{2}" stand for the numbers.
// A language file without them keeps these English words.
struct RunProgressTexts {
    std::string pass = "Pass {1} of {2}";
    std::string downloading = "downloading";
    std::string unpacking = "unpacking";
    std::string copyingToCard = "copying to the card";
    std::string staging = "gathering for the scanner";
    std::string sendingToScanner = "sending to the scanner";
    std::string bytes = "{1} of {2}";
    std::string speed = "{1}/s";
    std::string timeLeft = "{1} left";
    std::map<int, std::string> languages;  // by language id

    static RunProgressTexts Read(const std::string& languageFile);
};

// "Pass 1 of 2 · German · BENZ · downloading · 1.5 MiB of 4.0 MiB · 820.0 KiB/s · 0:03 left":
// the parts a progress report holds, for the window's progress line and the terminal alike.
std::string FormatRunProgress(const RunProgress& progress, const RunProgressTexts& texts);

// "512 B", "1.5 KiB", "20.0 MiB", "1.2 GiB".
std::string FormatByteCount(std::uint64_t bytes);
// "0:07", "12:30", "1:02:03".
std::string FormatDuration(double seconds);

// Fills in the speed and the time left of a transfer that has run for `elapsed`.
void EstimateRate(RunProgress& progress, std::chrono::steady_clock::duration elapsed);

}  // namespace updatedeck
