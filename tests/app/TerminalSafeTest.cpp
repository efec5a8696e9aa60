/*
 * Runs TerminalSafe over a table of texts and checks that control bytes come out as \x and two
 * uppercase hex digits, while printable text, backslashes and multi-byte UTF-8 letters pass
 * unchanged.
 */
#include <gtest/gtest.h>

#include "app/TerminalSafe.h"

namespace updatedeck {
namespace {

TEST(TerminalSafe, ControlsBecomeVisibleEscapes) {
    // The length 5 keeps the NUL inside the third text.
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Quentaro\nrow\t9\tforged", "Quentaro\\x0Arow\\x099\\x09forged"},
        {"name\x1b[2J\x1b]0;title\x07", "name\\x1B[2J\\x1B]0;title\\x07"},
        {std::string("a\0b\x7f\r", 5), "a\\x00b\\x7F\\x0D"},
        {"\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"},  // the one-byte CSI of UTF-8
        {"Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD", "Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD"},  // text stays text
        {"C:\\path 100%", "C:\\path 100%"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(TerminalSafe(item.text), item.shown);
    }
}

}  // namespace
}  // namespace updatedeck
