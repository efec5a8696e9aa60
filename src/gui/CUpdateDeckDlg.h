#pragma once

#include <QDialog>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppContext.h"
#include "app/ControlsEnabler.h"
#include "app/LanguageList.h"
#include "app/ProgressSink.h"
#include "app/Texts.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/CatalogueSession.h"
#include "catalogue/VariantState.h"
#include "device/DeviceTimings.h"
#include "device/MainDeviceCheck.h"
#include "download/DownloadRun.h"

class QAbstractButton;

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace updatedeck {

class CComboListCtrl;
class CUpdateDeckDlg;
class CatalogueQueries;
class Clock;
class DriveList;
class HttpTransport;
class MessageSink;
class QtCatalogueList;
class QtDownloadRunView;
class SerialPort;
class SoapServiceClient;
struct SerialBoxChoice;
class MainWindowDevice;

// What the main window talks to outside the process. Empty members get the real thing; tests
// put fakes in.
struct MainWindowParts {
    SoapServiceClient* soap = nullptr;
    MessageSink* messages = nullptr;
    SerialPort* port = nullptr;
    Clock* clock = nullptr;
    DeviceTimings deviceTimings{};
    // Looks for the scanner's port; empty: the settings' roots.
    std::function<std::string()> findDevicePort;
    // Ends the process at once; empty: _Exit.
    std::function<void(int)> exitProcess;
    // Replaces what the Download button starts; empty: the card-mode download run.
    std::function<void(CUpdateDeckDlg&)> startDownload;
    // The drives the card chooser offers; empty: this machine's.
    DriveList* drives = nullptr;
    // The download run's HTTP; empty: libcurl with the settings' options.
    HttpTransport* transport = nullptr;
    int historiesInFlight = kHistoriesInFlight;
    bool prefetch = true;
    // Follow the system's device-change notifications after the opening.
    bool watchDevices = true;
};

// The download centre, opened after a successful login: the software list of the serial
// number, the vehicle variant and the download languages, the connected scanner.
class CUpdateDeckDlg : public QDialog,
                       public VariantSource,
                       public ControlsEnabler,
                       public ProgressSink {
    Q_OBJECT
  public:
    explicit CUpdateDeckDlg(AppContext& context, MainWindowParts parts = {},
                            QWidget* parent = nullptr);
    ~CUpdateDeckDlg() override;

    // Everything that happens before the window is shown; call before exec().
    void Open();

    // Any thread.
    VariantState CurrentVariant() override;
    void SetControlsEnabled(bool enable) override;
    void SetRange(int lower, int upper) override;
    void SetStep(int step) override;
    void SetPosition(int position) override;

    CatalogueModel& model() { return model_; }
    CatalogueQueries* queries() const { return queries_.get(); }
    int uiLanId() const { return uiLanId_; }
    const MainDeviceState& deviceState() const { return deviceState_; }
    std::vector<std::string> languageSelection() const;

    CComboListCtrl* list() const { return list_; }
    QComboBox* serialBox() const { return serialBox_; }
    QComboBox* combinationBox() const { return combinationBox_; }
    QLabel* deviceLine() const { return deviceLine_; }
    QLabel* countLabel() const { return countLabel_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* progressText() const { return progressText_; }
    QPushButton* downloadButton() const { return downloadButton_; }
    QPushButton* quitButton() const { return quitButton_; }
    // True while a download run started by the Download button goes on.
    bool downloading() const { return !downloadDone_; }
    QRadioButton* radio(VariantRadio id) const;
    QCheckBox* languageCheckBox(int lanId) const;

  public slots:
    void showAboutBox();
    // A device-change notification; notifications that come in a burst make one check.
    void deviceChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private slots:
    void variantClicked(QAbstractButton* button);
    void languageToggled(int lanId, bool checked);
    void checkDevice();
    void FillChoices(int row, QStringList& choices);

  private:
    void BuildControls();
    void BuildVariantControls();
    void PlaceControls();
    bool ApplyTexts();
    void ApplyVariantLayout();
    void FillCombinationBox();
    void InitialLoad();
    void ListLoadOnWorker(const std::string& serial, const VariantState& variant);
    void FillSerialBox(const SerialBoxChoice& choice);
    void ApplyDeviceResult(const MainDeviceCheckResult& result);
    void SetDeviceLine(bool connected);
    void StartPrefetch();
    void StopPrefetch();
    void RunBusy(const std::function<void()>& work);
    void PublishVariant();
    void Quit();
    void StartDownload();
    void StartCardDownload();
    void StartDeviceDownload();
    DownloadRunSetup RunSetup(RunMode mode);
    void StartRun(const DownloadRunSetup& setup);
    // Device mode, every pass done: sends the staging folder to the scanner, on the run's thread.
    bool UpgradeScanner(const SessionState& session);
    bool ChooseCard();
    void StopDownload();
    bool IsOwnEditor(QObject* object) const;

    AppContext& context_;
    MainWindowParts parts_;
    LanguageTexts texts_;
    int uiLanId_ = kEnglishLanId;
    CatalogueModel model_;
    std::unique_ptr<SoapServiceClient> ownSoap_;
    std::unique_ptr<MessageSink> ownMessages_;
    std::unique_ptr<CatalogueQueries> queries_;
    std::unique_ptr<MainWindowDevice> device_;
    MainDeviceState deviceState_;

    QLabel* serialLabel_ = nullptr;
    QComboBox* serialBox_ = nullptr;
    QLabel* deviceLine_ = nullptr;
    QLabel* variantLabel_ = nullptr;
    std::map<VariantRadio, QRadioButton*> radios_;
    QComboBox* combinationBox_ = nullptr;
    std::map<int, QCheckBox*> languageBoxes_;
    CComboListCtrl* list_ = nullptr;
    std::unique_ptr<QtCatalogueList> listOutput_;
    QLabel* progressLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* progressText_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPushButton* quitButton_ = nullptr;
    QTimer* deviceTimer_ = nullptr;

    VariantRadio checkedRadio_ = VariantRadio::BenzObd;
    std::vector<std::string> languageSelection_;
    // The variant as workers read it, published by the window's thread at every change.
    mutable std::mutex variantMutex_;
    VariantState publishedVariant_;

    bool busy_ = false;
    bool deviceCheckPending_ = false;
    std::jthread prefetch_;
    std::atomic<bool> prefetchDone_{true};
    std::unique_ptr<QtDownloadRunView> runView_;
    std::unique_ptr<HttpTransport> ownTransport_;
    std::jthread download_;
    std::atomic<bool> downloadDone_{true};
};

}  // namespace updatedeck
