#include "CUpdateDeckApp.h"

#include <curl/curl.h>

#include <QMessageBox>

#include "AppIcon.h"
#include "CDloginDlg.h"
#include "CUpdateDeckDlg.h"
#include "QtText.h"
#include "app/ScriptLauncher.h"
#include "net/ProcessEndpoints.h"
#include "session/UpdateSession.h"

namespace updatedeck {

CUpdateDeckApp::CUpdateDeckApp(int& argc, char** argv, std::string lockPath)
    : argc_(argc), argv_(argv), lock_(std::move(lockPath)) {}

CUpdateDeckApp::~CUpdateDeckApp() {
    if (networkingReady_) {
        curl_global_cleanup();
    }
}

StartupEnd CUpdateDeckApp::Run(UpdateSession& session) {
    return session.Start(*this);
}

bool CUpdateDeckApp::AcquireSingleInstance() {
    return lock_.TryAcquire();
}

bool CUpdateDeckApp::InitPlatform() {
    if (!QApplication::instance()) {
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    QApplication::setApplicationName("UpdateDeck");
    QApplication::setWindowIcon(AppIcon());
    return true;
}

bool CUpdateDeckApp::InitNetworking() {
    networkingReady_ = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return networkingReady_;
}

void CUpdateDeckApp::ShowStartupFailure(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok);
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
