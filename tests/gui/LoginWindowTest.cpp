// The login window as only a window can get it wrong: its keyboard rules, the focus after a
// message, the cover while the endpoints are discovered, the serial box as the scanner and the
// cards fill it, and the password prompt the worker opens from its own thread.
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "AccessibleTree.h"
#include "GuiFixture.h"
#include "ScannerRunner.h"
#include "app/Texts.h"
#include "gui/BlockingWork.h"
#include "gui/CDlgUserPassword.h"
#include "gui/CDloginDlg.h"
#include "gui/GuiSignInUi.h"
#include "session/UpdateSession.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

using namespace std::chrono_literals;
using testing::AccessibleTree;
using testing::GuiFixture;
using testing::NamedControl;
using testing::RecordingMessageSink;
using testing::ScannerRunner;

class LoginWindow : public GuiFixture {
  protected:
    LoginWindow() {
        context.session.appDir = dir.path();
        context.settings.device = {dir.file("sys"), dir.file("dev"), dir.file("card/mountinfo")};
        seams.messages = &messages;
        seams.deviceCheckDelayMs = 50;
        // A scanner on a loaded machine still answers well inside a second.
        seams.deviceTimings = DeviceTimings::Uniform(1s, 10ms);
        seams.worker = [this](const std::string& serial, const LanguageTexts&, GuiSignInUi& ui) {
            serials.push_back(serial);
            if (workerStep) {
                workerStep(ui);
            }
        };
    }

    // Opens the window and waits for its first device check.
    // A virtual card reader holding the card of serial 978190000001, seen by the drive scan.
    void PlugInVirtualCard() {
        // The single quotes keep each path one shell word, whatever spaces the folder names
        // contain.
        const std::string command = std::string("'") + UPDATEDECK_VIRTUAL_CARD + "' '" +
                                    dir.file("card") +
                                    "' --serial 978190000001 --password card-pass >/dev/null";
        // A failed ASSERT leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Has to be set before the window opens, because its first device check already looks
        // under this root.
        context.settings.device.sysRoot = dir.file("card/sys");
    }

    void Open(CDloginDlg& login) {
        login.Open();
        login.show();
        login.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
        ASSERT_TRUE(QTest::qWaitFor([&] { return login.firstCheckDone(); }, 10000));
    }
    std::string Text(const char* section, const char* key) const {
        return LoadText(LanguageFile(dir.path(), "German"), section, key);
    }
    std::string Message(const char* section, const char* key) const {
        return Text("LoginDlg", "MessageBoxTitle") + ": " + Text(section, key);
    }
    scanner::ScannerConfig Scanner() const {
        scanner::ScannerConfig config;
        config.sysRoot = dir.file("sys");
        config.devRoot = dir.file("dev");
        config.storeDir = dir.file("store");
        return config;
    }

    UpdateSession session{dir.path()};
    AppContext& context = session.context();
    RecordingMessageSink messages;
    CDloginDlg::Seams seams;
    std::vector<std::string> serials;
    std::function<void(GuiSignInUi&)> workerStep;
};

// Check is the window's one action: Enter runs it from the serial box and the button, Space
// presses the button. Escape closes nothing but an open list; the close box ends the window.
TEST_F(LoginWindow, EnterAndSpaceRunCheckAndOnlyTheCloseBoxEndsTheWindow) {
    CDloginDlg login(session, seams);
    Open(login);
    QLineEdit* edit = login.serialBox()->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, "968390000101");
    QTest::keyClick(edit, Qt::Key_Space);
    EXPECT_EQ(edit->text(), "968390000101") << "a serial number holds no space";
    EXPECT_TRUE(serials.empty());

    const struct {
        QWidget* target;
        Qt::Key key;
    } presses[] = {{edit, Qt::Key_Return},
                   {edit, Qt::Key_Enter},
                   {login.checkButton(), Qt::Key_Space},
                   {login.checkButton(), Qt::Key_Return}};
    for (const auto& [target, key] : presses) {
        serials.clear();
        target->setFocus();
        QTest::keyClick(target, key);
        EXPECT_EQ(serials, std::vector<std::string>{"968390000101"})
            << target->objectName().toStdString() << " key " << key;
        EXPECT_TRUE(login.isVisible()) << "the worker gave up";
    }

    serials.clear();
    QTest::keyClick(login.languageBox(), Qt::Key_Return);
    EXPECT_TRUE(serials.empty()) << "Enter on the language box";
    for (QWidget* target :
         {static_cast<QWidget*>(edit), static_cast<QWidget*>(login.checkButton())}) {
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(login.isVisible()) << "Escape ends nothing";
    }
    // The close box ends it with Cancel.
    login.setResult(QDialog::Accepted);
    login.close();
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(login.result(), QDialog::Rejected);
}

