// The text rules of Check, the serial kinds, the card list and the account name candidates.
#include <gtest/gtest.h>

#include <set>

#include "app/Texts.h"
#include "signin/AccountNames.h"
#include "signin/CardList.h"
#include "signin/CheckSerial.h"
#include "signin/SerialKind.h"
#include "support/RecordingMessageSink.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

using Problem = SerialText::Problem;

// Twelve characters must stand before the end of the text or an opening parenthesis; the drive
// then runs to the first closing parenthesis, or to the end when there is none. In
// "978190000001(E:)x)" that gives the drive "E:" and drops "x)". Length is counted in characters:
// the last row is 36 bytes in UTF-8 and still passes as twelve.
TEST(SerialText, CheckRules) {
    struct Case {
        const char* name;
        const char* text;
        Problem problem;
        const char* serial;
        const char* drive;
    };
    const Case cases[] = {
        {"empty", "", Problem::Empty, "", ""},
        {"eleven characters", "96839000010", Problem::BadLength, "", ""},
        {"exactly twelve", "968390000101", Problem::None, "968390000101", ""},
        {"thirteenth not a parenthesis", "9683900001011", Problem::BadLength, "", ""},
        {"open parenthesis only", "978190000001(", Problem::None, "978190000001", ""},
        {"card entry", "978190000001(/media/TF CARD)", Problem::None, "978190000001",
         "/media/TF CARD"},
        {"no closing parenthesis", "978190000001(/mnt/a", Problem::None, "978190000001", "/mnt/a"},
        {"text after the drive", "978190000001(E:)x)", Problem::None, "978190000001", "E:"},
        {"letters are not checked", "ABCDEFGHIJKL", Problem::None, "ABCDEFGHIJKL", ""},
        {"characters, not bytes", "序列号序列号序列号序列号", Problem::None,
         "序列号序列号序列号序列号", ""},
    };
    for (const Case& c : cases) {
        const SerialText text = ReadSerialText(c.text);
        EXPECT_EQ(text.problem, c.problem) << c.name;
        EXPECT_EQ(text.serial, c.serial) << c.name;
        EXPECT_EQ(text.drive, c.drive) << c.name;
    }
}

// A serial is Linked when "9683900001" is followed by two digits from 01 to 15. The endings 00 and
// 16 lie just outside that range, and "1A" shows that both places must be digits.
TEST(SerialKind, LinkedOnlyForTheScannerFamilyAndItsFifteenModels) {
    const std::pair<const char*, SerialKind> cases[] = {
        {"968390000101", SerialKind::Linked}, {"968390000110", SerialKind::Linked},
        {"968390000115", SerialKind::Linked}, {"968390000100", SerialKind::Card},
        {"968390000116", SerialKind::Card},   {"968390000118", SerialKind::Card},
        {"978190000001", SerialKind::Card},   {"96839000011A", SerialKind::Card},
    };
    for (const auto& [serial, kind] : cases) {
        EXPECT_EQ(SerialKindOf(serial), kind) << serial;
    }
}

// Thirteen entries are added and ten are kept. The surplus is dropped from the end: the three
// added first stay, and only seven of the ten from the loop fit.
TEST(CardList, KeepsTenDrivesAndTheLastMatchingPasswordWins) {
    CardList cards;
    cards.Add({"/media/empty-slot", "", ""});
    cards.Add({"/media/a", "978190000001", "first"});
    cards.Add({"/media/b", "978190000001", "second"});
    for (int i = 0; i < 10; ++i) {
        cards.Add({"/media/more" + std::to_string(i), "978190000009", "late"});
    }
    EXPECT_EQ(cards.Entries().size(), CardList::kMaxEntries);
    EXPECT_EQ(cards.PasswordFor("978190000001"), "second");
    // The empty slot was added with an empty serial, yet looking up an empty serial must not find
    // that entry.
    EXPECT_FALSE(cards.PasswordFor(""));
    EXPECT_FALSE(cards.PasswordFor("978190000002"));
    // Index 1, because the slot without a serial keeps its place at index 0.
    EXPECT_EQ(CardBoxEntry(cards.Entries()[1]), "978190000001(/media/a)");
}

