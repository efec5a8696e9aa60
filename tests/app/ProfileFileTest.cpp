/*
 * Checks reading and writing of INI files by section and key. Most tests write a small file into a
 * temporary folder, call one profile function and compare either the value read or the complete
 * bytes left on disk. Comparing complete files shows that unrelated lines, line breaks and the
 * encoding survive a write. Refused and failed writes must leave the old content as it was. The
 * narrow encoding is a setting of the whole process, so a test that changes it puts UTF-8 back.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <iterator>

#include <optional>

#include "app/IniDocument.h"
#include "app/ProfileFile.h"
#include "app/TextCodec.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

// Literal bytes, embedded zeros included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    // N includes the terminator that the compiler adds, hence N - 1. Building the string from a
    // plain pointer would stop at the first zero byte, which in UTF-16 text comes right after the
    // first ASCII character.
    return std::string(literal, N - 1);
}

// One file content and one lookup in it. An expected value of nullopt means the key must not be
// found, which differs from a key that is present with an empty value.
struct ReadCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

// Each case isolates one parsing rule. When names repeat, the first match decides: with k=1
// followed by k=2 the result is 1, and a second [a] section does not add to or override [A].
TEST(ProfileFile, ReadsValuesWithProfileRules) {
    const ReadCase cases[] = {
        {"plain", "[A]\nk=v\n", "A", "k", "v"},
        {"section and key ignore case", "[Language]\nAppLanguageName=German\n", "LANGUAGE",
         "applanguagename", "German"},
        {"blanks around names and value", "  [ A ]  \n  k  =  some value  \n", "A", "k",
         "some value"},
        {"double quotes dropped", "[A]\nk=\" padded \"\n", "A", "k", " padded "},
        {"single quotes dropped", "[A]\nk='x'\n", "A", "k", "x"},
        {"unmatched quote kept", "[A]\nk=\"x\n", "A", "k", "\"x"},
        {"only the first = splits", "[A]\nk=a=b\n", "A", "k", "a=b"},
        {"empty value", "[A]\nk=\n", "A", "k", ""},
        {"first key wins", "[A]\nk=1\nk=2\n", "A", "k", "1"},
        {"first section wins", "[A]\nk=1\n[a]\nk=2\n", "A", "k", "1"},
        {"key of another section", "[A]\nk=1\n[B]\n", "B", "k", std::nullopt},
        {"missing section", "[A]\nk=1\n", "C", "k", std::nullopt},
        {"comment line is not a key", "[A]\n;k=1\n", "A", ";k", std::nullopt},
        {"CRLF lines", "[A]\r\nk=v\r\n", "A", "k", "v"},
        {"last line without break", "[A]\nk=v", "A", "k", "v"},
        {"UTF-8 mark", "\xEF\xBB\xBF[A]\nk=\xE4\xB8\xAD\n", "A", "k", "\xE4\xB8\xAD"},
        {"UTF-16LE mark", Bytes("\xFF\xFE[\0A\0]\0\n\0k\0=\0-N\n\0"), "A", "k", "\xE4\xB8\xAD"},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        const std::string path = dir.write("t.ini", c.content);
        // The fallback is a text that no case stores, so a missing key cannot be mistaken for an
        // empty value. The limit of 1000 is far above the values here, so no cut takes place.
        const std::string value = ReadProfileString(path, c.section, c.key, "<missing>", 1000);
        EXPECT_EQ(value, c.expected.value_or("<missing>")) << c.name;
    }
}

TEST(ProfileFile, MissingFileGivesFallbackAndValuesAreCutByCharacters) {
    TempDir dir;
    EXPECT_EQ(ReadProfileString(dir.file("none.ini"), "A", "k", "dflt", 259), "dflt");
    // Three Chinese characters are nine bytes; the cut counts characters.
    const std::string path = dir.write("t.ini", "[A]\nk=\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\n");
    // A limit of 2 keeps six of the nine bytes. Counting bytes would cut inside the first
    // character and leave invalid UTF-8.
    EXPECT_EQ(ReadProfileString(path, "A", "k", "", 2), "\xE4\xB8\xAD\xE6\x96\x87");
}

// One write and the exact bytes the file must hold afterwards.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// A new file gets CRLF breaks, while an existing file keeps its own LF. A replaced line is rebuilt
// from the caller's key, so "K = old" becomes "k=new" without the blanks. A new key goes ahead of
// the blank line that closes its section, and a last line without a break gets one before a
// section is added.
TEST(ProfileFile, WritesInPlaceAndKeepsOtherLines) {
    const WriteCase cases[] = {
        {"new file", std::nullopt, "Language", "AppLanguageName", "German",
         "[Language]\r\nAppLanguageName=German\r\n"},
        {"replace in place, case-insensitive", "; note\n[a]\nK = old\nother=1\n", "A", "k", "new",
         "; note\n[a]\nk=new\nother=1\n"},
        {"add key after the section's last line", "[A]\nx=1\n\n[B]\ny=2\n", "A", "k", "v",
         "[A]\nx=1\nk=v\n\n[B]\ny=2\n"},
        {"add section at the end", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
        {"empty value", "[A]\nk=v\n", "A", "k", "", "[A]\nk=\n"},
    };
    TempDir dir;
    for (const WriteCase& c : cases) {
        const std::string path = dir.file("w.ini");
        // The cases share one file name, so what the previous case left has to go, above all for
        // the case that expects no file. A failed removal is harmless on the first round, when
        // nothing exists yet.
        std::remove(path.c_str());
        if (c.before) {
            dir.write("w.ini", *c.before);
        }
        EXPECT_TRUE(WriteProfileString(path, c.section, c.key, c.value).ok) << c.name;
        EXPECT_EQ(dir.read("w.ini"), c.after) << c.name;
    }
}

// Names and values are written as plain lines, so a line break or a misplaced bracket, equals sign
// or semicolon would change how the file reads back. Such input is refused rather than escaped.
TEST(ProfileFile, RefusesTextThatWouldAddLines) {
    TempDir dir;
    const std::string path = dir.write("w.ini", "[Info]\nSN=1\n");
    EXPECT_FALSE(WriteProfileString(path, "Info", "SN", "2\r\n[Evil]\nx=1").ok);
    EXPECT_FALSE(WriteProfileString(path, "Info", "a\nb", "1").ok);
    EXPECT_FALSE(WriteProfileString(path, "In]fo", "SN", "1").ok);
    EXPECT_FALSE(WriteProfileString(path, "Info", "S=N", "1").ok);
    EXPECT_FALSE(WriteProfileString(path, "Info", " [Evil]", "1").ok);
    // "[a=b]" would read back as a section header, "; k=1" as a comment.
    EXPECT_FALSE(WriteProfileString(path, "Info", "[a", "b]").ok);
    EXPECT_FALSE(WriteProfileString(path, "Info", " ;k", "1").ok);
    // One refused entry refuses the whole batch.
    EXPECT_FALSE(WriteProfileStrings(path, {{"Info", "Password", "p"}, {"Info", "SN", "1\n2"}}).ok);
    // Password came first in the batch and was valid by itself, yet it is absent here, so the
    // entries are checked before anything is written.
    EXPECT_EQ(dir.read("w.ini"), "[Info]\nSN=1\n");
}

// Blanks around section and key names, including tab, form feed and vertical tab, are ignored in
// writing as they are in reading. Otherwise " Info " would create a second section that a later
// read could never reach.
TEST(ProfileFile, ReadsBackWhatItWroteUnderBlankPaddedNames) {
    const struct {
        const char* section;
        const char* key;
    } cases[] = {{" Info ", "SN"}, {"\fInfo", "\tSN "}, {"Info", "SN\v"}, {" New", " k"}};
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.write("w.ini", "[Info]\nSN=1\n");
        ASSERT_TRUE(WriteProfileString(path, c.section, c.key, "2").ok) << c.section << c.key;
        EXPECT_EQ(ReadProfileString(path, c.section, c.key, "missing", 100), "2")
            << c.section << c.key;
        // The padded forms of Info and SN must have changed the existing entry to 2. " New" names
        // another section, so there the old value 1 stays.
        EXPECT_EQ(ReadProfileString(path, "Info", "SN", "missing", 100),
                  std::string(c.section) == " New" ? "1" : "2")
            << c.section << c.key;
    }
}

// Entries are applied one after the other to the same document. Other is appended at the end,
// Password goes below SN, and the last entry replaces SN=1 in place, with the key now spelled as
// the caller gave it.
TEST(ProfileFile, WritesSeveralKeysInOrderAsOneFile) {
    TempDir dir;
    const std::string path = dir.write("w.ini", "[Info]\nSN=1\n");
    ASSERT_TRUE(WriteProfileStrings(
                    path, {{"Other", "a", "1"}, {"Info", "Password", "p"}, {"info", "sn", "2"}})
                    .ok);
    EXPECT_EQ(dir.read("w.ini"), "[Info]\nsn=2\nPassword=p\n[Other]\na=1\n");
}

TEST(ProfileFile, KeepsTheEncodingOfTheFile) {
    TempDir dir;
    const std::string utf16 = dir.write("u16.ini", Bytes("\xFF\xFE[\0A\0]\0\n\0"));
    ASSERT_TRUE(WriteProfileString(utf16, "A", "k", "\xE4\xB8\xAD").ok);
    // The added line is in UTF-16LE like the rest. The Chinese character U+4E2D is stored low byte
    // first as 2D 4E, which appears in the literal as "-N".
    EXPECT_EQ(dir.read("u16.ini"), Bytes("\xFF\xFE[\0A\0]\0\n\0k\0=\0-N\n\0"));
    EXPECT_EQ(ReadProfileString(utf16, "A", "k", "", 10), "\xE4\xB8\xAD");

    // A file that does not exist yet has no encoding to keep, so the narrow code page decides: the
    // three UTF-8 bytes become the two bytes D6 D0.
    ASSERT_TRUE(SetAnsiCodePage("CP936"));
    const std::string narrow = dir.file("gbk.ini");
    ASSERT_TRUE(WriteProfileString(narrow, "A", "k", "\xE4\xB8\xAD").ok);
    EXPECT_EQ(dir.read("gbk.ini"), "[A]\r\nk=\xD6\xD0\r\n");
    EXPECT_EQ(ReadProfileString(narrow, "A", "k", "", 10), "\xE4\xB8\xAD");
    // The code page outlives the test, and later tests in the same process expect UTF-8.
    ASSERT_TRUE(SetAnsiCodePage("UTF-8"));
}

TEST(ProfileFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.write("w.ini", "[A]\nk=old\n");
    // A file size limit makes the write fail half-way, as a full card would, also for root.
    signal(SIGXFSZ, SIG_IGN);
    // With the signal ignored, crossing the limit makes the write return an error; by default it
    // would end the process. The old limit is saved so that it can be put back.
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit tiny = saved;
    // Four bytes are fewer than any complete new version of this file needs. Only the soft limit
    // is lowered, because an unprivileged process could not raise the hard limit again.
    tiny.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const FileResult result = WriteProfileString(path, "A", "k", "new");
    // Restored before the checks, so that nothing they or the test framework write runs into the
    // limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path), std::string::npos);
    EXPECT_EQ(dir.read("w.ini"), "[A]\nk=old\n");
    // Counts the folder's entries: the old file alone gives 1, a forgotten temporary file would
    // give 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Leading digits count and the rest is ignored, so "-7x" gives -7. Text without digits gives 0,
// not the fallback, which is used only when the key is missing.
TEST(ProfileFile, ReadsIntegersLikeProfileIntegers) {
    TempDir dir;
    const std::string path = dir.write("n.ini", "[A]\na=42\nb=-7x\nc=abc\n");
    EXPECT_EQ(ReadProfileInt(path, "A", "a", 1001), 42);
    EXPECT_EQ(ReadProfileInt(path, "A", "b", 1001), -7);
    EXPECT_EQ(ReadProfileInt(path, "A", "c", 1001), 0);
    EXPECT_EQ(ReadProfileInt(path, "A", "missing", 1001), 1001);
}

}  // namespace
}  // namespace updatedeck
