// The system check's report window, and where the windows offer it.
#include <QAction>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <future>
#include <mutex>
#include <thread>

#include "AccessibleTree.h"

#include "DoctorFakes.h"
#include "GuiFixture.h"
#include "app/Texts.h"
#include "doctor/SystemCheck.h"
#include "gui/CDloginDlg.h"
#include "gui/CSystemCheckDlg.h"
#include "gui/CUpdateDeckDlg.h"
#include "gui/QtMessageSink.h"
#include "session/UpdateSession.h"
#include "support/RecordingMessageSink.h"

namespace updatedeck {
namespace {

using testing::GuiFixture;

class SystemCheckWindow : public GuiFixture {
  protected:
    SystemCheckWindow() {
        context.session.appDir = dir.path();
        // Read straight from the English file, whatever language is stored; the dialog tests hand
        // these texts to the window themselves.
        texts = LanguageTexts(LanguageFile(dir.path(), "English"));
        // A machine with no scanner, no card and a service that cannot be reached: every
        // group has something to say.
        context.settings.device.sysRoot = dir.file("no-sys");
        context.settings.device.devRoot = dir.file("no-dev");
        // The service's date is the current time, so its clock agrees with this machine's.
        probe.date = testing::HttpDate(std::time(nullptr));
        // Replies are looked up by full address, so this must match the one the check builds from
        // geoHost. The tags in the error text are there to show later that it is not rendered.
        probe.replies["http://" + context.settings.network.geoHost + "/json"] = {
            ProbeOutcome::NoConnection, 0, {}, {}, 5, "Could not connect <b>here</b>"};
        // The parts hold plain pointers to the fakes, which the fixture owns.
        parts.host = &host;
        parts.drives = &drives;
        parts.probe = &probe;
        parts.bus = &bus;
        parts.procRoot = dir.file("no-proc");
    }

    // Makes the function the dialog calls for its check. It notes the thread it runs on and passes
    // groupDone through, so the progress shown comes from the real check.
    SystemCheckRunner Runner() {
        return [this](const std::function<void(int, int)>& groupDone) {
            workerThread = std::this_thread::get_id();
            return SystemCheck(context.session.appDir, context.settings, DoctorTexts(texts), parts)
                .Run(groupDone);
        };
    }

    UpdateSession session{dir.path()};
    AppContext& context = session.context();
    LanguageTexts texts;
    testing::FakeHost host;
    testing::FakeDrives drives;
    testing::FakeProbe probe;
    testing::FakeBus bus;
    SystemCheckParts parts;
    std::thread::id workerThread;
};

TEST_F(SystemCheckWindow, ListsEveryCheckUnderItsGroupAsCopyablePlainText) {
    // The same check the dialog runs, for the lines it must show.
    const DoctorReport expected =
        SystemCheck(context.session.appDir, context.settings, DoctorTexts(texts), parts).Run();
    // With no findings the loop over them below would pass without checking anything.
    ASSERT_FALSE(expected.Findings().empty());

    CSystemCheckDlg dialog(Runner(), texts);
    dialog.show();
    // There is nothing to copy until the report has arrived.
    EXPECT_FALSE(dialog.copyButton()->isEnabled());
    dialog.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Finished(); }, 20000));
    // The check must run off the GUI thread, or the window would freeze while a probe waits.
    EXPECT_NE(workerThread, std::this_thread::get_id());
    // The bar reaches its end only if the progress of the groups gets from the worker to the
    // window.
    EXPECT_EQ(dialog.progressBar()->value(), dialog.progressBar()->maximum());

    const QString shown = dialog.reportView()->toPlainText();
    for (const char* heading :
         {"GroupFolder", "GroupScanner", "GroupCard", "GroupNetwork", "GroupSession"}) {
        EXPECT_TRUE(shown.contains(QString::fromStdString(texts.Get("Doctor", heading))))
            << heading;
    }
    for (const DoctorFinding& finding : expected.Findings()) {
        EXPECT_TRUE(shown.contains(QString::fromStdString(finding.id))) << finding.id;
    }
    // Every group's own lines, the scanner's missing port and the unreachable service among
    // them, with the service's text as it came.
    EXPECT_TRUE(shown.contains("WARN  scanner.port"));
    // Had the report been inserted as HTML, toPlainText() would have dropped the tags.
    EXPECT_TRUE(shown.contains("Could not connect <b>here</b>"));
    EXPECT_TRUE(dialog.reportView()->isReadOnly());

    ASSERT_TRUE(dialog.copyButton()->isEnabled());
    QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
    // The clipboard must hold the whole report exactly as shown.
    EXPECT_EQ(QApplication::clipboard()->text(), shown);
}

// The status words speak the window's language, and the ids still stand in one column.
TEST_F(SystemCheckWindow, ReportLinesSpeakTheWindowsLanguage) {
    const std::pair<const char*, const char*> languages[] = {{"German", "WARNUNG  scanner.port"},
                                                             {"Chinese", "警告  scanner.port"}};
    for (const auto& [language, line] : languages) {
        SCOPED_TRACE(language);
        texts = LanguageTexts(LanguageFile(dir.path(), language));
        CSystemCheckDlg dialog(Runner(), texts);
        dialog.Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Finished(); }, 20000));
        const QString shown = dialog.reportView()->toPlainText();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(line))) << shown.toStdString();
        EXPECT_FALSE(shown.contains("WARN  ")) << shown.toStdString();
    }
}

