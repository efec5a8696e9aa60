// The login and main windows as far as they are built: language handling and the about box.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "AccessibleTree.h"
#include "GuiFixture.h"
#include "app/Texts.h"
#include "gui/AccessibleName.h"
#include "gui/CAboutDlg.h"
#include "gui/CDlgUserPassword.h"
#include "gui/CDloginDlg.h"
#include "gui/CUpdateDeckDlg.h"
#include "gui/ElidingLabel.h"
#include "gui/QtMessageSink.h"
#include "session/UpdateSession.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

using testing::AccessibleTree;
using testing::GuiFixture;
using testing::NamedControl;

class Windows : public GuiFixture {
  protected:
    UpdateSession session{dir.path()};
    AppContext& context = session.context();
    Windows() { context.session.appDir = dir.path(); }
};

TEST_F(Windows, LoginOpensInTheLocaleLanguageAndFollowsAPickedOne) {
    // Nothing chosen yet: the locale decides.
    context.session.loginPassword = "old";
    context.session.cardDrive = "/media/card";
    bool discovered = false;
    CDloginDlg::Seams seams;
    seams.discoverEndpoints = [&] { discovered = true; };
    CDloginDlg login(session, std::move(seams));
    EXPECT_TRUE(context.session.loginPassword.empty());
    EXPECT_TRUE(context.session.cardDrive.empty());
    login.Open();
    EXPECT_TRUE(discovered);
    EXPECT_EQ(ReadStoredLanguage(dir.path(), ""), "German");
    EXPECT_EQ(login.languageBox()->count(), 8);
    EXPECT_EQ(login.languageBox()->currentText(), "German");
    EXPECT_FALSE(login.checkButton()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return login.checkButton()->isEnabled(); }, 5000));

    login.languageBox()->setCurrentIndex(login.languageBox()->findText("French"));
    EXPECT_EQ(ReadStoredLanguage(dir.path(), ""), "French");
    EXPECT_EQ(login.checkButton()->text().toStdString(),
              LoadText(LanguageFile(dir.path(), "French"), "LoginDlg", "Check"));

    // The next opening keeps the language picked by hand, under another locale too.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    CDloginDlg again(session);
    again.Open();
    EXPECT_EQ(again.languageBox()->currentText(), "French");
}

TEST_F(Windows, LoginFollowsAChangeOfLocaleWhenNothingWasPicked) {
    for (const auto& [locale, language] :
         {std::pair{"en_US.UTF-8", "English"}, std::pair{"de_DE.UTF-8", "German"}}) {
        setenv("LC_ALL", locale, 1);
        CDloginDlg login(session);
        login.Open();
        EXPECT_EQ(login.languageBox()->currentText().toStdString(), language) << locale;
        EXPECT_EQ(login.checkButton()->text().toStdString(),
                  LoadText(LanguageFile(dir.path(), language), "LoginDlg", "Check"))
            << locale;
    }
}

TEST_F(Windows, ChineseLocaleStartsInChineseWithQtsOwnTextsToo) {
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    CDloginDlg login(session);
    login.Open();
    EXPECT_EQ(ReadStoredLanguage(dir.path(), ""), "Chinese");
    EXPECT_EQ(login.checkButton()->text().toStdString(),
              LoadText(LanguageFile(dir.path(), "Chinese"), "LoginDlg", "Check"));
    const auto okButtonText = [] {
        QMessageBox box(QMessageBox::Information, "", "", QMessageBox::Ok);
        return box.button(QMessageBox::Ok)->text().remove('&');
    };
    EXPECT_EQ(okButtonText(), QString::fromUtf8("确定"));

    login.languageBox()->setCurrentIndex(login.languageBox()->findText("English"));
    EXPECT_EQ(okButtonText(), "OK");
    login.languageBox()->setCurrentIndex(login.languageBox()->findText("German"));
    EXPECT_EQ(okButtonText(), "OK");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

TEST_F(Windows, MessageBoxesShowTheIconOfTheirKind) {
    QtMessageSink sink;
    const auto iconShown = [](const std::function<void()>& show) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // show() blocks in the box's own event loop, so the timer must be queued first; it then
        // fires inside that loop, reads the icon and closes the box. If no message box is up, icon
        // stays NoIcon and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                icon = box->icon();
                box->accept();
            }
        });
        show();
        return icon;
    };
    EXPECT_EQ(iconShown([&] { sink.ShowMessage("The card is full.", "UpdateDeck"); }),
              QMessageBox::Warning);
    EXPECT_EQ(iconShown([&] { sink.ShowInformation("Done.", "UpdateDeck"); }),
              QMessageBox::Information);
}

