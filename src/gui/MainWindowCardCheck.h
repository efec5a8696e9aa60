#pragma once

#include <functional>
#include <string>

#include "download/CardRepairRun.h"
#include "storage/CardContentCheck.h"

class QWidget;

namespace updatedeck {

struct AppContext;
class CComboListCtrl;
class LanguageTexts;
class MessageSink;

// The main window as the card check reaches it, on the window's thread.
class CardCheckWindowView {
  public:
    virtual ~CardCheckWindowView() = default;
    // The progress dialog's parent.
    virtual QWidget& widget() = 0;
    virtual void RunBusy(const std::function<void()>& work) = 0;
    // The rows whose packages the check finds damaged are ticked there.
    virtual CComboListCtrl* list() = 0;
};

// Starts the repair of the packages a check found damaged; the outcome comes back on the
// window's thread.
using CardRepairStarter = std::function<void(
    const CardContentReport& before, std::function<void(const CardRepairRunOutcome&)> ended)>;

// The list's "Check card…": the chosen card read back against its install history on a worker,
// behind a progress dialog, then a report. The rows of the packages it found damaged are
// ticked, so the user sees what the next Download installs again; the report of a damaged card
// offers to repair just those.
class MainWindowCardCheck {
  public:
    MainWindowCardCheck(const AppContext& context, MessageSink& messages,
                        CardCheckWindowView& window, const LanguageTexts& texts,
                        CardRepairStarter startRepair = nullptr);

    // Card mode with a card chosen: there is a card to check.
    bool Available() const;
    void Run();

  private:
    CardContentReport CheckWithProgress(const std::string& cardDrive);
    void TickDamagedRows(const CardContentReport& report);
    // True when the user asked for the repair.
    bool ShowReport(const CardContentReport& report);
    bool ShowDamaged(const CardContentReport& report, const std::string& title);
    void ShowRepairEnd(const CardRepairRunOutcome& outcome);
    std::string Text(const char* key) const;

    const AppContext& context_;
    MessageSink& messages_;
    CardCheckWindowView& window_;
    const LanguageTexts& texts_;
    CardRepairStarter startRepair_;
};

}  // namespace updatedeck
