/*
 * Checks conversion between UTF-8, UTF-16LE and a narrow encoding chosen at run time. The wide
 * side of these functions is UTF-8 held in std::string, so expected texts are written out as
 * bytes. The narrow encoding is shared by the whole process, and tests that switch it do so
 * through a scope object that restores UTF-8.
 */
#include <gtest/gtest.h>

#include "app/TextCodec.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

// Sets a narrow encoding for one test and restores UTF-8 after it.
class CodePageScope {
  public:
    explicit CodePageScope(const char* name) { ok_ = SetAnsiCodePage(name); }
    // Runs also when a failed ASSERT leaves the test early, so the next test still starts with
    // UTF-8.
    ~CodePageScope() { SetAnsiCodePage("UTF-8"); }
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

const std::string kChinese = "\xE8\xAF\x8A\xE6\x96\xAD\xE8\xBD\xAF\xE4\xBB\xB6";  // 诊断软件
// The same four characters take two bytes each here and three each in UTF-8, so 8 bytes stand
// against 12. A result sized by the input's length would be cut or padded.
const std::string kChineseGbk = "\xD5\xEF\xB6\xCF\xC8\xED\xBC\xFE";

TEST(TextCodec, TwoByteCodePageRoundTripKeepsTheWholeText) {
    CodePageScope scope("CP936");
    ASSERT_TRUE(scope.ok());
    const std::string ansi = WideToAnsi(kChinese);
    EXPECT_EQ(ansi, kChineseGbk);
    EXPECT_EQ(AnsiToWide(ansi), kChinese);
    EXPECT_EQ(Utf8ToAnsi(kChinese.data(), kChinese.size()), kChineseGbk);
    const std::string mixed = "SN 968390000001 " + kChinese;
    EXPECT_EQ(AnsiToWide(WideToAnsi(mixed)), mixed);
}

TEST(TextCodec, UnrepresentableCharactersBecomeTheDefaultCharacter) {
    CodePageScope scope("CP1252");
    ASSERT_TRUE(scope.ok());
    // "Grüße 诊" : ü and ß exist in 1252, the Chinese character does not.
    EXPECT_EQ(WideToAnsi("Gr\xC3\xBC\xC3\x9F"
                         "e \xE8\xAF\x8A!"),
              "Gr\xFC\xDF"
              "e ?!");
    EXPECT_EQ(AnsiToWide("\xFC"), "\xC3\xBC");
}

// The byte FF starts no valid character in this code page. It becomes U+FFFD alone, and the "b"
// after it must not be swallowed as a second byte.
TEST(TextCodec, InvalidNarrowBytesBecomeReplacementCharacters) {
    CodePageScope scope("CP936");
    ASSERT_TRUE(scope.ok());
    EXPECT_EQ(AnsiToWide("a\xFF"
                         "b"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(TextCodec, Utf8IsTheDefaultAndUnknownCodePagesAreRefused) {
    EXPECT_EQ(AnsiCodePage(), "UTF-8");
    EXPECT_EQ(WideToAnsi(kChinese), kChinese);
    EXPECT_EQ(WideToUtf8("a\xFF"), "a\xEF\xBF\xBD");
    // A refused name must leave the current encoding in force, which the next check confirms.
    EXPECT_FALSE(SetAnsiCodePage("NO-SUCH-CODEPAGE"));
    EXPECT_EQ(AnsiCodePage(), "UTF-8");
}

TEST(Utf8, CountsAndCutsWholeCharacters) {
    EXPECT_EQ(Utf8CountChars(kChinese), 4u);
    EXPECT_EQ(Utf8Truncate(kChinese, 2), "\xE8\xAF\x8A\xE6\x96\xAD");
    EXPECT_EQ(Utf8Truncate("abc", 10), "abc");
    const std::string astral = "\xF0\x9F\x98\x80";  // outside the 16-bit plane
    EXPECT_EQ(Utf16LeToUtf8(Utf8ToUtf16Le(astral + kChinese)), astral + kChinese);
    // A character beyond 16 bits needs a surrogate pair: two units of two bytes.
    EXPECT_EQ(Utf8ToUtf16Le(astral).size(), 4u);
}

}  // namespace
}  // namespace updatedeck
