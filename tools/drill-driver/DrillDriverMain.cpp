// Drives the desktop program's main window for the fault drills: the same lock, the same window
// with its real parts (message boxes, the machine's drives, libcurl, the process exit of Quit),
// the user's clicks replaced by timers. See DrillUsage().
#include <curl/curl.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "DrillOptions.h"
#include "app/AppContext.h"
#include "app/AtomicFile.h"
#include "app/InstanceDoorbell.h"
#include "app/InstanceLock.h"
#include "app/NetFailureTexts.h"
#include "app/Texts.h"
#include "gui/CUpdateDeckDlg.h"
#include "gui/CUsbSelectDiskDlg.h"
#include "gui/DoorbellServer.h"
#include "net/AccountApi.h"
#include "net/CurlHttpTransport.h"
#include "net/HttpOptions.h"
#include "net/ProcessEndpoints.h"
#include "net/UrlTable.h"
#include "session/UpdateSession.h"

namespace updatedeck::drill {
namespace {

constexpr int kAlreadyRunning = 3;
constexpr int kSignInFailed = 4;
constexpr int kRunNotStarted = 5;
constexpr int kPollMs = 20;

// Written before a possible _Exit, which flushes nothing.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class PrintedMessages : public MessageSink {
  public:
    void ShowMessage(const std::string& text, const std::string& title) override {
        Say("message: " + title + ": " + text);
    }
};

bool SignIn(UpdateSession& session, const DrillOptions& options) {
    AppContext& context = session.context();
    DiscoverProcessEndpoints(context, session.urls());
    context.session.userName = options.user;
    context.session.loginPassword = options.password;
    CurlHttpTransport transport(HttpOptionsFor(context));
    PrintedMessages messages;
    AccountApi account(transport, session.urls(), context.session, messages);
    account.AllowPlainHttp(context.settings.network.allowPlainHttp);
    return account.AccountLogin() == "0";
}

// Answers what the run puts up modally, as a user would: the first card in the chooser, OK on
// every message box (its text goes to standard output).
void AnswerModalWindows() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* chooser = qobject_cast<CUsbSelectDiskDlg*>(modal)) {
        Say("card chooser: " + chooser->driveBox()->currentText().toStdString());
        chooser->okButton()->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Say("message: " + box->text().toStdString());
        box->accept();
    }
}

// Every way a user has to quit: the button, Escape and the close box.
void PressQuit(CUpdateDeckDlg& window) {
    window.controls().quitButton->click();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &escape);
    window.close();
}

void QuitDuringDownload(CUpdateDeckDlg& window) {
    if (!window.downloading()) {
        Say("download ended before Quit");
        PressQuit(window);
        return;
    }
    PressQuit(window);
    // A run keeps Quit disabled, so the window is still there: the process ends the way Quit
    // ends it, as when the session closes under a running download.
    Say(window.downloading() ? "quit refused during the download" : "download ended");
    ExitBetweenWrites(1);
}

void WhenDownloadEnds(CUpdateDeckDlg& window, int afterMs) {
    if (window.downloading()) {
        QTimer::singleShot(kPollMs, &window,
                           [&window, afterMs] { WhenDownloadEnds(window, afterMs); });
        return;
    }
    Say("download ended");
    // The window stays open (and the lock held) a while after the run when asked, so that a
    // drill's second copy started late in a short run still meets a running first one.
    QTimer::singleShot(afterMs, &window, [&window] { PressQuit(window); });
}

void StartDownload(CUpdateDeckDlg& window, const DrillOptions& options) {
    window.controls().downloadButton->click();
    if (!window.downloading()) {
        Say("the download did not start");
        std::_Exit(kRunNotStarted);
    }
    Say("download started");
    if (options.moment == DrillMoment::Download) {
        QTimer::singleShot(options.afterMs, &window, [&window] { QuitDuringDownload(window); });
    } else {
        WhenDownloadEnds(window, options.afterMs);
    }
}

int Drive(const DrillOptions& options) {
    const std::string lockPath = InstanceLock::DefaultLockPath("UpdateDeck");
    InstanceLock lock(lockPath);
    if (!lock.TryAcquire()) {
        Say("the program is running already");
        return kAlreadyRunning;
    }
    // As the program does: a second start mid-run raises this window.
    DoorbellServer doorbell([](QWidget* window) {
        Say("raised by a second start");
        DoorbellServer::BringForward(window);
    });
    doorbell.Listen(DoorbellPathFor(lockPath));
    curl_global_init(CURL_GLOBAL_DEFAULT);
    UpdateSession session(options.appDir);
    session.LoadSettings();
    AppContext& context = session.context();
    // The drills compare texts: a folder without a stored language runs in English.
    const std::string language = ReadStoredLanguage(options.appDir, "English");
    WriteStoredLanguage(options.appDir, language);
    session.SetLanguage(language);
    context.session.netFailureTexts = ReadNetFailureTexts(LanguageFile(options.appDir, language));
    if (!SignIn(session, options)) {
        Say("signing in failed");
        return kSignInFailed;
    }
    context.session.serialNo = context.session.serialText = options.serial;

    CUpdateDeckDlg window(session);
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, &AnswerModalWindows);
    answerer.start(kPollMs);
    window.Open();
    window.show();
    Say("main window open");
    if (options.moment == DrillMoment::Prefetch) {
        QTimer::singleShot(options.afterMs, &window, [&window] {
            Say("quit");
            PressQuit(window);
        });
    } else {
        QTimer::singleShot(0, &window, [&window, &options] { StartDownload(window, options); });
    }
    return window.exec();
}

}  // namespace
}  // namespace updatedeck::drill

int main(int argc, char** argv) {
    using namespace updatedeck::drill;
    DrillOptions options;
    if (!ParseDrillOptions(argc, argv, options)) {
        std::fputs(DrillUsage(), stderr);
        return 2;
    }
    QApplication application(argc, argv);
    return Drive(options);
}
