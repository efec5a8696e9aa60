/*
 * Checks how the program finds its language and its texts: reading and cutting texts from language
 * files, storing the chosen language, filling placeholders, mapping a locale to a language and
 * listing the languages on offer. Tests that need files write them into a temporary program folder
 * of their own, with language files under "Langs", so they share no state and can run in any
 * order. The mapping, placeholder and selection tests are plain tables of inputs and results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/LanguageList.h"
#include "app/LocaleLanguage.h"
#include "app/Texts.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

// The least a language file needs to be listed: the list shows this name, not the file's.
std::string LanguageFileText(const std::string& displayName) {
    return "[Setting]\nLanguage=" + displayName + "\n";
}

TEST(Texts, LoadTextCutsAt259CharactersAndIsEmptyWhenMissing) {
    TempDir dir;
    // 300 characters are 41 over the limit; the single read and the preloaded LanguageTexts must
    // cut at the same place.
    const std::string longText(300, 'x');
    const std::string file = dir.write("Langs/English.ini", "[LoginDlg]\nTitle=" + longText + "\n");
    EXPECT_EQ(LoadText(file, "LoginDlg", "Title"), std::string(259, 'x'));
    EXPECT_EQ(LanguageTexts(file).Get("LoginDlg", "Title"), std::string(259, 'x'));
    // A missing key and a missing file give the same empty text, so a caller cannot tell them
    // apart.
    EXPECT_EQ(LoadText(file, "LoginDlg", "Check"), "");
    EXPECT_EQ(LoadText(dir.file("Langs/None.ini"), "LoginDlg", "Title"), "");
    EXPECT_EQ(LanguageFile(dir.path(), "German"), dir.path() + "/Langs/German.ini");
    // An empty name names no file, so every text read through it is empty.
    EXPECT_EQ(LoadText(LanguageFile(dir.path(), ""), "LoginDlg", "Title"), "");
}

TEST(Texts, StoredLanguageIsWrittenAndReadBack) {
    TempDir dir;
    // Nothing is stored yet, so the fallback passed in comes back. The later reads pass an empty
    // fallback, so their answer can come from the file alone.
    EXPECT_EQ(ReadStoredLanguage(dir.path(), "English"), "English");
    EXPECT_TRUE(WriteStoredLanguage(dir.path(), "Spanish"));
    EXPECT_EQ(ReadStoredLanguage(dir.path(), ""), "Spanish");
    // Compared byte for byte: the line ends are CRLF, and without an origin argument the choice
    // counts as picked by hand.
    EXPECT_EQ(dir.read("SysConfig.ini"),
              "[Language]\r\nAppLanguageName=Spanish\r\nPickedByHand=1\r\n");
    EXPECT_TRUE(LanguagePickedByHand(dir.path()));
    // A language taken from the locale replaces the name and also takes back the mark of a choice
    // by hand.
    EXPECT_TRUE(WriteStoredLanguage(dir.path(), "German", LanguageOrigin::Locale));
    EXPECT_FALSE(LanguagePickedByHand(dir.path()));
    EXPECT_EQ(ReadStoredLanguage(dir.path(), ""), "German");
}

// An argument whose number does not occur in the text goes to the end after ": ", several joined
// by ", "; an empty one adds nothing. With "The files {1} differ." and A, B, {1} becomes A and B
// is appended. A number without an argument stays as written, and a filled-in "{2}" is not filled
// again.
TEST(Texts, PlaceholdersAreFilledAndAnArgumentWithoutItsPlaceIsStillNamed) {
    const struct {
        const char* text;
        std::vector<std::string> args;
        const char* shown;
    } cases[] = {
        {"Unknown option {1}.", {"--x"}, "Unknown option --x."},
        {"{2} before {1}", {"a", "b"}, "b before a"},
        {"{1} and again {1}", {"x"}, "x and again x"},
        {"An older text.", {"detail"}, "An older text.: detail"},
        {"The files {1} differ.", {"A", "B"}, "The files A differ.: B"},
        {"No files.", {"A", "B"}, "No files.: A, B"},
        {"", {"detail"}, "detail"},
        {"", {}, ""},
        {"Nothing to name.", {""}, "Nothing to name."},
        {"Left {1}: {3}", {"x"}, "Left x: {3}"},
        {"Literal {x} and {}", {"a"}, "Literal {x} and {}: a"},
        {"Named {1}.", {"{2}"}, "Named {2}."},
    };
    for (const auto& c : cases) {
        std::string shown;
        // The table has at most two arguments per row, so the default branch means two; a row with
        // three would lose its last one here.
        switch (c.args.size()) {
            case 0:
                shown = FillPlaceholders(c.text, {});
                break;
            case 1:
                shown = FillPlaceholders(c.text, {c.args[0]});
                break;
            default:
                shown = FillPlaceholders(c.text, {c.args[0], c.args[1]});
        }
        EXPECT_EQ(shown, c.shown) << c.text;
    }
}

// The name is first turned into an id, then the id into a language. Encoding and modifier do not
// count, and "es-MX" reads like "es_MX". The whole id decides, not the language part of the name:
// es_ES gives 0x0C0A and Spanish, es_CU gives 0x5C0A and English.
TEST(LocaleLanguage, MapsLocaleNamesToTheStoredLanguage) {
    const struct {
        const char* locale;
        unsigned id;
        const char* language;
    } cases[] = {
        {"es_BO.UTF-8", 0x400A, "Spanish"},     {"es_ES", 0x0C0A, "Spanish"},
        {"es-MX", 0x080A, "Spanish"},           {"es_US.UTF-8", 0x540A, "Spanish"},
        {"es_CU.UTF-8", 0x5C0A, "English"},     {"es", 0x0C0A, "Spanish"},
        {"de_DE.UTF-8@euro", 0x0407, "German"}, {"de_LU", 0x1007, "German"},
        {"de_LI.UTF-8", 0x1407, "English"},     {"de_BE", kLocaleCustomUnspecified, "English"},
        {"fr_CA.UTF-8", 0x0C0C, "French"},      {"fr_MC", 0x180C, "French"},
        {"fr_SN", 0x280C, "English"},           {"ru_RU.UTF-8", 0x0419, "Russian"},
        {"ru_MD", 0x0819, "Russian"},           {"ru_UA", kLocaleCustomUnspecified, "English"},
        {"zh_CN.UTF-8", 0x0804, "Chinese"},     {"C", 0x0409, "English"},
        {"POSIX", 0x0409, "English"},           {"", 0x0409, "English"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocaleIdFromName(c.locale), c.id) << c.locale;
        EXPECT_EQ(LanguageForLocaleId(LocaleIdFromName(c.locale)), c.language) << c.locale;
    }
    // Given directly as an id, since no locale name in the table leads to it.
    EXPECT_EQ(LanguageForLocaleId(0xE40A), "Spanish");
    EXPECT_EQ(LanguageForLocaleId(LocaleIdFromName("it_CH")), "Italian");
    EXPECT_EQ(LanguageForLocaleId(LocaleIdFromName("pt_BR.UTF-8")), "Portuguese");
}

TEST(LanguageList, ListsDisplayNamesInFolderOrderAndSkipsTheRest) {
    TempDir dir;
    dir.write("Langs/portuguese.ini", LanguageFileText("Portuguese"));
    dir.write("Langs/Port.ini", LanguageFileText("Port"));
    dir.write("Langs/English.INI", LanguageFileText("English"));
    dir.write("Langs/NoName.ini", "[LoginDlg]\nTitle=x\n");
    dir.write("Langs/Readme.txt", LanguageFileText("Readme"));
    dir.write("Langs/Folder.ini/inner.ini", LanguageFileText("Inner"));
    // A display name of 120 characters is cut to 99 in the list.
    dir.write("Langs/Long.ini", LanguageFileText(std::string(120, 'L')));
    const std::vector<std::string> entries = BuildLanguageList(dir.path());
    // NoName.ini has no display name, Readme.txt has another extension and Folder.ini is a folder,
    // so all three drop out. English.INI stays, as the extension's case does not matter. The order
    // goes by name, although portuguese.ini was written first.
    const std::vector<std::string> expected = {"English", std::string(99, 'L'), "Port",
                                               "Portuguese"};
    EXPECT_EQ(entries, expected);
}

// Both comparisons ignore case, and an exact match anywhere beats an earlier prefix match: "Port"
// picks entry 2 although "Portuguese" at 1 begins with it. Without the exact entry, 1 is taken. An
// empty stored name selects nothing, though every entry begins with it.
TEST(LanguageList, SelectsTheExactEntryElseTheFirstThatBeginsWithTheStoredName) {
    struct Case {
        std::vector<std::string> entries;
        const char* stored;
        std::optional<std::size_t> selected;
    };
    const std::vector<std::string> listed = {"English", "Portuguese", "Port"};
    const Case cases[] = {
        {listed, "Port", 2u},          {listed, "port", 2u},
        {listed, "Portu", 1u},         {{"English", "Portuguese"}, "Port", 1u},
        {listed, "english", 0u},       {listed, "Russian", std::nullopt},
        {{}, "English", std::nullopt}, {listed, "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindLanguageEntry(c.entries, c.stored), c.selected) << c.stored;
    }
}

TEST(LanguageList, LanguageIdsComeFromLanguageIniWithEnglishAsDefault) {
    TempDir dir;
    dir.write("Language.ini", "[German]\nId=1\n[Chinese]\nId=1002\n");
    EXPECT_EQ(LanguageIdFor(dir.path(), "German"), 1);
    // Section names match without regard to case. An unknown language or a missing Language.ini
    // gives 1001.
    EXPECT_EQ(LanguageIdFor(dir.path(), "chinese"), 1002);
    EXPECT_EQ(LanguageIdFor(dir.path(), "Klingon"), 1001);
    TempDir empty;
    EXPECT_EQ(LanguageIdFor(empty.path(), "German"), 1001);
}

}  // namespace
}  // namespace updatedeck