class PrepareCheckTest : public ::testing::Test {
  protected:
    // The password and the drive begin with values of their own, so a test can tell a value that
    // was kept from one that was cleared.
    PrepareCheckTest() {
        dir.write("English.ini",
                  "[LoginDlg]\nSerialNoEmpty=empty\nSerlNoLenError=length\nMessageBoxTitle=T\n");
        texts = LanguageTexts(dir.file("English.ini"));
        cards.Add({"/media/a", "978190000001", "card-password"});
        session.loginPassword = "earlier";
        session.cardDrive = "/media/earlier";
    }
    std::optional<std::string> Check(const std::string& text) {
        return PrepareCheck(text, "English", session, cards, texts, messages);
    }

    testing::RecordingMessageSink messages;
    testing::TempDir dir;
    LanguageTexts texts;
    CardList cards;
    SessionState session;
};

TEST_F(PrepareCheckTest, RefusedTextShowsItsMessageAndChangesNothing) {
    EXPECT_FALSE(Check(""));
    EXPECT_FALSE(Check("12345"));
    EXPECT_EQ(messages.lines(":"), (std::vector<std::string>{"T:empty", "T:length"}));
    EXPECT_EQ(session.serialNo, "");
    EXPECT_EQ(session.languageName, "English");
}

// For a linked serial the part in parentheses survives in serialText only. The card list has an
// entry for /media/a, but neither its password nor its drive reaches the session.
TEST_F(PrepareCheckTest, LinkedSerialTakesNoCardAndKeepsTheDrive) {
    EXPECT_EQ(Check("968390000110(/media/a)"), "968390000110");
    EXPECT_EQ(session.serialNo, "968390000110");
    EXPECT_EQ(session.serialText, "968390000110(/media/a)");
    EXPECT_EQ(session.cardDrive, "/media/earlier");
    EXPECT_EQ(session.loginPassword, "earlier");
}

TEST_F(PrepareCheckTest, CardSerialTakesTheCardsPasswordAndDrive) {
    EXPECT_EQ(Check("978190000001(/media/a)"), "978190000001");
    EXPECT_EQ(session.loginPassword, "card-password");
    EXPECT_EQ(session.cardDrive, "/media/a");
    // Typed by hand and on no card: the password stays, the drive becomes empty.
    session.loginPassword = "typed-before";
    // Without a parenthesis the drive read from the text is empty, and it replaces the "/media/a"
    // of the call before. The password is replaced only when a card has one for the serial.
    EXPECT_EQ(Check("978190000002"), "978190000002");
    EXPECT_EQ(session.loginPassword, "typed-before");
    EXPECT_EQ(session.cardDrive, "");
    EXPECT_TRUE(messages.empty());
}

// One name without a suffix, 26 with one letter and 26 * 26 = 676 with two make 703.
TEST(AccountNames, SevenHundredAndThreeCandidatesInOrder) {
    const std::vector<std::string> names = AccountNameCandidates("978190000653");
    ASSERT_EQ(names.size(), 703u);
    EXPECT_EQ(names[0], "Qinu978190000653");
    EXPECT_EQ(names[1], "Qinu978190000653A");
    EXPECT_EQ(names[26], "Qinu978190000653Z");
    EXPECT_EQ(names[27], "Qinu978190000653AA");
    // Two-letter suffixes begin at index 27 with the last letter changing fastest, so AZ comes 25
    // places on and BA follows it.
    EXPECT_EQ(names[27 + 25], "Qinu978190000653AZ");
    EXPECT_EQ(names[27 + 26], "Qinu978190000653BA");
    EXPECT_EQ(names.back(), "Qinu978190000653ZZ");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 703u);
}

}  // namespace
}  // namespace updatedeck
