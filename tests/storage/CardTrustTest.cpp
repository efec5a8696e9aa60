// A card is outside input: links, FIFOs, devices and huge files put where the scanner keeps its
// folders and its identity file. None may lead a read or a write off the card, hang, or make the
// program read more than an identity file can hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "WriteLimit.h"
#include "app/SessionState.h"
#include "app/Texts.h"
#include "download/CardRunPreparation.h"
#include "storage/CardIdentity.h"
#include "support/HostileCards.h"
#include "support/RecordingMessageSink.h"
#include "support/SkipOrFail.h"
#include "support/TempDir.h"

namespace updatedeck {
namespace {

namespace fs = std::filesystem;
using testing::HostileCard;
using testing::HostileCards;
using testing::kOutsideIdentity;
using testing::MakeOutside;
using testing::MakeSymlink;
using testing::RecordingMessageSink;
using testing::TempDir;
using testing::WriteLimit;

// Runs identity reads, identity writes and run preparation on temporary cards and checks that a
// hostile one is refused, named in the answer and left as it was. The fixture holds `outside`, the
// place off the card that hostile entries are given to point at, and ExpectOutsideUntouched
// compares it with what the constructor put there. The other tests use plain cards: one whose
// write is cut off or whose folder is gone, and one whose identity file is exactly at the size
// limit.
class CardTrust : public ::testing::Test {
  protected:
    CardTrust() { MakeOutside(outside.path()); }
    // The place off the card is as it was: the same files with the same bytes.
    void ExpectOutsideUntouched(const char* what) const {
        EXPECT_EQ(outside.read("id_rsa"), kOutsideIdentity) << what;
        EXPECT_EQ(outside.read("folder/QUENTARO.ini"), kOutsideIdentity) << what;
        // Only regular files count, so the folder itself does not: `id_rsa` and
        // `folder/QUENTARO.ini` make 2, and a file written through a link would make 3.
        std::size_t entries = 0;
        for (const auto& entry : fs::recursive_directory_iterator(outside.path())) {
            entries += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(entries, 2u) << what;
    }

    TempDir outside;
};

TEST_F(CardTrust, HostileEntriesAreNeitherReadNorWrittenThrough) {
    testing::SkippedCases skipped;
    for (const HostileCard& hostile : HostileCards()) {
        TempDir card;
        if (!hostile.make(card.path(), outside.path())) {
            // errno is read at once, before another call can overwrite it.
            skipped.Add(hostile.what, std::strerror(errno));
            continue;
        }
        // symlink_status describes the entry itself and not a link's target. If a write put a
        // regular file in the link's place, the type compared below would change.
        const auto before = fs::symlink_status(card.file(hostile.entry));

        const CardIdentityReading reading = ReadCardIdentityChecked(card.path());
        EXPECT_EQ(reading.identity.serialNo, "") << hostile.what;
        EXPECT_EQ(reading.identity.password, "") << hostile.what;
        EXPECT_FALSE(reading.check.ok) << hostile.what;
        EXPECT_TRUE(reading.check.untrusted) << hostile.what;
        EXPECT_EQ(reading.check.entry, hostile.entry) << hostile.what;

        const CardCheck written = WriteCardIdentity(card.path(), {"968390000110", "s3cret"});
        EXPECT_FALSE(written.ok) << hostile.what;
        EXPECT_TRUE(written.untrusted) << hostile.what;
        EXPECT_EQ(written.entry, hostile.entry) << hostile.what;

        // The hostile entry is still what it was, and nothing else was left on the card.
        const auto after = fs::symlink_status(card.file(hostile.entry));
        EXPECT_EQ(after.type(), before.type()) << hostile.what;
        std::size_t entries = 0;
        // The iterator does not enter linked folders, so nothing off the card is counted. Two
        // leaves room for a folder and one entry in it; a temporary file beside that entry would
        // be the third.
        for (auto it = fs::recursive_directory_iterator(card.path()); it != decltype(it)(); ++it) {
            ++entries;
        }
        EXPECT_LE(entries, 2u) << hostile.what;
        ExpectOutsideUntouched(hostile.what);
    }
    UPDATEDECK_SKIP_IF_ANY(skipped);
}

TEST_F(CardTrust, PreparingTheRunRefusesAHostileCardWithItsMessage) {
    const TempDir app;
    const LanguageTexts texts(LanguageFile(UPDATEDECK_DATA_DIR, "English"));
    const std::string title = texts.Get("UpdateDeckDlg", "MessageBoxHint");
    // Besides the identity's place, the folder a package unpacks into.
    std::vector<HostileCard> cards = HostileCards();
    // Unpacking through this link would add files to the outside folder and raise the count in
    // ExpectOutsideUntouched. The last field is the name the message must give.
    cards.push_back({"unpack folder linked to a folder off the card",
                     [](const std::string& card, const std::string& outside) {
                         return MakeSymlink(outside + "/folder", card + "/TQ_CORE");
                     },
                     "TQ_CORE"});
    for (const HostileCard& hostile : cards) {
        TempDir card;
        if (!hostile.make(card.path(), outside.path())) {
            continue;
        }
        SessionState session;
        session.appDir = app.path();
        session.cardDrive = card.path();
        session.serialNo = "968390000110";
        session.loginPassword = "s3cret";
        RecordingMessageSink messages;
        EXPECT_FALSE(PrepareCardRun(session, texts, messages)) << hostile.what;
        // This has to be an ASSERT, because the lines below index the first message.
        ASSERT_EQ(messages.count(), 1u) << hostile.what;
        const std::string text = messages.texts()[0];
        EXPECT_EQ(messages.titles()[0], title);
        EXPECT_TRUE(text.starts_with("The card is not used: ")) << text;
        EXPECT_NE(text.find(std::string(hostile.entry) + ": "), std::string::npos) << text;
        // The session carries the login password, but the message shown to the user must not
        // repeat it.
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
        ExpectOutsideUntouched(hostile.what);
    }
}

TEST_F(CardTrust, PreparingTheRunRefusesWhenTheIdentityCannotBeWritten) {
    const TempDir app;
    const LanguageTexts texts(LanguageFile(UPDATEDECK_DATA_DIR, "English"));
    TempDir card;
    const std::string before = "[Info]\r\nPassword=old\r\nSN=111111111111\r\n";
    card.write("HB2/QUENTARO.ini", before);
    SessionState session;
    session.appDir = app.path();
    session.cardDrive = card.path();
    session.serialNo = "968390000110";
    session.loginPassword = "s3cret";
    RecordingMessageSink messages;
    {
        // The limit lasts for this block only, so the run at the end of the test can write the
        // same file.
        WriteLimit pulled(10);
        EXPECT_FALSE(PrepareCardRun(session, texts, messages));
    }
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_TRUE(messages.texts()[0].starts_with(
        "The scanner's identity file could not be written on the card (HB2/QUENTARO.ini: "))
        << messages.texts()[0];
    // The old identity must survive byte for byte; a write that emptied the file first would fail
    // here.
    EXPECT_EQ(card.read("HB2/QUENTARO.ini"), before);

    // A card gone before the run: refused as well, and nothing made in its place.
    session.cardDrive = card.file("gone");
    messages.clear();
    EXPECT_FALSE(PrepareCardRun(session, texts, messages));
    EXPECT_EQ(messages.count(), 1u);
    EXPECT_FALSE(card.exists("gone"));

    // A sound card goes ahead without a word.
    session.cardDrive = card.path();
    messages.clear();
    EXPECT_TRUE(PrepareCardRun(session, texts, messages));
    EXPECT_TRUE(messages.empty());
    // The card held 111111111111 before, so the new number shows that the run wrote the session's
    // identity.
    EXPECT_EQ(ReadCardIdentity(card.path()).serialNo, "968390000110");
}

TEST_F(CardTrust, AnIdentityFileUpToTheLimitIsReadAndOneByteMoreIsNot) {
    TempDir card;
    // The semicolon starts an INI comment, so the padding up to kCardIniMaxBytes belongs to no
    // value and the serial number stays readable.
    std::string identity = "[Info]\r\nSN=968390000110\r\n;";
    identity.resize(kCardIniMaxBytes, 'x');
    card.write("HB2/QUENTARO.ini", identity);
    EXPECT_EQ(ReadCardIdentity(card.path()).serialNo, "968390000110");
    EXPECT_TRUE(WriteCardIdentity(card.path(), {"968390000110", "pw"}).ok);

    // Only the length differs from the file accepted above. The serial number still stands in the
    // first bytes, yet the result must be empty instead of taken from the part that fits.
    card.write("HB2/QUENTARO.ini", identity + "x");
    const CardIdentityReading reading = ReadCardIdentityChecked(card.path());
    EXPECT_EQ(reading.identity.serialNo, "");
    EXPECT_TRUE(reading.check.untrusted);
}

}  // namespace
}  // namespace updatedeck