TEST_F(LoginWindow, RefusedSerialPutsTheFocusIntoTheSerialBox) {
    CDloginDlg login(session, seams);
    Open(login);
    const std::pair<const char*, const char*> cases[] = {{"", "SerialNoEmpty"},
                                                         {"12345678901", "SerlNoLenError"},
                                                         {"1234567890123", "SerlNoLenError"}};
    for (const auto& [text, key] : cases) {
        login.serialBox()->setEditText(text);
        login.checkButton()->setFocus();
        QTest::mouseClick(login.checkButton(), Qt::LeftButton);
        EXPECT_EQ(messages.lines().back(), Message("LoginDlg", key)) << text;
        // The editable box keeps the focus itself and hands keys to its edit field.
        QWidget* focus = login.focusWidget();
        EXPECT_TRUE(focus == login.serialBox() || focus == login.serialBox()->lineEdit()) << text;
    }
    EXPECT_TRUE(serials.empty());
}

TEST_F(LoginWindow, DiscoveryRunsUnderTheCoverAndFinishLoginEndsWithOk) {
    QString modalDuringDiscovery;
    bool checkEnabledDuringDiscovery = true;
    std::atomic<bool> discovering = false;
    // The discovery lasts until the window has been looked at during it (or a generous bound).
    std::promise<void> looked;
    std::shared_future<void> lookedAt = looked.get_future().share();
    seams.discoverEndpoints = [&discovering, lookedAt] {
        discovering = true;
        lookedAt.wait_for(20s);
        discovering = false;
    };
    CDloginDlg login(session, seams);
    QTimer probe;
    bool probed = false;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (discovering && !probed) {
            if (auto* modal = QApplication::activeModalWidget()) {
                modalDuringDiscovery = modal->objectName();
            }
            checkEnabledDuringDiscovery = login.checkButton()->isEnabled();
            probed = true;
            looked.set_value();
        }
    });
    probe.start(20);
    Open(login);
    probe.stop();
    EXPECT_EQ(modalDuringDiscovery, "CInitMsgDlg");
    EXPECT_FALSE(checkEnabledDuringDiscovery);
    EXPECT_TRUE(login.checkButton()->isEnabled());

    // While the worker runs the window keeps painting but takes no click: the worker lasts
    // until the window has had several clicks (or a generous bound).
    int ticks = 0;
    std::promise<void> clicked;
    std::shared_future<void> clickedOften = clicked.get_future().share();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        QTest::mouseClick(login.checkButton(), Qt::LeftButton);
        if (++ticks == 4) {
            clicked.set_value();
        }
    });
    workerStep = [clickedOften](GuiSignInUi& ui) {
        clickedOften.wait_for(20s);
        ui.FinishLogin();
    };
    ticker.start(20);
    login.serialBox()->setEditText("968390000101");
    QTest::mouseClick(login.checkButton(), Qt::LeftButton);
    ticker.stop();
    EXPECT_GT(ticks, 3);
    EXPECT_EQ(serials.size(), 1u) << "a click during the sign-in ran Check again";
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(context.session.serialNo, "968390000101");
}

