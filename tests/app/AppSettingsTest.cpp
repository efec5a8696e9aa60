// The network limits of Settings.ini: a positive whole number is taken, anything else keeps the
// default.
#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

TEST(AppSettings, NetworkLimitsTakePositiveWholeNumbersOnly) {
    // These defaults are also the expected result of each rejected value below, so their numbers
    // are pinned first.
    const AppSettings::Network defaults;
    EXPECT_EQ(defaults.maxTextReplyBytes, 4LL * 1024 * 1024);
    EXPECT_EQ(defaults.maxSoapMessageBytes, 16LL * 1024 * 1024);
    EXPECT_EQ(defaults.lowSpeedBytesPerSecond, 1024);
    EXPECT_EQ(defaults.lowSpeedSeconds, 60);
    EXPECT_EQ(defaults.textRequestSeconds, 120);
    struct Case {
        const char* value;
        long long expected;
    };
    // "12x" has to be refused as a whole, not read as 12. The last value is past the 64-bit range
    // (about 9.2e18) and has to give the default, not the largest number.
    const std::vector<Case> cases = {
        {"8388608", 8388608},
        {"0", defaults.maxTextReplyBytes},
        {"-5", defaults.maxTextReplyBytes},
        {"12x", defaults.maxTextReplyBytes},
        {"", defaults.maxTextReplyBytes},
        {"99999999999999999999", defaults.maxTextReplyBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        testing::TempDir dir;
        // One text goes to both keys, so each case checks a size limit and a time limit together.
        dir.write("Settings.ini", std::string("[Network]\nMaxTextReplyBytes=") + c.value +
                                      "\nLowSpeedSeconds=" + c.value + "\n");
        const AppSettings settings = LoadAppSettings(dir.path());
        EXPECT_EQ(settings.network.maxTextReplyBytes, c.expected);
        // An expected size equal to the default marks the value as refused: "0" expects 4194304
        // bytes and so 60 seconds, while "8388608" is taken for both. A case with the valid value
        // 4194304 would be misjudged here.
        const long seconds =
            c.expected == defaults.maxTextReplyBytes ? defaults.lowSpeedSeconds : 8388608;
        EXPECT_EQ(settings.network.lowSpeedSeconds, seconds);
    }
}

// The store's bound may be 0, which keeps no package; what is no whole number keeps 2 GiB.
TEST(AppSettings, StoreBoundTakesAnyWholeNumber) {
    // The ULL factor keeps the product out of int, which 2147483648 would overflow where int has
    // 32 bits.
    const unsigned long long defaultBound = 2ULL * 1024 * 1024 * 1024;
    EXPECT_EQ(AppSettings::Store().maxBytes, defaultBound);
    struct Case {
        const char* value;
        unsigned long long expected;
    };
    // "-1" must not wrap round to a huge unsigned bound, and "1G" must not be read as 1 with the
    // suffix dropped.
    const std::vector<Case> cases = {{"0", 0},
                                     {"1048576", 1048576},
                                     {"-1", defaultBound},
                                     {"1G", defaultBound},
                                     {"", defaultBound}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        testing::TempDir dir;
        dir.write("Settings.ini", std::string("[Store]\nMaxBytes=") + c.value + "\n");
        EXPECT_EQ(LoadAppSettings(dir.path()).store.maxBytes, c.expected);
    }
}

}  // namespace
}  // namespace updatedeck
