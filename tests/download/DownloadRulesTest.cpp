#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/IniDocument.h"
#include "app/ProfileFile.h"
#include "app/Texts.h"
#include "app/Utf8.h"
#include "catalogue/VariantLayout.h"
#include "download/DownloadKind.h"
#include "download/DownloadLanguages.h"
#include "download/OtherVersions.h"
#include "download/RunPreparation.h"
#include "storage/CardIdentity.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

TEST(DownloadRules, KindByNameAndInterfaceLanguage) {
    struct Case {
        const char* name;
        int uiLanId;
        DownloadKind kind;
    };
    for (const Case& c : {
             Case{"Scanner Firmware Update", 1001, DownloadKind::Public},
             Case{"Firmware", 1001, DownloadKind::Diagnostic},
             Case{"Scanner OBDII", 1001, DownloadKind::Diagnostic},
             Case{"Public scanner", 1, DownloadKind::Public},
             Case{"BENZ", 1001, DownloadKind::Diagnostic},
             Case{"X多系统扫描仪", 1002, DownloadKind::Public},
             Case{"多系统扫描仪", 1002, DownloadKind::Diagnostic},
             Case{"Scanner Firmware Update", 1002, DownloadKind::Diagnostic},
         }) {
        EXPECT_EQ(ChooseDownloadKind(c.name, c.uiLanId), c.kind) << c.name << " " << c.uiLanId;
    }
}