TEST_F(LoginWindow, ScannerFillsTheSerialBoxAndPullingItEmptiesIt) {
    auto scanner = std::make_unique<ScannerRunner>(Scanner());
    ASSERT_TRUE(scanner->Started()) << scanner->Error();
    CDloginDlg login(session, seams);
    Open(login);
    const std::string id = Scanner().identity[0];
    EXPECT_TRUE(QTest::qWaitFor([&] { return !login.serialBox()->isEnabled(); }, 20000));
    EXPECT_EQ(login.serialBox()->currentText().toStdString(), Scanner().identity[1]);
    EXPECT_TRUE(login.checkButton()->isEnabled());
    EXPECT_TRUE(context.session.deviceConnected);
    EXPECT_EQ(context.session.devicePassword, id.substr(0, 12));

    scanner.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return login.serialBox()->isEnabled(); }, 20000));
    EXPECT_TRUE(login.serialBox()->currentText().isEmpty());
    EXPECT_FALSE(context.session.deviceConnected);
    EXPECT_TRUE(context.session.devicePassword.empty());
    EXPECT_TRUE(messages.lines().empty());

    // Typing a serial number forgets a scanner's password, not the scanner.
    context.session.devicePassword = "scanner-pass";
    context.session.deviceConnected = true;
    login.serialBox()->lineEdit()->setFocus();
    QTest::keyClicks(login.serialBox()->lineEdit(), "9");
    EXPECT_TRUE(context.session.devicePassword.empty());
    EXPECT_TRUE(context.session.deviceConnected);
}

// Text from an input method edits the serial box like typing, and editing it forgets the
// scanner's password, which the worker reads meanwhile: it must be dropped like keys are.
TEST_F(LoginWindow, InputMethodTextWhileCheckRunsIsDropped) {
    CDloginDlg login(session, seams);
    Open(login);
    context.session.devicePassword = "scanner-pass";
    QLineEdit* edit = login.serialBox()->lineEdit();
    workerStep = [&](GuiSignInUi&) {
        auto* typed = new QInputMethodEvent;
        typed->setCommitString("9");
        QCoreApplication::postEvent(edit, typed);
        // Handled after the posted text, on the window's thread.
        RunOnThreadOf(&login, [] {});
    };
    login.serialBox()->setEditText("968390000101");
    QTest::mouseClick(login.checkButton(), Qt::LeftButton);
    ASSERT_EQ(serials.size(), 1u);
    EXPECT_EQ(edit->text().toStdString(), "968390000101");
    EXPECT_EQ(context.session.devicePassword, "scanner-pass");
}

// What the user types before the window has first looked for a scanner or a card is the serial
// number they mean: the look may find either, but the typing stays, and goes on where it was.
enum class FirstCheckFinds { Nothing, Card, Scanner };

class TypingBeforeTheFirstCheck : public LoginWindow,
                                  public ::testing::WithParamInterface<FirstCheckFinds> {};

TEST_P(TypingBeforeTheFirstCheck, KeepsTheTypedSerialNumber) {
    std::unique_ptr<ScannerRunner> scanner;
    if (GetParam() == FirstCheckFinds::Scanner) {
        scanner = std::make_unique<ScannerRunner>(Scanner());
        ASSERT_TRUE(scanner->Started()) << scanner->Error();
    } else if (GetParam() == FirstCheckFinds::Card) {
        ASSERT_NO_FATAL_FAILURE(PlugInVirtualCard());
    }
    CDloginDlg login(session, seams);
    login.Open();
    login.show();
    // No event has been handled since Open: the first check cannot have run yet.
    QLineEdit* edit = login.serialBox()->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, "96839000");
    ASSERT_FALSE(login.firstCheckDone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return login.firstCheckDone(); }, 20000));

    EXPECT_EQ(login.serialBox()->currentText().toStdString(), "96839000");
    EXPECT_TRUE(login.serialBox()->isEnabled());
    EXPECT_TRUE(login.checkButton()->isEnabled());
    // A scanner lends its password to its own serial number only, and a card stays on offer.
    EXPECT_EQ(context.session.deviceConnected, GetParam() == FirstCheckFinds::Scanner);
    EXPECT_TRUE(context.session.devicePassword.empty());
    EXPECT_EQ(login.serialBox()->count(), GetParam() == FirstCheckFinds::Card ? 1 : 0);

    edit->setFocus();
    QTest::keyClicks(edit, "0101");
    EXPECT_EQ(login.serialBox()->currentText().toStdString(), "968390000101");
}

