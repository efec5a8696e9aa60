#include "CUpdateDeckApp.h"

#include <curl/curl.h>

#include <QMessageBox>

#include "AppIcon.h"
#include "CDloginDlg.h"
#include "CUpdateDeckDlg.h"
#include "QtText.h"
#include "app/InstanceDoorbell.h"
#include "app/ScriptLauncher.h"
#include "net/CurlHandlePool.h"
#include "net/ProcessEndpoints.h"
#include "session/UpdateSession.h"

namespace updatedeck {

CUpdateDeckApp::CUpdateDeckApp(int& argc, char** argv, std::string lockPath)
    : argc_(argc), argv_(argv), lock_(lockPath), doorbellPath_(DoorbellPathFor(lockPath)) {}

CUpdateDeckApp::~CUpdateDeckApp() {
    if (networkingReady_) {
        CurlHandlePool::Process().CloseIdle();
        curl_global_cleanup();
    }
}

StartupEnd CUpdateDeckApp::Run(UpdateSession& session) {
    return session.Start(*this);
}

// The second copy ends silently either way: where the first cannot be reached it simply stays
// where it is on the desktop.
bool CUpdateDeckApp::AcquireSingleInstance() {
    if (lock_.TryAcquire()) {
        return true;
    }
    RingRunningCopy(doorbellPath_);
    return false;
}

bool CUpdateDeckApp::InitPlatform() {
    if (!QApplication::instance()) {
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    QApplication::setApplicationName("UpdateDeck");
    QApplication::setWindowIcon(AppIcon());
    doorbell_ = std::make_unique<DoorbellServer>(raiseWindow);
    doorbell_->Listen(doorbellPath_);
    return true;
}

bool CUpdateDeckApp::InitNetworking() {
    networkingReady_ = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return networkingReady_;
}

void CUpdateDeckApp::ShowStartupFailure(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok);
    // Otherwise Qt guesses the format, and text containing tags could be rendered as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void CUpdateDeckApp::RunSetupScript(const std::string& scriptPath) {
    RunScriptDetached(scriptPath);
}

bool CUpdateDeckApp::RunLoginWindow(UpdateSession& session) {
    CDloginDlg::Seams seams;
    seams.discoverEndpoints = [&session] {
        DiscoverProcessEndpoints(session.context(), session.urls());
    };
    CDloginDlg login(session, std::move(seams));
    login.Open();
    if (onWindowOpening) {
        onWindowOpening(&login);
    }
    return login.exec() == QDialog::Accepted;
}

void CUpdateDeckApp::RunMainWindow(UpdateSession& session) {
    CUpdateDeckDlg main(session);
    main.Open();
    if (onWindowOpening) {
        onWindowOpening(&main);
    }
    main.exec();
}

}  // namespace updatedeck
