#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "MainWindowControls.h"
#include "MainWindowParts.h"
#include "MainWindowViews.h"
#include "app/AppContext.h"
#include "app/DesktopNotifier.h"
#include "catalogue/CatalogueModel.h"
#include "catalogue/InstalledColumn.h"
#include "device/MainDeviceCheck.h"
#include "session/MainWindowState.h"
#include "storage/CardEjector.h"

class QAbstractButton;

namespace updatedeck {

class QtMessageSink;

class CatalogueOpening;
class QtCatalogueList;
struct CatalogueStartResult;
class MainWindowCardCheck;
class MainWindowDevice;
class MainWindowDownload;
class UpdateSession;

// The download centre, opened after a successful login: the software list of the serial
// number, the vehicle variant and the download languages, the connected scanner. It builds its
// controls and wires them; what it decides lives in its state, and its flows reach it through
// their views.
class CUpdateDeckDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CUpdateDeckDlg(UpdateSession& session, MainWindowParts parts = {},
                            QWidget* parent = nullptr);
    ~CUpdateDeckDlg() override;

    // Everything that happens before the window is shown; call before exec().
    void Open();

    // The catalogue exists once Open has begun.
    CatalogueModel& model();
    // True while a download run started by the Download button goes on.
    bool downloading() const;

    // For tests and tools that drive the window as a person would.
    const MainWindowControls& controls() const { return controls_; }
    MainWindowState& state() { return state_; }
    MainWindowViews& views() { return views_; }

  public slots:
    void showAboutBox();
    // Checks the chosen card's files; in card mode with a card chosen only.
    void checkCard();
    // The system check's report, from the window's context menu.
    void showSystemCheck();
    // A device-change notification; notifications that come in a burst make one check.
    void deviceChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

  private slots:
    void variantClicked(QAbstractButton* button);
    void checkDevice();
    void FillChoices(int row, QStringList& choices);

  private:
    void WireControls();
    void ApplyTexts();
    void ApplyVariantLayout(const CatalogueStartResult& start);
    void FillCombinationBox();
    bool InitialLoad();
    void MakeFlows();
    void ListLoadOnWorker(const std::string& serial, const VariantState& variant,
                          const SignedInTarget& target);
    SignedInTarget InstalledTarget() const;
    void ApplyDeviceResult(const MainDeviceCheckResult& result);
    void SetDeviceLine(bool connected);
    void StartPrefetch();
    void StopPrefetch();
    void Quit();
    void StartDownload();
    bool IsOwnEditor(QObject* object) const;

    UpdateSession& session_;
    AppContext& context_;  // the session's
    MainWindowParts parts_;
    std::unique_ptr<QtMessageSink> ownMessages_;
    std::unique_ptr<DesktopNotifier> ownNotifier_;
    std::unique_ptr<CardEjector> ownEjector_;
    MainWindowControls controls_;
    std::unique_ptr<CatalogueOpening> catalogue_;
    // After the catalogue: the prefetch it holds reads the catalogue to its end.
    MainWindowState state_;
    MainWindowViews views_;
    std::unique_ptr<QtCatalogueList> listOutput_;
    std::unique_ptr<MainWindowDevice> device_;
    std::unique_ptr<MainWindowDownload> download_;
    std::unique_ptr<MainWindowCardCheck> cardCheck_;
};

}  // namespace updatedeck
