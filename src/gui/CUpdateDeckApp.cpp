/*
 * Carries out the platform steps of start-up, passing itself to RunStartupSequence as the
 * StartupPlatform. The lock and any QApplication it creates are members, so they last as long as
 * this object. InitPlatform must precede the message box and both windows, which need a
 * QApplication.
 */
#include "CUpdateDeckApp.h"

#include <curl/curl.h>

#include <QMessageBox>

#include "AppIcon.h"
#include "CDloginDlg.h"
#include "CUpdateDeckDlg.h"
#include "QtText.h"
#include "app/ScriptLauncher.h"
#include "net/ProcessEndpoints.h"

namespace updatedeck {

CUpdateDeckApp::CUpdateDeckApp(int& argc, char** argv, std::string lockPath)
    : argc_(argc), argv_(argv), lock_(std::move(lockPath)) {}

CUpdateDeckApp::~CUpdateDeckApp() {
    // Cleanup pairs only with a curl_global_init that succeeded; a failed or skipped one leaves
    // nothing to undo.
    if (networkingReady_) {
        curl_global_cleanup();
    }
}

StartupEnd CUpdateDeckApp::Run(AppContext& context, const std::string& appDir) {
    return RunStartupSequence(*this, context, appDir);
}

bool CUpdateDeckApp::AcquireSingleInstance() {
    return lock_.TryAcquire();
}

bool CUpdateDeckApp::InitPlatform() {
    // An application object that already exists is reused and not owned here; application_ then
    // stays null.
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
    // Otherwise Qt guesses the format, and text containing tags could be rendered as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void CUpdateDeckApp::RunSetupScript(const std::string& scriptPath) {
    RunScriptDetached(scriptPath);
}

bool CUpdateDeckApp::RunLoginWindow(AppContext& context) {
    CDloginDlg::Seams seams;
    seams.discoverEndpoints = [&context] { DiscoverProcessEndpoints(context); };
    CDloginDlg login(context, std::move(seams));
    login.Open();
    if (onWindowOpening) {
        onWindowOpening(&login);
    }
    return login.exec() == QDialog::Accepted;
}

void CUpdateDeckApp::RunMainWindow(AppContext& context) {
    CUpdateDeckDlg main(context);
    main.Open();
    if (onWindowOpening) {
        onWindowOpening(&main);
    }
    // Closing the window or pressing Escape calls its exitProcess hook instead of ending this
    // loop.
    main.exec();
}

}  // namespace updatedeck
