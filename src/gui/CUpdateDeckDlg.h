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

#include "MainWindowParts.h"
#include "app/AppContext.h"
#include "app/ControlsEnabler.h"
#include "app/LanguageList.h"
#include "app/ProgressSink.h"
#include "app/Texts.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/InstalledColumn.h"
#include "catalogue/VariantState.h"
#include "device/MainDeviceCheck.h"

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace updatedeck {

class QtMessageSink;

class CComboListCtrl;
class CatalogueOpening;
class CatalogueQueries;
class MessageSink;
class QtCatalogueList;
struct SerialBoxChoice;
struct CatalogueStartResult;
struct CombinationBox;
class MainWindowCardCheck;
class MainWindowDevice;
class MainWindowDownload;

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

    // The catalogue exists once Open has begun.
    CatalogueModel& model();
    CatalogueQueries* queries() const;
    int uiLanId() const;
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
    // The list's context menu item that reads the chosen card back against its history.
    QAction* checkCardAction() const { return checkCardAction_; }
    // True while a download run started by the Download button goes on.
    bool downloading() const;
    QRadioButton* radio(VariantRadio id) const;
    QCheckBox* languageCheckBox(int lanId) const;

    // Blocking work on a worker while the window repaints but takes no input; a device check
    // that comes meanwhile waits for it.
    void RunBusy(const std::function<void()>& work);

  public slots:
    void showAboutBox();
    // Checks the chosen card's files; in card mode with a card chosen only.
    void checkCard();
    // The system check's report, from the window's context menu.
    void showSystemCheck();
    // A device-change notification; notifications that come in a burst make one check.
    void deviceChanged();
    // A run's thread has ended, after its last message was dismissed: the progress goes back to
    // rest, and after a scanner run the device line and mode follow what is attached now.
    void runEnded(bool scannerRun);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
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
    void ApplyTexts();
    void ApplyVariantLayout(const CatalogueStartResult& start);
    void FillCombinationBox();
    void ShowCombination(const CombinationBox& box);
    bool InitialLoad();
    void MakeFlows();
    void ListLoadOnWorker(const std::string& serial, const VariantState& variant,
                          const SignedInTarget& target);
    SignedInTarget InstalledTarget() const;
    void FillSerialBox(const SerialBoxChoice& choice);
    void ApplyDeviceResult(const MainDeviceCheckResult& result);
    void SetDeviceLine(bool connected);
    bool ShowsSerial(const std::string& deviceSerialNo) const;
    void StartPrefetch();
    void StopPrefetch();
    void PublishVariant();
    void Quit();
    void StartDownload();
    void ResetProgress();
    bool IsOwnEditor(QObject* object) const;

    AppContext& context_;
    MainWindowParts parts_;
    std::unique_ptr<QtMessageSink> ownMessages_;
    std::unique_ptr<CatalogueOpening> catalogue_;
    std::unique_ptr<MainWindowDevice> device_;
    std::unique_ptr<MainWindowDownload> download_;
    std::unique_ptr<MainWindowCardCheck> cardCheck_;
    MainDeviceState deviceState_;

    QAction* systemCheck_ = nullptr;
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
    QAction* checkCardAction_ = nullptr;

    VariantRadio checkedRadio_ = VariantRadio::BenzObd;
    std::vector<std::string> languageSelection_;
    // The variant as workers read it, published by the window's thread at every change.
    mutable std::mutex variantMutex_;
    VariantState publishedVariant_;

    bool busy_ = false;
    bool deviceCheckPending_ = false;
    std::jthread prefetch_;
    std::atomic<bool> prefetchDone_{true};
};

}  // namespace updatedeck
