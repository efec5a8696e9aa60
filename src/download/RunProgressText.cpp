#include "RunProgressText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/LanguageList.h"
#include "app/Texts.h"

namespace updatedeck {
namespace {

constexpr const char* kSeparator = " \u00b7 ";

// The language boxes' captions name the languages in the window's own language.
constexpr struct {
    int lanId;
    const char* section;
    const char* key;
} kLanguageNames[] = {
    {kEnglishLanId, "UpdateDeckDlg", "English"},
    {4, "UpdateDeckDlg", "French"},
    {1, "UpdateDeckDlg", "German"},
    {3, "UpdateDeckDlg", "Russian"},
    {5, "UpdateDeckDlg", "Spanish"},
    {1003, "UpdateDeckDlg", "Italian"},
    {6, "UpdateDeckDlg", "Portugulish"},
    {1002, "RunProgress", "Chinese"},
};

const std::string& PhaseText(RunProgress::Phase phase, const RunProgressTexts& texts) {
    // Static because the function returns a reference, which must stay valid after it ends. Pass
    // has no words of its own and yields this empty text.
    static const std::string none;
    switch (phase) {
        case RunProgress::Phase::Downloading:
            return texts.downloading;
        case RunProgress::Phase::Unpacking:
            return texts.unpacking;
        case RunProgress::Phase::CopyingToCard:
            return texts.copyingToCard;
        case RunProgress::Phase::Staging:
            return texts.staging;
        case RunProgress::Phase::SendingToScanner:
            return texts.sendingToScanner;
        case RunProgress::Phase::Pass:
            break;
    }
    return none;
}

void Append(std::string& line, const std::string& part) {
    // Skipping empty parts here keeps two separators from meeting, so callers need not test for
    // them.
    if (!part.empty()) {
        line += line.empty() ? part : kSeparator + part;
    }
}

}  // namespace

RunProgressTexts RunProgressTexts::Read(const std::string& languageFile) {
    RunProgressTexts texts;
    const auto take = [&](const char* key, std::string& into) {
        std::string text = LoadText(languageFile, "RunProgress", key);
        if (!text.empty()) {
            into = std::move(text);
        }
    };
    take("Pass", texts.pass);
    take("Downloading", texts.downloading);
    take("Unpacking", texts.unpacking);
    take("CopyingToCard", texts.copyingToCard);
    take("Staging", texts.staging);
    take("SendingToScanner", texts.sendingToScanner);
    take("Bytes", texts.bytes);
    take("Speed", texts.speed);
    take("TimeLeft", texts.timeLeft);
    for (const auto& entry : kLanguageNames) {
        // Stored even when empty; FormatRunProgress then shows the language id, such as 1003,
        // instead.
        texts.languages[entry.lanId] = LoadText(languageFile, entry.section, entry.key);
    }
    return texts;
}

std::string FormatRunProgress(const RunProgress& progress, const RunProgressTexts& texts) {
    std::string line;
    // The scanner takes what every pass gathered at once, after the last pass.
    if (progress.passes > 0 && progress.phase != RunProgress::Phase::SendingToScanner) {
        Append(line, FillPlaceholders(texts.pass, {std::to_string(progress.pass),
                                                   std::to_string(progress.passes)}));
        const auto name = texts.languages.find(progress.lanId);
        Append(line, name != texts.languages.end() && !name->second.empty()
                         ? name->second
                         : std::to_string(progress.lanId));
    }
    Append(line, progress.package);
    Append(line, PhaseText(progress.phase, texts));
    if (progress.total > 0) {
        Append(line, FillPlaceholders(texts.bytes, {FormatByteCount(progress.received),
                                                    FormatByteCount(progress.total)}));
    }
    if (progress.bytesPerSecond > 0) {
        Append(line, FillPlaceholders(
                         texts.speed,
                         {FormatByteCount(static_cast<std::uint64_t>(progress.bytesPerSecond))}));
        Append(line, FillPlaceholders(texts.timeLeft, {FormatDuration(progress.secondsLeft)}));
    }
    return line;
}

std::string FormatByteCount(std::uint64_t bytes) {
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 20971520 bytes start as 20480 KiB, and one more division gives "20.0 MiB". The bound keeps
    // unit inside the table; the largest possible count comes out as "16777216.0 TiB", which fits
    // the buffer.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string FormatDuration(double seconds) {
    // Rounding comes before splitting, so 59.6 becomes "1:00" and not "0:60"; 3723 splits into 1,
    // 62 % 60 = 2 and 3, giving "1:02:03". Negative or NaN input counts as 0.
    const long long total = seconds > 0 ? std::llround(seconds) : 0;
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    char text[32];
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", minutes, total % 60);
    }
    return text;
}

void EstimateRate(RunProgress& progress, std::chrono::steady_clock::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // Returning early avoids a division by zero and leaves both estimates as the caller set them.
    if (progress.received == 0 || seconds <= 0) {
        return;
    }
    // An average since the start: 1 MiB of 4 MiB after 2 s gives 524288 bytes per second, and the
    // remaining 3145728 bytes then take 6 s.
    progress.bytesPerSecond = static_cast<double>(progress.received) / seconds;
    // The subtraction is unsigned; the minimum keeps it from wrapping when received exceeds total.
    const std::uint64_t left = progress.total - std::min(progress.received, progress.total);
    progress.secondsLeft = static_cast<double>(left) / std::max(progress.bytesPerSecond, 1.0);
}

}  // namespace updatedeck
