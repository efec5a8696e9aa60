#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "CatalogueModel.h"
#include "CatalogueQueries.h"
#include "CatalogueSession.h"
#include "SerialBox.h"
#include "VariantLayout.h"
#include "VariantState.h"
#include "app/AppSettings.h"
#include "app/Failure.h"
#include "app/LanguageList.h"
#include "app/MessageSink.h"
#include "app/SessionState.h"
#include "app/Texts.h"
#include "soap/SoapServiceClient.h"

namespace updatedeck {

class UrlTable;

// What the opening talks to outside the process.
struct CatalogueOpeningParts {
    MessageSink& messages;
    SoapServiceClient* soap = nullptr;  // empty: gSOAP with the settings' options
    int historiesInFlight = kHistoriesInFlight;
};

// The main window's catalogue from its opening on, as the window and the command line hold it:
// the language and its id, the working folders, the model, the service client and the queries.
// Both front-ends open it the same way, so they load the same lists and write the same cache
// files. Made on the thread that owns the session; it keeps its own copy of what it reads there.
class CatalogueOpening {
  public:
    // `urls`, the run's URL table, outlives the opening; `language` is the run's language.
    CatalogueOpening(const SessionState& session, const AppSettings& settings, const UrlTable& urls,
                     const std::string& language, CatalogueOpeningParts parts);
    CatalogueOpening(const CatalogueOpening&) = delete;
    CatalogueOpening& operator=(const CatalogueOpening&) = delete;

    // The download and staging folders the loads and runs write into. The folder and the
    // system's reason when one cannot be made: "CreateFileFailed" has been shown with them and
    // the opening goes no further.
    std::optional<Failure> MakeWorkingFolders();

    // The variant controls of the session's serial number.
    VariantLayout Layout() const;
    // The combination box for the OBDII or the NoOBDII radios.
    CombinationBox Combination(bool obdMode) const;
    // The variant at the opening with `radio` checked: its combination box's first choice, and
    // in the check box layout the box of the opening language ticked when there is one.
    VariantState OpeningVariant(VariantRadio radio) const;

    // The serial box at the opening. Device mode asks the service for the account's scanners,
    // so run it off the window's thread; failures are shown and added to `outcome`.
    SerialBoxChoice OpeningSerial(CatalogueOutcome& outcome);
    // A list load of `serial` in the opening language, with the installed versions of `target`.
    CatalogueOutcome LoadList(const std::string& serial, const VariantState& variant,
                              CatalogueOutput output, const SignedInTarget& target);

    // The queries that left the list shown short: the last load's, with the opening's product
    // query. A run installs the rows it finds in the list, so it cannot end as complete either.
    CatalogueOutcome listShort() const;

    const std::string& appDir() const { return appDir_; }
    const std::string& language() const { return language_; }
    const UrlTable& urls() const { return urls_; }
    const LanguageTexts& texts() const { return texts_; }
    int uiLanId() const { return uiLanId_; }
    CatalogueModel& model() { return model_; }
    CatalogueQueries& queries() { return *queries_; }
    const CatalogueQueries& queries() const { return *queries_; }

  private:
    const UrlTable& urls_;
    std::string appDir_;
    std::string serialNo_;
    std::string serialText_;
    bool deviceConnected_ = false;
    MessageSink& messages_;
    std::string language_;
    LanguageTexts texts_;
    int uiLanId_ = kEnglishLanId;
    CatalogueModel model_;
    std::unique_ptr<SoapServiceClient> ownSoap_;
    std::unique_ptr<CatalogueQueries> queries_;
    mutable std::mutex loadMutex_;  // a list loads off the window's thread
    CatalogueOutcome productLoad_;
    CatalogueOutcome lastLoad_;
};

// The language ids of the window's language check boxes, in their order on the window.
const std::vector<int>& LanguageBoxIds();

}  // namespace updatedeck
