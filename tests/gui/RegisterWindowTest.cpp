// The account creation window: its messages and the focus after each, Submit, Return, Quit,
// Escape and the close box, Enter on each button and the Space bar.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AccessibleTree.h"
#include "FakeTransport.h"
#include "GuiFixture.h"
#include "app/Texts.h"
#include "gui/CRegisterDlg.h"
#include "net/AccountApi.h"
#include "session/UpdateSession.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

using testing::AccessibleTree;
using testing::FakeTransport;
using testing::GuiFixture;
using testing::NamedControl;
using testing::RecordingMessageSink;

class RegisterWindow : public GuiFixture {
  protected:
    // Gives the session its folder as part of member initialization, so appDir is already set when
    // accounts and window receive the session.
    static SessionState SessionIn(const std::string& appDir) {
        SessionState session;
        session.appDir = appDir;
        return session;
    }
    RegisterWindow() {
        // These values are there to be changed or kept: tests compare cardDrive and loginPassword
        // afterwards to tell the ways of leaving the window apart.
        session.serialNo = "978190000653";
        session.cardDrive = "/media/card";
        session.loginPassword = "kept";
        // The address only has to be present under reg_user. Requests go to FakeTransport, so
        // nothing is contacted.
        urls.Load(dir.write("UrlXiaFa.ini", "[url]\nreg_user=https://127.0.0.1:9/register\n"));
        // Stands in for ending the program: it counts the request and closes the window with
        // Rejected, so the test process lives on and a test can show the window again.
        window.quitProgram = [this] {
            ++quits;
            window.done(QDialog::Rejected);
        };
        window.show();
        window.activateWindow();
        // Focus checks and key presses need an active window. This is EXPECT and not ASSERT
        // because the ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void Fill(const char* email, const char* confirm, const char* password) {
        window.emailField()->setText(email);
        window.confirmField()->setText(confirm);
        window.passwordField()->setText(password);
    }
    // Builds the "caption: text" line that the recording sink is expected to hold, from the same
    // English file the window uses. The caption can come from another section, as for
    // SerialNoNull, which is shown under the LoginDlg caption.
    std::string Message(const char* key, const char* captionSection = "RegisterDlg",
                        const char* captionKey = "MessageBoxTitle") const {
        const std::string file = LanguageFile(dir.path(), "English");
        return LoadText(file, captionSection, captionKey) + ": " +
               LoadText(file, "RegisterDlg", key);
    }

    SessionState session = SessionIn(dir.path());
    UrlTable urls;
    // The service takes the second name tried.
    FakeTransport transport{[this](const FormRequest&) {
        return testing::OkReply(++creations == 1
                                    ? R"({"code":1024})"
                                    : R"({"code":0,"data":{"uname":"Qinu978190000653A",)"
                                      R"("user_id":"7","token":"t"}})");
    }};
    RecordingMessageSink messages;
    AccountApi accounts{transport, urls, session, messages};
    CRegisterDlg window{session, "English", accounts, messages};
    int creations = 0;
    int quits = 0;
};

TEST_F(RegisterWindow, EachMissingOrMismatchedFieldHasItsMessageAndFocus) {
    struct Case {
        const char* email;
        const char* confirm;
        const char* password;
        std::string message;
        QWidget* focus;
    };
    // Each row breaks one rule and leaves the other fields valid, so just one message can be
    // right. The third row differs only in the case of one letter, which pins the comparison as
    // case-sensitive.
    const Case cases[] = {
        {"", "a@b.c", "pw", Message("RegExistEmptyInfo"), window.emailField()},
        {"a@b.c", "", "pw", Message("ConfirmMailNull"), window.submitButton()},  // stays
        {"a@b.c", "A@b.c", "pw", Message("ConfirmMail"), window.confirmField()},
        {"a@b.c", "a@b.c", "", Message("SerialNoNull", "LoginDlg", "Message"),
         window.passwordField()},
    };
    for (const Case& c : cases) {
        // The window and sink are reused for all rows. Without clearing, the second row would find
        // two lines; and since the first row leaves the focus on the e-mail field, the click
        // itself has to move it to Submit.
        messages.clear();
        Fill(c.email, c.confirm, c.password);
        QTest::mouseClick(window.submitButton(), Qt::LeftButton);
        EXPECT_EQ(messages.lines(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_EQ(window.focusWidget(), c.focus) << c.message;
        EXPECT_TRUE(window.isVisible());
    }
    // A rejected form must be stopped before any request is sent.
    EXPECT_EQ(creations, 0);
}

TEST_F(RegisterWindow, SubmitCreatesTheAccountUnderTheFirstFreeName) {
    Fill("new@example.invalid", "new@example.invalid", "pw");
    window.submitButton()->setFocus();
    QTest::keyClick(window.submitButton(), Qt::Key_Space);
    EXPECT_EQ(creations, 2);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(session.userName, "Qinu978190000653A");
    EXPECT_EQ(session.loginPassword, "pw");
    EXPECT_TRUE(messages.empty());
}

TEST_F(RegisterWindow, ReturnEmptiesCardAndPasswordAndGoesBack) {
    for (const Qt::Key key : {Qt::Key_Enter, Qt::Key_Space}) {
        session.cardDrive = "/media/card";
        session.loginPassword = "kept";
        window.show();
        window.returnButton()->setFocus();
        QTest::keyClick(window.returnButton(), key);
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(session.cardDrive.empty());
        EXPECT_TRUE(session.loginPassword.empty());
    }
    EXPECT_EQ(quits, 0);
}

// Enter in a field submits the form, as Submit would.
TEST_F(RegisterWindow, EnterInAFieldSubmits) {
    Fill("new@example.invalid", "new@example.invalid", "pw");
    window.passwordField()->setFocus();
    QTest::keyClick(window.passwordField(), Qt::Key_Return);
    EXPECT_EQ(creations, 2);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(RegisterWindow, KeysOnQuitOnlyCloseTheWindow) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        window.show();
        window.quitButton()->setFocus();
        QTest::keyClick(window.quitButton(), key);
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(session.cardDrive, "/media/card");
    EXPECT_EQ(session.loginPassword, "kept");
}

// Escape ends nothing: one key too many must not end the program. Quit and the close box do.
TEST_F(RegisterWindow, QuitAndTheCloseBoxEndTheProgramAndEscapeDoesNothing) {
    QTest::keyClick(window.emailField(), Qt::Key_Escape);
    QTest::keyClick(window.submitButton(), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(quits, 0);
    QTest::mouseClick(window.quitButton(), Qt::LeftButton);
    EXPECT_EQ(quits, 1);
    window.show();
    window.close();
    EXPECT_EQ(quits, 2);
}

// The fields take the captions of their labels, so a screen reader tells them apart.
TEST_F(RegisterWindow, EveryControlHasANameInTheAccessibilityTree) {
    const AccessibleTree tree(&window);
    const std::vector<NamedControl> controls = {
        {QAccessible::EditableText, "E-mail address"},
        {QAccessible::EditableText, "Confirm e-mail address"},
        {QAccessible::EditableText, "Password"},
        {QAccessible::Button, "Back"},
        {QAccessible::Button, "Submit"},
        {QAccessible::Button, "Exit"},
    };
    // The first check looks for the expected captions, which are English because the fixture
    // stored that language; the second catches a control that is not in the list and has no name.
    EXPECT_EQ(tree.Missing(controls), std::vector<std::string>{});
    EXPECT_EQ(tree.UnnamedControls(), std::vector<std::string>{});
}

}  // namespace
}  // namespace updatedeck
