#pragma once

#include <memory>
#include <string>

#include "StartupPlatform.h"
#include "app/AppContext.h"
#include "app/Texts.h"
#include "device/ScannerConnection.h"
#include "net/UrlTable.h"

namespace updatedeck {

// One run of the program, as both front-ends hold it: the session state and the settings, the
// URL table endpoint discovery fills, the language every text of the run is read in, and the
// link to the scanner. Nothing of it is shared with another run, so two sessions (two tests,
// say) never see each other's addresses or port.
class UpdateSession {
  public:
    // Decides the run's language for the program folder `appDir`; the settings stay the
    // defaults until LoadSettings or Start.
    explicit UpdateSession(const std::string& appDir);
    UpdateSession(const UpdateSession&) = delete;
    UpdateSession& operator=(const UpdateSession&) = delete;
    ~UpdateSession();

    AppContext& context() { return context_; }
    const AppContext& context() const { return context_; }
    const std::string& appDir() const { return context_.session.appDir; }
    UrlTable& urls() { return urls_; }
    const UrlTable& urls() const { return urls_; }

    const std::string& language() const { return language_; }
    // The texts of the run's language file.
    const LanguageTexts& texts() const { return texts_; }
    // The user picked another language (the login window's box): every text read from now on
    // is in it.
    void SetLanguage(const std::string& name);

    // The program folder's settings, and the narrow encoding they name.
    void LoadSettings();

    // The run's link to the scanner under the settings' roots, with `ui` showing its messages
    // (none: it reopens quietly). Replaces an earlier one; `ui` outlives the connection.
    ScannerConnection& ConnectScanner(const DeviceUi* ui, ScannerConnectionParts parts = {});
    // The last connection made, or null.
    ScannerConnection* scanner() { return scanner_.get(); }
    // Its owner is done with `connection`: when it is still the run's, it goes, closing its port.
    void ReleaseScanner(const ScannerConnection& connection);

    // The program from start to end: one instance, the settings and the narrow encoding, the
    // set-up script, the network failure texts of the run's language, then the login window
    // and, when it ends with OK, the main window.
    StartupEnd Start(StartupPlatform& platform);

  private:
    AppContext context_;
    UrlTable urls_;
    std::string language_;
    LanguageTexts texts_;
    std::unique_ptr<ScannerConnection> scanner_;
};

}  // namespace updatedeck