std::string FirstCheckFindsName(const ::testing::TestParamInfo<FirstCheckFinds>& info) {
    static const char* const names[] = {"Nothing", "Card", "Scanner"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(WhateverItFinds, TypingBeforeTheFirstCheck,
                         ::testing::Values(FirstCheckFinds::Nothing, FirstCheckFinds::Card,
                                           FirstCheckFinds::Scanner),
                         FirstCheckFindsName);

TEST_F(LoginWindow, SilentScannerShowsThePortMessageAndKeepsCheckDisabled) {
    scanner::ScannerConfig config = Scanner();
    config.silentAfter = 0;
    ScannerRunner scanner(config);
    ASSERT_TRUE(scanner.Started()) << scanner.Error();
    CDloginDlg login(session, seams);
    Open(login);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.lines().empty(); }, 20000));
    EXPECT_EQ(messages.lines().front(), Text("LoginDlg", "MessageBoxTitle") + ": " +
                                            Text("UpdateDeckDlg", "InitUsbInfo") + "\r\n" +
                                            Text("UpdateDeckDlg", "InitUsbHint"));
    EXPECT_FALSE(login.checkButton()->isEnabled());
    EXPECT_TRUE(login.serialBox()->isEnabled());
}

// A scanner pulled while the first check still waits for its answer: the check then runs again
// once it has ended, and the window does not keep Check disabled for a scanner that is gone.
TEST_F(LoginWindow, DeviceChangeDuringTheFirstCheckRunsOneCheckAfterIt) {
    scanner::ScannerConfig config = Scanner();
    config.silentAfter = 0;
    auto scanner = std::make_unique<ScannerRunner>(config);
    ASSERT_TRUE(scanner->Started()) << scanner->Error();
    seams.watchDevices = false;  // the notifications are the test's own
    CDloginDlg login(session, seams);
    login.Open();
    // The check runs in an event loop of its own: the wait cursor shows it is under way, the
    // port name that it has found the scanner.
    bool pulled = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!pulled && login.cursor().shape() == Qt::WaitCursor && !login.scannerPort().empty()) {
            pulled = true;
            scanner.reset();
            login.deviceChanged();
            login.deviceChanged();  // a burst makes one check
        }
    });
    probe.start(10);
    login.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return login.checkButton()->isEnabled(); }, 10000))
        << "the change was dropped";
    EXPECT_TRUE(pulled);
    EXPECT_EQ(messages.lines().size(), 1u) << "only the first check found a silent scanner";
    EXPECT_TRUE(login.serialBox()->isEnabled());
    EXPECT_TRUE(login.serialBox()->currentText().isEmpty());
    EXPECT_FALSE(context.session.deviceConnected);
}

// Screen readers and UI automation find every control by a name in the window's language, and
// the names follow a language picked in the window.
TEST_F(LoginWindow, EveryControlHasANameInTheAccessibilityTree) {
    CDloginDlg login(session, seams);
    Open(login);
    const std::vector<NamedControl> german = {
        {QAccessible::StaticText, "Sprache:"},       {QAccessible::ComboBox, "Sprache"},
        {QAccessible::StaticText, "Seriennummer:"},  {QAccessible::ComboBox, "Seriennummer"},
        {QAccessible::EditableText, "Seriennummer"}, {QAccessible::Button, "Anmelden"},
    };
    AccessibleTree tree(&login);
    EXPECT_EQ(tree.Missing(german), std::vector<std::string>{});
    EXPECT_EQ(tree.UnnamedControls(), std::vector<std::string>{});

    login.languageBox()->setCurrentIndex(login.languageBox()->findText("Chinese"));
    const std::vector<NamedControl> chinese = {
        {QAccessible::ComboBox, "语言"},
        {QAccessible::ComboBox, "序列号"},
        {QAccessible::EditableText, "序列号"},
        {QAccessible::Button, "登录"},
    };
    EXPECT_EQ(AccessibleTree(&login).Missing(chinese), std::vector<std::string>{});
}

