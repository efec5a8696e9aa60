// The progress line of a run, as the window and the terminal show it.
#include <gtest/gtest.h>

#include "app/Texts.h"
#include "download/RunProgressText.h"

namespace updatedeck {
namespace {

using Phase = RunProgress::Phase;

// Compares whole progress lines with fixed strings, first with the built-in texts plus one
// language name, then with the texts of the Chinese language file. Each case fills a RunProgress
// by position and hands it to FormatRunProgress, which takes the rate and the time left as given.
// The last test covers EstimateRate, which fills in those two values from the byte counts and the
// elapsed time.
TEST(RunProgressText, EveryPhaseAndItsNumbers) {
    const RunProgressTexts english;
    RunProgressTexts texts = english;
    // Only language 1 gets a name, so the case with language 7 has to show the bare number.
    texts.languages = {{1, "German"}};
    const struct {
        RunProgress progress;
        const char* line;
    } cases[] = {
        {{Phase::Pass, 1, 2, 1, "", 0, 0, 0, 0}, "Pass 1 of 2 \u00b7 German"},
        {{Phase::Downloading, 2, 2, 1, "BENZ", 1536 * 1024, 4 * 1024 * 1024, 820.0 * 1024, 3.4},
         "Pass 2 of 2 \u00b7 German \u00b7 BENZ \u00b7 downloading \u00b7 1.5 MiB of 4.0 MiB "
         "\u00b7 820.0 KiB/s \u00b7 0:03 left"},
        {{Phase::Unpacking, 1, 1, 7, "FORD", 0, 0, 0, 0},
         "Pass 1 of 1 \u00b7 7 \u00b7 FORD \u00b7 unpacking"},
        {{Phase::CopyingToCard, 1, 1, 1, "FORD", 0, 0, 0, 0},
         "Pass 1 of 1 \u00b7 German \u00b7 FORD \u00b7 copying to the card"},
        {{Phase::SendingToScanner, 3, 2, 1, "", 512, 3ull << 30, 1000, 3725},
         "sending to the scanner \u00b7 512 B of 3.0 GiB \u00b7 1000 B/s \u00b7 1:02:05 left"},
    };
    // Sizes step up at 1024: 1536 * 1024 bytes read 1.5 MiB, while 1000 stays in bytes. Times drop
    // the fraction, and 3725 seconds are 3600 + 120 + 5, so 1:02:05.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRunProgress(c.progress, texts), c.line);
    }
}

TEST(RunProgressText, ComesInTheWindowsLanguage) {
    const std::string file = LanguageFile(UPDATEDECK_DATA_DIR, "Chinese");
    const RunProgressTexts texts = RunProgressTexts::Read(file);
    const RunProgress progress{Phase::Downloading, 1, 2, 1002, "BENZ", 1024, 2048, 512, 2};
    EXPECT_EQ(FormatRunProgress(progress, texts),
              "第 1/2 轮 \u00b7 中文 \u00b7 BENZ \u00b7 正在下载 \u00b7 1.0 KiB / 2.0 KiB \u00b7 "
              "512 B/秒 \u00b7 剩余 0:02");
}

TEST(RunProgressText, RateFromTheElapsedTime) {
    RunProgress progress{Phase::Downloading, 1, 1, 1001, "BENZ", 1000, 5000, 0, 0};
    // 1000 bytes in 2 seconds make 500 a second, and the 4000 still to come take 8 seconds at that
    // rate.
    EstimateRate(progress, std::chrono::seconds(2));
    EXPECT_DOUBLE_EQ(progress.bytesPerSecond, 500);
    EXPECT_DOUBLE_EQ(progress.secondsLeft, 8);
    RunProgress none{Phase::Downloading, 1, 1, 1001, "BENZ", 0, 5000, 0, 0};
    EstimateRate(none, std::chrono::seconds(2));
    EXPECT_EQ(none.bytesPerSecond, 0) << "nothing received yet: no guess";
}

}  // namespace
}  // namespace updatedeck