TEST_F(SystemCheckWindow, ClosingDuringTheCheckReturnsAtOnceAndTheLateReportGoesNowhere) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> ended;
    std::future<void> checkEnded = ended.get_future();
    // Set when the last copy of the check is gone: the worker has posted all it ever will.
    struct Farewell {
        std::promise<void> gone;
        ~Farewell() { gone.set_value(); }
    };
    auto farewell = std::make_shared<Farewell>();
    std::future<void> workerDone = farewell->gone.get_future();
    auto dialog = std::make_unique<CSystemCheckDlg>(
        [released, &ended, farewell](const std::function<void(int, int)>& groupDone) {
            released.wait();
            groupDone(1, 1);
            ended.set_value();
            return DoctorReport();
        },
        texts);
    farewell.reset();
    dialog->show();
    dialog->Start();
    // Should closing wait for the check, it would return only once this lets the check go.
    std::once_flag releasedOnce;
    const auto letGo = [&] { std::call_once(releasedOnce, [&] { release.set_value(); }); };
    std::thread watchdog([released, &letGo] {
        if (released.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            letGo();
        }
    });
    dialog.reset();
    EXPECT_EQ(checkEnded.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "closing waited for the check";

    letGo();
    watchdog.join();
    ASSERT_EQ(checkEnded.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_EQ(workerDone.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    QCoreApplication::sendPostedEvents();  // a call posted to the closed window would run here
}

TEST_F(SystemCheckWindow, EveryControlHasANameInTheAccessibilityTree) {
    CSystemCheckDlg dialog(Runner(), texts);
    dialog.show();
    dialog.Start();
    // The names are checked in the finished state, when the progress bar must still carry its
    // "Running" name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Finished(); }, 20000));
    const testing::AccessibleTree tree(&dialog);
    const auto name = [&](const char* key) { return texts.Get("Doctor", key); };
    EXPECT_EQ(tree.Missing({{QAccessible::EditableText, name("Title")},
                            {QAccessible::ProgressBar, name("Running")},
                            {QAccessible::Button, name("Copy")},
                            {QAccessible::Button, name("Close")}}),
              std::vector<std::string>{});
    EXPECT_EQ(tree.UnnamedControls(), std::vector<std::string>{});
}

TEST_F(SystemCheckWindow, BothWindowsOfferItInTheirContextMenu) {
    WriteStoredLanguage(dir.path(), "German");
    session.SetLanguage("German");
    const QString item =
        QString::fromStdString(LoadText(LanguageFile(dir.path(), "German"), "Doctor", "MenuItem"));
    CDloginDlg login(session);
    login.Open();
    auto* fromLogin = login.findChild<QAction*>("systemCheckAction");
    ASSERT_NE(fromLogin, nullptr);
    EXPECT_EQ(fromLogin->text(), item);
    EXPECT_TRUE(login.actions().contains(fromLogin));
    EXPECT_EQ(login.contextMenuPolicy(), Qt::ActionsContextMenu);

    testing::RecordingMessageSink messages;  // the empty URL table's messages
    MainWindowParts parts;
    parts.messages = &messages;
    CUpdateDeckDlg main(session, parts);
    main.Open();
    auto* fromMain = main.findChild<QAction*>("systemCheckAction");
    ASSERT_NE(fromMain, nullptr);
    EXPECT_EQ(fromMain->text(), item);
    EXPECT_TRUE(main.actions().contains(fromMain));
}

TEST_F(SystemCheckWindow, AConnectionFailureBoxOffersTheCheckOtherMessagesDoNot) {
    QtMessageSink sink;
    int opened = 0;
    // Shows a box through the given call and tells whether it had the offer button. The timer is
    // queued first because show() blocks until the box closes; it fires inside the box's event
    // loop and either clicks the offer or accepts the box. The captured locals stay valid because
    // show() returns only after that.
    const auto offerShown = [&](const std::function<void()>& show, bool press) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            auto* offer = box->findChild<QPushButton*>("systemCheckOffer");
            shown = offer != nullptr;
            if (offer && press) {
                offer->click();
            } else {
                box->accept();
            }
        });
        show();
        return shown;
    };
    // No offer set (a sink of the command line's kind): a plain box.
    EXPECT_FALSE(offerShown([&] { sink.ShowConnectionFailure("Host not found", "T"); }, false));
    sink.OfferSystemCheck("System check...", [&] { ++opened; });
    // Setting an offer must not change ordinary messages; only connection failures carry the
    // button.
    EXPECT_FALSE(offerShown([&] { sink.ShowMessage("The card is full.", "T"); }, false));
    EXPECT_TRUE(offerShown([&] { sink.ShowConnectionFailure("Host not found", "T"); }, false));
    // Seeing the offer and dismissing the box must not start the check. Only the click in the next
    // call raises opened to 1.
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(offerShown([&] { sink.ShowConnectionFailure("Host not found", "T"); }, true));
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace updatedeck
