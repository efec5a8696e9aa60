#include <gtest/gtest.h>

#include <vector>

#include "app/LanguageChoice.h"
#include "app/LocaleLanguage.h"
#include "app/Texts.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using testing::TempDir;

// One opening of the login window: what the user picked before it (nothing when null), the
// locale it opens under, and the language every text of that start is then read in.
struct Opening {
    const char* pickedBefore;
    const char* locale;
    const char* language;
};

TEST(LanguageChoice, LocaleAtEveryOpeningUnlessALanguageWasPickedByHand) {
    const struct {
        const char* name;
        std::vector<const char*> files;  // the languages there is a file for
        const char* sysConfig;           // written as it is before the first opening, if any
        std::vector<Opening> openings;
    } cases[] = {
        {"a change of locale is followed",
         {"English", "German"},
         nullptr,
         {{nullptr, "en_US.UTF-8", "English"}, {nullptr, "de_DE.UTF-8", "German"}}},
        {"a pick by hand outlives a change of locale",
         {"English", "German", "French"},
         nullptr,
         {{"French", "de_DE.UTF-8", "French"}, {nullptr, "en_US.UTF-8", "French"}}},
        {"an empty pick gives the locale back",
         {"English", "German", "French"},
         nullptr,
         {{"French", "en_US.UTF-8", "French"}, {"", "de_DE.UTF-8", "German"}}},
        {"a name stored without the mark is the locale's, not a pick",
         {"English", "German", "French"},
         "[Language]\nAppLanguageName=French\n",
         {{nullptr, "de_DE.UTF-8", "German"}}},
        {"an unknown locale",
         {"English", "German"},
         nullptr,
         {{nullptr, "tlh_QO.UTF-8", "English"}, {nullptr, "C", "English"}}},
        {"a locale whose language has no file",
         {"English", "German"},
         nullptr,
         {{nullptr, "ru_RU.UTF-8", "English"}}},
        {"a pick whose file has gone",
         {"English", "German"},
         nullptr,
         {{"Klingon", "de_AT.UTF-8", "German"}, {nullptr, "fr_FR.UTF-8", "English"}}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* language : c.files) {
            dir.write(std::string("Langs/") + language + ".ini",
                      std::string("[Setting]\nLanguage=") + language + "\n");
        }
        if (c.sysConfig) {
            dir.write("SysConfig.ini", c.sysConfig);
        }
        for (const Opening& opening : c.openings) {
            if (opening.pickedBefore) {
                ASSERT_TRUE(WriteStoredLanguage(dir.path(), opening.pickedBefore)) << c.name;
            }
            EXPECT_EQ(DefaultLanguageFromLocale(dir.path(), opening.locale), opening.language)
                << c.name << ", " << opening.locale;
            // Every later reader of the same start agrees with the login window.
            EXPECT_EQ(ResolveLanguage(dir.path(), opening.locale), opening.language)
                << c.name << ", " << opening.locale;
        }
    }
}

// Readers of the name alone (an older release sharing the folder) find the language the login
// window opened in; a pick is kept as it was picked.
TEST(LanguageChoice, TheOpeningStoresTheLocaleLanguageButNotOverAPick) {
    TempDir dir;
    dir.write("Langs/German.ini", "[Setting]\nLanguage=German\n");
    dir.write("Langs/French.ini", "[Setting]\nLanguage=French\n");
    DefaultLanguageFromLocale(dir.path(), "de_DE.UTF-8");
    EXPECT_EQ(ReadStoredLanguage(dir.path(), ""), "German");
    EXPECT_FALSE(LanguagePickedByHand(dir.path()));

    WriteStoredLanguage(dir.path(), "French");
    DefaultLanguageFromLocale(dir.path(), "de_DE.UTF-8");
    EXPECT_EQ(ReadStoredLanguage(dir.path(), ""), "French");
    EXPECT_TRUE(LanguagePickedByHand(dir.path()));
}

}  // namespace
}  // namespace updatedeck