// A box with a second button, a success's or a problem's: the button answers yes; OK, Escape and
// the window's close button all close the box and answer no.
TEST_F(Windows, ABoxWithAChoiceClosesEveryWayAndOnlyItsButtonTakesTheChoice) {
    enum class Way { Choice, Ok, Escape, Close };
    struct Case {
        const char* what;
        Way way;
        bool chosen;
    };
    struct Kind {
        const char* what;
        const char* button;
        QMessageBox::Icon icon;
        std::function<bool(QtMessageSink&)> show;
    };
    const Kind kinds[] = {
        {"a success", "informationChoice", QMessageBox::Information,
         [](QtMessageSink& sink) {
             return sink.ShowInformationWithChoice("Done.", "UpdateDeck", "Eject the card");
         }},
        {"a problem", "messageChoice", QMessageBox::Warning,
         [](QtMessageSink& sink) {
             return sink.ShowMessageWithChoice("Files are damaged.", "UpdateDeck",
                                               "Eject the card");
         }},
    };
    for (const Kind& kind : kinds) {
        for (const Case& c :
             {Case{"the choice", Way::Choice, true}, Case{"OK", Way::Ok, false},
              Case{"Escape", Way::Escape, false}, Case{"the close button", Way::Close, false}}) {
            SCOPED_TRACE(std::string(kind.what) + ", " + c.what);
            QtMessageSink sink;
            QString choiceText;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                auto* choice = box->findChild<QPushButton*>(kind.button);
                ASSERT_NE(choice, nullptr);
                choiceText = choice->text();
                icon = box->icon();
                switch (c.way) {
                    case Way::Choice:
                        choice->click();
                        break;
                    case Way::Ok:
                        box->button(QMessageBox::Ok)->click();
                        break;
                    case Way::Escape:
                        QTest::keyClick(box, Qt::Key_Escape);
                        break;
                    case Way::Close:
                        box->close();
                        break;
                }
                // A box that stayed open would hold the test: it goes, and the test fails.
                QTimer::singleShot(2000, box, [box] {
                    ADD_FAILURE() << "the box stayed open";
                    box->done(0);
                });
            });
            EXPECT_EQ(kind.show(sink), c.chosen);
            EXPECT_EQ(choiceText, "Eject the card");
            EXPECT_EQ(icon, kind.icon);
        }
    }
}

// A window never opens without texts: a locale whose language has no file falls back to English.
TEST_F(Windows, LocaleLanguageWithoutAFileOpensInEnglish) {
    std::filesystem::remove(dir.file("Langs/Russian.ini"));
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    CDloginDlg login(session);
    login.Open();
    EXPECT_EQ(login.languageBox()->currentText(), "English");
    EXPECT_EQ(login.checkButton()->text().toStdString(),
              LoadText(LanguageFile(dir.path(), "English"), "LoginDlg", "Check"));
}