TEST_F(LoginWindow, CardScanOffersTheCardAndCheckTakesItsPasswordAndDrive) {
    ASSERT_NO_FATAL_FAILURE(PlugInVirtualCard());
    CDloginDlg login(session, seams);
    Open(login);
    const std::string mountPoint = dir.file("card") + "/TF CARD";
    ASSERT_EQ(login.serialBox()->count(), 1);
    const std::string entry = "978190000001(" + mountPoint + ")";
    EXPECT_EQ(login.serialBox()->currentText().toStdString(), entry);
    // The serial number stays in sight before the long mount point; the tooltip has it all.
    EXPECT_EQ(login.serialBox()->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(login.serialBox()->toolTip().toStdString(), entry);
    EXPECT_EQ(login.serialBox()->itemData(0, Qt::ToolTipRole).toString().toStdString(), entry);
    EXPECT_TRUE(login.checkButton()->isEnabled());

    QTest::mouseClick(login.checkButton(), Qt::LeftButton);
    EXPECT_EQ(serials, std::vector<std::string>{"978190000001"});
    EXPECT_EQ(context.session.loginPassword, "card-pass");
    EXPECT_EQ(context.session.cardDrive, mountPoint);
}

TEST_F(LoginWindow, TypedSerialIsNotCompletedIntoACardEntry) {
    ASSERT_NO_FATAL_FAILURE(PlugInVirtualCard());
    CDloginDlg login(session, seams);
    Open(login);
    ASSERT_EQ(login.serialBox()->count(), 1);
    QLineEdit* edit = login.serialBox()->lineEdit();
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, "978190000001");
    EXPECT_EQ(login.serialBox()->currentText().toStdString(), "978190000001");
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(LoginWindow, PasswordPromptRefusesAnEmptyEntryAndCancelKeepsThePassword) {
    CDloginDlg login(session, seams);
    Open(login);
    std::vector<bool> answers;
    workerStep = [&](GuiSignInUi& ui) {
        answers.push_back(ui.AskPassword());
        answers.push_back(ui.AskPassword());
    };
    int opened = 0;
    login.onDialogOpening = [&](QDialog* dialog) {
        auto* prompt = static_cast<CDlgUserPassword*>(dialog);
        const bool first = opened++ == 0;
        QTimer::singleShot(0, [prompt, first] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(prompt));
            if (first) {
                QTest::mouseClick(prompt->okButton(), Qt::LeftButton);  // empty: refused
                EXPECT_TRUE(prompt->isVisible());
                EXPECT_EQ(prompt->focusWidget(), prompt->passwordField());
                QTest::keyClicks(prompt->passwordField(), "typed");
                QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
            } else {
                QTest::keyClicks(prompt->passwordField(), "not taken");
                QTest::keyClick(prompt, Qt::Key_Escape);
            }
        });
    };
    context.session.userName = "demo";
    login.serialBox()->setEditText("968390000101");
    QTest::mouseClick(login.checkButton(), Qt::LeftButton);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(context.session.loginPassword, "typed");
    const std::string promptFile = LanguageFile(dir.path(), "German");
    EXPECT_EQ(messages.lines(),
              std::vector<std::string>{LoadText(promptFile, "DlgUserPassword", "Message") + ": " +
                                       LoadText(promptFile, "DlgUserPassword", "InputUserPwd")});
}

}  // namespace
}  // namespace updatedeck
