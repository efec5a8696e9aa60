#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "GuiFixture.h"
#include "app/Texts.h"
#include "gui/CDloginDlg.h"
#include "gui/CUpdateDeckApp.h"
#include "session/UpdateSession.h"

namespace updatedeck {
namespace {

using testing::GuiFixture;

class StartupGui : public GuiFixture {
  protected:
    StartupEnd RunApp(std::function<void(QDialog*)> onOpening) {
        int argc = 1;
        char name[] = "updatedeck";
        char* argv[] = {name, nullptr};
        CUpdateDeckApp app(argc, argv, dir.file("UpdateDeck.lock"));
        app.raiseWindow = [this](QWidget* window) {
            raised.push_back(window->objectName().toStdString());
        };
        app.onWindowOpening = [&](QDialog* window) {
            opened.push_back(window->objectName().toStdString());
            titles.push_back(window->windowTitle().toStdString());
            onOpening(window);
        };
        UpdateSession session(dir.path());
        return app.Run(session);
    }

    std::vector<std::string> opened;
    std::vector<std::string> titles;
    std::vector<std::string> raised;
};

TEST_F(StartupGui, ClosingTheLoginWindowEndsWithoutMainWindow) {
    const StartupEnd end = RunApp([](QDialog*) { CloseNextModal(QDialog::Rejected); });
    EXPECT_EQ(end, StartupEnd::LoginClosed);
    EXPECT_EQ(opened, std::vector<std::string>{"CDloginDlg"});
    // The login window opened in the locale's language.
    const std::string title = LoadText(LanguageFile(dir.path(), "German"), "LoginDlg", "Title");
    // With an empty text the next check would compare little more than the version suffix.
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(titles.front(), title + CDloginDlg::kVersionSuffix);
}

// The test's URL table is empty: the main window's load tells that it has no address to ask,
// in message boxes that come before or while the window itself is modal.
TEST_F(StartupGui, LoginWithOkRunsTheMainWindowNext) {
    QTimer closer;
    std::vector<std::string> boxes;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(box->text().toStdString());
            box->accept();
        } else if (modal && modal->objectName() == "CUpdateDeckDlg") {
            static_cast<QDialog*>(modal)->done(QDialog::Rejected);
        }
    });
    const StartupEnd end = RunApp([&](QDialog* window) {
        if (window->objectName() == "CDloginDlg") {
            CloseNextModal(QDialog::Accepted);
            closer.start(20);
        }
    });
    EXPECT_EQ(end, StartupEnd::MainClosed);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.front().find("z593slatepublicsoftservice__"), std::string::npos)
        << boxes.front();
    EXPECT_EQ(opened, (std::vector<std::string>{"CDloginDlg", "CUpdateDeckDlg"}));
    EXPECT_EQ(titles.back(),
              LoadText(LanguageFile(dir.path(), "German"), "UpdateDeckDlg", "DownloadCenter"));
}

TEST_F(StartupGui, SecondInstanceShowsNoWindow) {
    // Holds the lock on the path RunApp uses for as long as the test runs, so the app must find it
    // taken.
    InstanceLock first(dir.file("UpdateDeck.lock"));
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_EQ(RunApp([](QDialog*) { ADD_FAILURE() << "a window opened"; }),
              StartupEnd::SecondInstance);
    EXPECT_TRUE(opened.empty());
}

// A second start while the login window is open: it ends, and the first copy's window in front
// comes forward.
TEST_F(StartupGui, ASecondStartBringsTheFirstWindowForward) {
    StartupEnd secondEnd = StartupEnd::LoginClosed;
    const StartupEnd firstEnd = RunApp([&](QDialog* window) {
        QTimer::singleShot(0, window, [&, window] {
            int argc = 1;
            char name[] = "updatedeck";
            char* argv[] = {name, nullptr};
            CUpdateDeckApp second(argc, argv, dir.file("UpdateDeck.lock"));
            UpdateSession session(dir.path());
            secondEnd = second.Run(session);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !raised.empty(); }, 10000));
            window->reject();
        });
    });
    EXPECT_EQ(secondEnd, StartupEnd::SecondInstance);
    EXPECT_EQ(firstEnd, StartupEnd::LoginClosed);
    EXPECT_EQ(raised, std::vector<std::string>{"CDloginDlg"});
}

// The real program: a second start ends at once and leaves the first one running.
TEST_F(StartupGui, SecondProgramEndsAtOnceAndTheFirstRunsOn) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Both processes share this private runtime folder, so they meet each other and not a copy the
    // user has running.
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.path()));
    const QStringList args = {"--app-dir", QString::fromStdString(dir.path())};
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(UPDATEDECK_GUI_BINARY, args);
    ASSERT_TRUE(first.waitForStarted());
    // The login window writes the locale's language while it opens: the lock is held by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dir.exists("SysConfig.ini"); }, 20000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(UPDATEDECK_GUI_BINARY, args);
    EXPECT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second start has to end quietly: exit code 0 and nothing on standard error.
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
    // Waits after asking the program to end, so that it is normally gone before the temporary
    // folder is cleaned up.
    first.terminate();
    first.waitForFinished(10000);
}

}  // namespace
}  // namespace updatedeck
