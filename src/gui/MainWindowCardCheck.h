#pragma once

#include <string>

#include "storage/CardContentCheck.h"

namespace updatedeck {

struct AppContext;
class CUpdateDeckDlg;
class LanguageTexts;
class MessageSink;

// The list's "Check card…": the chosen card read back against its install history on a worker,
// behind a progress dialog, then a report. The rows of the packages it found damaged are
// ticked, so the user sees what the next Download installs again.
class MainWindowCardCheck {
  public:
    MainWindowCardCheck(const AppContext& context, MessageSink& messages, CUpdateDeckDlg& window,
                        const LanguageTexts& texts);

    // Card mode with a card chosen: there is a card to check.
    bool Available() const;
    void Run();

  private:
    CardContentReport CheckWithProgress(const std::string& cardDrive);
    void TickDamagedRows(const CardContentReport& report);
    void ShowReport(const CardContentReport& report);
    std::string Text(const char* key) const;

    const AppContext& context_;
    MessageSink& messages_;
    CUpdateDeckDlg& window_;
    const LanguageTexts& texts_;
};

}  // namespace updatedeck
