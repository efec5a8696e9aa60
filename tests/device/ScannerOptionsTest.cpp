// The virtual scanner's command line.
#include <gtest/gtest.h>

#include <vector>

#include "ScannerOptions.h"

namespace updatedeck {
namespace {

using scanner::ParseScannerOptions;
using scanner::ScannerOptions;

// Puts a program name in front, because the parser expects main's layout with the first option at
// index 1.
ScannerOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "virtual-scanner");
    return ParseScannerOptions(static_cast<int>(args.size()), args.data());
}

TEST(ScannerOptions, ReadsBehaviourAndMisbehaviour) {
    const ScannerOptions options =
        Parse({"--sys-root", "/s", "--dev-root", "/d", "--store", "/st", "--identity", "I,S,P",
               "--pace", "--busy", "2", "--wrong-status", "2403:3", "--disconnect-after", "5",
               "--list-marker", "0", "--garbage"});
    ASSERT_EQ(options.error, "");
    const auto& c = options.config;
    EXPECT_EQ(c.identity, (std::vector<std::string>{"I", "S", "P"}));
    EXPECT_TRUE(c.paced);
    EXPECT_TRUE(c.garbage);
    EXPECT_EQ(c.busyAnswers, 2);
    // "2403:3" splits at the colon: the part before it is read as hexadecimal, giving 0x2403, and
    // the part after it is how many times.
    EXPECT_EQ(c.wrongStatusFor, 0x2403);
    EXPECT_EQ(c.wrongStatusTimes, 3);
    EXPECT_EQ(c.disconnectAfterChunks, 5);
    EXPECT_EQ(c.listMarker, 0);
    // No option above sets this, so it checks the default.
    EXPECT_EQ(c.replugAfterMs, 1000);
}

// The second and third cases give all required options, so the error can come just from the bad
// number or the unknown option.
TEST(ScannerOptions, RefusesWhatItCannotUse) {
    EXPECT_NE(Parse({"--sys-root", "/s"}).error, "") << "roots and store are required";
    EXPECT_NE(
        Parse({"--sys-root", "/s", "--dev-root", "/d", "--store", "/st", "--busy", "x"}).error, "");
    EXPECT_NE(
        Parse({"--sys-root", "/s", "--dev-root", "/d", "--store", "/st", "--bogus", "1"}).error,
        "");
    // Help is recognised even though the required options are absent.
    EXPECT_TRUE(Parse({"--help"}).help);
}

}  // namespace
}  // namespace updatedeck