TEST(DownloadRules, LanguagePiecesOfTheCombination) {
    EXPECT_EQ(CombinationLanguages("OBDII+English+Deutsch"),
              (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_EQ(CombinationLanguages("Français"), (std::vector<std::string>{"Français"}));
    // A piece naming no language, empty ones too, is one English pass.
    EXPECT_EQ(CombinationLanguages("OBDII+"), std::vector<std::string>{""});
    EXPECT_EQ(CombinationLanguages(""), std::vector<std::string>{""});
    EXPECT_EQ(CombinationLanguages("English+"), (std::vector<std::string>{"English", ""}));
    EXPECT_EQ(CombinationLanguages("OBDII"), std::vector<std::string>{});
    struct Case {
        const char* name;
        int id;
    };
    for (const Case& c :
         {Case{"Deutsch", 1}, Case{"Tedesco", 1}, Case{"Español", 5}, Case{"Français", 4},
          Case{"Português", 6}, Case{"Русский", 3}, Case{"意大利语", 1003}, Case{"English", 1001},
          Case{"german", 1001}, Case{"Nederlands", 1001}, Case{"", 1001}}) {
        EXPECT_EQ(LanguageNameToId(c.name), c.id) << c.name;
    }
    EXPECT_TRUE(NamesDutch("Nederlands"));
    EXPECT_TRUE(NamesDutch("荷兰语"));
    EXPECT_FALSE(NamesDutch("Deutsch"));
    EXPECT_EQ(SelectionPasses({"1001", "1"}), (std::vector<int>{1001, 1}));
}

TEST(DownloadRules, ARunNeedsALanguage) {
    struct Case {
        VariantLayoutKind layout;
        const char* combination;
        std::vector<std::string> selection;
        bool cardRun;
        bool hasLanguage;
    };
    const Case cases[] = {
        // A card run with check boxes goes by the ticked boxes alone.
        {VariantLayoutKind::CheckBoxes, "OBDII+English", {}, true, false},
        {VariantLayoutKind::CheckBoxes, "", {"4"}, true, true},
        // Every other run goes by the combination, whatever boxes are ticked.
        {VariantLayoutKind::CheckBoxes, "OBDII+English", {}, false, true},
        // A piece naming no language counts as English; "OBDII" alone names no piece at all.
        {VariantLayoutKind::Radios, "OBDII+", {"1"}, true, true},
        {VariantLayoutKind::Radios, "OBDII", {}, false, false},
        {VariantLayoutKind::Radios, "", {}, true, true},
        {VariantLayoutKind::Radios, "English+German", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.combination << " card " << c.cardRun);
        VariantState variant;
        variant.layout = c.layout;
        variant.combinationText = c.combination;
        variant.languageSelection = c.selection;
        EXPECT_EQ(RunHasLanguage(variant, c.cardRun), c.hasLanguage);
    }
}

// --languages names the boxes by their captions or by any name the combination box knows for
// their language, in the order given; each box counts once.
TEST(DownloadRules, LanguageOptionNamesTheBoxes) {
    struct Case {
        const char* names;
        std::vector<std::string> selection;
        int status;  // 0: taken; else the refusal's
    };
    const Case cases[] = {
        {"Deutsch,English", {"1", "1001"}, 0},
        {"German,Deutsch", {"1"}, 0},
        {"Portuguese", {"6"}, 0},  // the box's caption
        {"Português,Русский", {"6", "3"}, 0},
        {"Klingon", {}, 2},
        {"German,Klingon", {}, 2},
        {"", {}, 1},  // ticks nothing: no language is chosen
    };
    testing::TempDir app;
    const LanguageTexts texts(LanguageFile(UPDATEDECK_DATA_DIR, "English"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        SessionState session;
        session.appDir = app.path();
        RunRequest request;
        request.variant.layout = VariantLayoutKind::CheckBoxes;
        request.variant.languageSelection = {"1001"};
        request.languages = c.names;
        // No card is offered: a run that passes the language steps ends there.
        const RunReadiness readiness = RunPreparation(session, texts, {}).Prepare(request);
        ASSERT_FALSE(readiness.ready());
        EXPECT_EQ(readiness.refused->status, c.status == 0 ? 1 : c.status);
        if (c.status == 0) {
            EXPECT_EQ(readiness.refused->reason, "") << "refused only for the missing card";
            EXPECT_EQ(readiness.variant.languageSelection, c.selection);
        } else {
            EXPECT_NE(readiness.refused->reason, "");
        }
    }
}

// A card that names another scanner is taken over only when the front-end's step allows it; a
// card of the signed-in scanner, or one without an identity, is not asked about.
TEST(DownloadRules, ACardOfAnotherScannerIsTakenOverOnlyWhenAllowed) {
    struct Case {
        const char* what;
        const char* cardSerial;  // empty: no identity file
        bool hook;
        bool allow;
        bool asked;
        const char* serialAfter;
    };
    const Case cases[] = {
        {"refused", "978190000001", true, false, true, "978190000001"},
        {"allowed", "978190000001", true, true, true, "968390000105"},
        {"no step: taken over", "978190000001", false, false, false, "968390000105"},
        {"the signed-in scanner's card", "968390000105", true, false, false, "968390000105"},
        {"a card without identity", "", true, false, false, "968390000105"},
    };
    const LanguageTexts texts(LanguageFile(UPDATEDECK_DATA_DIR, "English"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir app;
        testing::TempDir card;
        if (*c.cardSerial) {
            ASSERT_TRUE(WriteCardIdentity(card.path(), {c.cardSerial, "old"}).ok);
        }
        SessionState session;
        session.appDir = app.path();
        session.serialNo = "968390000105";
        session.loginPassword = "pw";
        std::vector<CardOwnerClash> asked;
        RunPreparationSteps steps;
        steps.offerCard = [&] { return CardOffer{card.path()}; };
        if (c.hook) {
            steps.takeOverCard = [&](const CardOwnerClash& clash) {
                asked.push_back(clash);
                return c.allow;
            };
        }
        RunRequest request;
        request.variant.combinationText = "OBDII+English";
        const RunReadiness readiness =
            RunPreparation(session, texts, std::move(steps)).Prepare(request);
        EXPECT_EQ(readiness.ready(), c.allow || !c.asked);
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asked[0].cardSerial, c.cardSerial);
            EXPECT_EQ(asked[0].signedInSerial, "968390000105");
        }
        EXPECT_EQ(ReadCardIdentity(card.path()).serialNo, c.serialAfter);
    }
}

// The passes a run makes for one item of the combination box.
std::vector<int> ItemPasses(const std::string& item) {
    std::vector<int> ids;
    for (const std::string& piece : CombinationLanguages(item)) {
        ids.push_back(LanguageNameToId(piece));
    }
    return ids;
}

// The combination boxes of one language file, as the window fills them, by key.
std::map<std::string, CombinationBox> FileBoxes(const char* language) {
    IniDocument file;
    EXPECT_TRUE(LoadProfile(LanguageFile(UPDATEDECK_DATA_DIR, language), file)) << language;
    std::map<std::string, CombinationBox> boxes;
    for (int number = 1; number <= 18; ++number) {
        char code[3];
        std::snprintf(code, sizeof code, "%02d", number);
        for (const bool obdMode : {true, false}) {
            const std::string key = CombinationKey(code, obdMode);
            const std::string value =
                Utf8Truncate(file.Get("UpdateDeckDlg", key).value_or(""), 260);
            boxes[key] = MakeCombinationBox(code, obdMode, value);
        }
    }
    return boxes;
}

// Each language file names the combinations in its own words; whatever the words, the box must
// offer the passes the English file offers and preselect the same one. An unknown name would
// quietly become an English pass, so every English piece must be the file's own word for
// English, its English box label.
// Each row installed in another version is told once, however many passes swapped it alike; a
// run without one adds nothing to its box.
TEST(DownloadRules, OtherVersionsAreToldOnceARow) {
    const std::string text = "{1} {2}>{3}";
    const VersionSwap benzFrench{"BENZ", "V11.30", "V11.20", 4};
    const VersionSwap benzGerman{"BENZ", "V11.30", "V11.20", 1};
    const VersionSwap ford{"FORD", "V09.10", "V09.05", 4};
    struct Case {
        const char* what;
        std::vector<VersionSwap> swaps;
        std::string note;
        std::string boxText;  // "Done" with the note
    };
    const Case cases[] = {
        {"none", {}, "", "Done"},
        {"one", {benzFrench}, "BENZ V11.30>V11.20", "Done\n\nBENZ V11.30>V11.20"},
        {"the same swap in two passes",
         {benzFrench, benzGerman},
         "BENZ V11.30>V11.20",
         "Done\n\nBENZ V11.30>V11.20"},
        {"two rows",
         {benzFrench, ford},
         "BENZ V11.30>V11.20\nFORD V09.10>V09.05",
         "Done\n\nBENZ V11.30>V11.20\nFORD V09.10>V09.05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string note = OtherVersionsNote(c.swaps, text);
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(WithNote("Done", note), c.boxText);
    }
}

TEST(DownloadRules, EveryLanguageFileOffersTheSameLanguagePasses) {
    const auto englishBoxes = FileBoxes("English");
    for (const char* language : {"English", "German", "Chinese", "French", "Italian", "Portuguese",
                                 "Russian", "Spanish"}) {
        const std::string english = ReadProfileString(LanguageFile(UPDATEDECK_DATA_DIR, language),
                                                      "UpdateDeckDlg", "English", "", 260);
        ASSERT_FALSE(english.empty()) << language;
        for (const auto& [key, box] : FileBoxes(language)) {
            SCOPED_TRACE(::testing::Message() << language << " " << key);
            const CombinationBox& englishBox = englishBoxes.at(key);
            ASSERT_FALSE(box.items.empty());
            std::vector<std::vector<int>> passes;
            std::vector<std::vector<int>> englishPasses;
            for (const std::string& item : box.items) {
                passes.push_back(ItemPasses(item));
                for (const std::string& piece : CombinationLanguages(item)) {
                    if (LanguageNameToId(piece) == 1001) {
                        EXPECT_EQ(piece, english) << item;
                    }
                }
            }
            for (const std::string& item : englishBox.items) {
                englishPasses.push_back(ItemPasses(item));
            }
            std::sort(passes.begin(), passes.end());
            std::sort(englishPasses.begin(), englishPasses.end());
            EXPECT_EQ(passes, englishPasses);
            EXPECT_EQ(ItemPasses(box.items.at(box.selected)),
                      ItemPasses(englishBox.items.at(englishBox.selected)));
        }
    }
}

}  // namespace
}  // namespace updatedeck