// The menu item speaks the window's language; the box it opens keeps its built-in texts.
TEST_F(Windows, AboutItemSpeaksTheLanguageAndTheBoxShowsTheBuiltInTexts) {
    testing::RecordingMessageSink messages;
    MainWindowParts parts;
    parts.messages = &messages;
    for (const char* language : {"German", "English"}) {
        WriteStoredLanguage(dir.path(), language);
        session.SetLanguage(language);
        CUpdateDeckDlg main(session, parts);
        main.Open();
        auto* item = main.findChild<QAction*>("aboutAction");
        ASSERT_NE(item, nullptr);
        const std::string expected =
            LoadText(LanguageFile(dir.path(), language), "UpdateDeckDlg", "AboutMenuItem");
        EXPECT_FALSE(expected.empty()) << language;
        EXPECT_EQ(item->text().toStdString(), expected) << language;
        EXPECT_EQ(item->text().contains(QString::fromUtf8("关于")), false) << language;
    }
    messages.clear();
    CUpdateDeckDlg main(session, parts);
    main.Open();
    // The test's URL table is empty: the load tells so, naming the entries, and asks nobody.
    const std::vector<std::string> told = messages.texts();
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.front().find("z593slatepublicsoftservice__"), std::string::npos) << told.front();
    auto* about = main.findChild<QAction*>("aboutAction");
    ASSERT_NE(about, nullptr);
    QString caption;
    QTimer::singleShot(0, [&] {
        if (auto* box = QApplication::activeModalWidget()) {
            caption = box->windowTitle();
            static_cast<QDialog*>(box)->accept();
        }
    });
    about->trigger();
    EXPECT_EQ(caption, QString::fromUtf8(CAboutDlg::kCaption));
}

// The windows the login and main windows open: every control a screen reader reaches has a name.
TEST_F(Windows, SmallWindowsNameEveryControl) {
    WriteStoredLanguage(dir.path(), "English");
    session.SetLanguage("English");
    testing::RecordingMessageSink messages;
    CDlgUserPassword prompt(context.session, session.language(), messages);
    CAboutDlg about;
    const auto tableOf = [](QWidget* window, const std::vector<NamedControl>& controls) {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        const AccessibleTree tree(window);
        EXPECT_EQ(tree.Missing(controls), std::vector<std::string>{})
            << window->objectName().toStdString();
        EXPECT_EQ(tree.UnnamedControls(), std::vector<std::string>{})
            << window->objectName().toStdString();
        window->hide();
    };
    tableOf(&prompt, {{QAccessible::EditableText, "User name"},
                      {QAccessible::EditableText, "Please enter the password."},
                      {QAccessible::Button, "OK"},
                      {QAccessible::Button, "Cancel"}});
    tableOf(&about, {{QAccessible::StaticText, CAboutDlg::kVersionLine},
                     {QAccessible::Button, CAboutDlg::kOkText}});

    QTimer::singleShot(0, [&] {
        if (auto* box = QApplication::activeModalWidget()) {
            tableOf(box, {{QAccessible::StaticText, "The card is full."}});
            static_cast<QDialog*>(box)->accept();
        }
    });
    QtMessageSink().ShowMessage("The card is full.", "UpdateDeck");
}

// A line longer than its label keeps its start and its end readable, and a screen reader and the
// tool tip get it whole; given room, it shows whole again.
TEST_F(Windows, ALongProgressLineLosesItsMiddleNotItsEnd) {
    const QString line = QString::fromUtf8(
        "Durchgang 2 von 2 · Deutsch · Scanner OBDII · Herunterladen · 65.0 KiB von 182.3 KiB · "
        "38.9 KiB/s · noch 0:05");
    ElidingLabel label;
    label.resize(200, 20);
    label.show();
    SetLineText(&label, line);
    EXPECT_TRUE(label.text().startsWith("Durchgang")) << label.text().toStdString();
    EXPECT_TRUE(label.text().endsWith("0:05")) << label.text().toStdString();
    EXPECT_TRUE(label.text().contains(u'…'));
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width());
    EXPECT_EQ(label.accessibleDescription(), line);
    EXPECT_EQ(label.toolTip(), line);
    label.resize(label.fontMetrics().horizontalAdvance(line) + 20, 20);
    EXPECT_EQ(label.text(), line);
}

}  // namespace
}  // namespace updatedeck
