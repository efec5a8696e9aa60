#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "DownloadRun.h"
#include "RunProgressText.h"
#include "app/AppContext.h"
#include "catalogue/CatalogueOpening.h"
#include "catalogue/VariantState.h"
#include "device/DeviceLink.h"
#include "device/DeviceUi.h"
#include "net/HttpOptions.h"
#include "net/HttpTransport.h"

namespace updatedeck {

// What the front-end's controls said when Download was pressed.
struct RunChoice {
    RunMode mode = RunMode::Card;
    std::string serialText;  // the serial box's text
    VariantState variant;
};

// Device mode: the scanner's link, and where the upgrade at the end of the run shows its
// messages and progress and enables the controls again.
struct RunScanner {
    DeviceLink& link;
    DeviceUi ui;
};

// What a front-end lends a run: its list, controls and messages, and its seams.
struct RunFrontEnd {
    DownloadRunList& list;
    DownloadRunUi& ui;
    MessageSink& messages;
    std::optional<RunScanner> scanner = std::nullopt;  // device mode only
    HttpTransport* transport = nullptr;                // empty: libcurl with the settings' options
    // Waits between tries; empty: sleeps.
    std::function<void(std::chrono::milliseconds)> pause = nullptr;
};

// The setup both front-ends start a run with: the account, the card and the catalogue's URL
// table's download addresses from the session, the code page from the settings, the language id and
// the texts of the catalogue's opening language.
// Where the run keeps whole packages for the program folder it works in.
std::string PackageStoreFolderFor(const std::string& appDir);

DownloadRunSetup MakeDownloadRunSetup(const AppContext& context, const CatalogueOpening& catalogue,
                                      const RunChoice& choice);

// The progress line's texts, in the catalogue's opening language.
RunProgressTexts ReadRunProgressTexts(const CatalogueOpening& catalogue);

// A download run with everything it needs. Made on the thread that owns the session when
// Download is pressed, it copies what it reads there; Run then goes on any one thread and
// reaches the front-end only through the objects it lent.
class DownloadRunAssembly {
  public:
    DownloadRunAssembly(const AppContext& context, CatalogueOpening& catalogue,
                        const RunChoice& choice, RunFrontEnd frontEnd);

    const DownloadRunSetup& setup() const { return setup_; }

    // The run, and in device mode the scanner's upgrade at its end, with the machine kept
    // awake meanwhile.
    DownloadRunOutcome Run();

  private:
    bool UpgradeScanner(bool announceSuccess);

    DownloadRunSetup setup_;
    SessionState session_;  // as it was when Download was pressed: the upgrade reads it
    HttpOptions httpOptions_;
    std::uint64_t storeMaxBytes_;
    CatalogueOpening& catalogue_;
    RunFrontEnd frontEnd_;
    std::string firmwareFailure_;
};

}  // namespace updatedeck
