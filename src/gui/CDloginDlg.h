#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "app/AppContext.h"
#include "app/Texts.h"
#include "device/DeviceTimings.h"
#include "signin/CardList.h"
#include "signin/SignInFlow.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace updatedeck {

class DeviceChangeWatch;
class DriveList;
class GuiSignInUi;
class QtMessageSink;
class UpdateSession;

// What runs the login worker for a serial number, with the login window's texts; the default
// is the sign-in flow's, over the services of the session's URL table.
using LoginWindowWorker =
    std::function<void(const std::string& serial, const LanguageTexts& texts, GuiSignInUi& ui)>;

// What the login window works with besides the session; tests replace parts of it.
struct LoginWindowSeams {
    std::function<void()> discoverEndpoints;  // runs under the initialising window
    LoginWindowWorker worker;
    MessageSink* messages = nullptr;    // default: message boxes owned by the window
    const DriveList* drives = nullptr;  // default: the removable drives of the settings' roots
    DeviceTimings deviceTimings;
    int deviceCheckDelayMs = 500;
    bool watchDevices = true;
};

// The login window: the language of the user interface and the scanner's serial number. Check
// runs the login worker; the window ends with OK when the sign-in succeeds, with Cancel by its
// close box or Escape.
class CDloginDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kVersionSuffix = "(V1.02.003)";

    using Worker = LoginWindowWorker;
    using Seams = LoginWindowSeams;

    CDloginDlg(UpdateSession& session, Seams seams = {}, QWidget* parent = nullptr);
    ~CDloginDlg() override;

    // Everything that happens before the window is shown; call before exec().
    void Open();
    // Whether the first device check after Open() has run and the window shows its outcome.
    bool firstCheckDone() const { return firstCheckStarted_ && !busy_; }

    // Called with each prompt or account window the worker opens, before it runs.
    std::function<void(QDialog*)> onDialogOpening;

    QComboBox* languageBox() const { return languageBox_; }
    QComboBox* serialBox() const { return serialBox_; }
    QPushButton* checkButton() const { return checkButton_; }
    const CardList& cards() const { return flow_.Cards(); }
    std::string scannerPort() const { return flow_.ScannerPort(); }
    DeviceChangeWatch* deviceWatch() const { return watch_; }

  public slots:
    void checkSerial();
    void deviceChanged();
    // The system check's report, from the window's context menu.
    void showSystemCheck();

  protected:
    bool eventFilter(QObject* target, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private slots:
    void languageChanged(int index);
    void firstDeviceCheck();

  private:
    // The start of the serial box's entry in sight: the serial number before a card's path.
    void ShowEntryStart();
    void BuildLanguageBox();
    void ApplyTexts(const std::string& languageName);
    // `keepTyped`: the serial box holds text the user typed, which the check must not replace.
    void RunPresence(PresenceEffects (SignInFlow::*check)(), bool keepTyped = false);
    void ApplyPresence(const PresenceEffects& effects, bool keepTyped);
    void FinishLogin();
    LanguageTexts SystemCheckTexts() const;
    void OfferSystemCheck();

    UpdateSession& session_;
    AppContext& context_;  // the session's
    Seams seams_;
    std::unique_ptr<QtMessageSink> ownMessages_;
    MessageSink* messages_;
    LanguageTexts texts_;
    SignInFlow flow_;
    QLabel* languageLabel_;
    QComboBox* languageBox_;
    QLabel* serialLabel_;
    QComboBox* serialBox_;
    QPushButton* checkButton_;
    QAction* systemCheck_;
    QTimer* deviceTimer_;
    DeviceChangeWatch* watch_ = nullptr;
    bool firstCheckStarted_ = false;
    bool typedBeforeFirstCheck_ = false;
    bool busy_ = false;
    bool changePending_ = false;
};

}  // namespace updatedeck
