#include "CatalogueOpening.h"

#include <algorithm>

#include "CatalogueTexts.h"
#include "SerialParts.h"
#include "app/CliTexts.h"
#include "net/UrlTable.h"
#include "soap/GsoapServiceClient.h"
#include "storage/StorageLayout.h"

namespace updatedeck {
namespace {

constexpr const char* kSection = "UpdateDeckDlg";

CatalogueSession MakeCatalogueSession(const SessionState& session, const AppSettings& settings,
                                      const UrlTable& urls, const std::string& language,
                                      int historiesInFlight) {
    CatalogueSession catalogue;
    catalogue.appDir = session.appDir;
    catalogue.serialNo = session.serialNo;
    catalogue.account = {session.userId, session.token};
    // Endpoint discovery may still replace the table's entries, so every query looks them up.
    catalogue.urls = [&urls](const std::string& key) { return urls.Value(key); };
    catalogue.soapSettings = MakeSoapSettings(settings, session.appDir);
    catalogue.texts = ReadCatalogueTexts(LanguageFile(session.appDir, language));
    catalogue.netFailureTexts = session.netFailureTexts;
    catalogue.historiesInFlight = historiesInFlight;
    return catalogue;
}

}  // namespace

// OpeningVariant also uses this list to tell whether a language has a check box, so an id added
// here must have its box on the window.
const std::vector<int>& LanguageBoxIds() {
    static const std::vector<int> ids{kEnglishLanId, 4, 1, 3, 5, 1003, 6};
    return ids;
}

CatalogueOpening::CatalogueOpening(const SessionState& session, const AppSettings& settings,
                                   const UrlTable& urls, const std::string& language,
                                   CatalogueOpeningParts parts)
    : urls_(urls),
      appDir_(session.appDir),
      serialNo_(session.serialNo),
      serialText_(session.serialText),
      deviceConnected_(session.deviceConnected),
      messages_(parts.messages),
      language_(language),
      texts_(LanguageFile(session.appDir, language_)),
      uiLanId_(LanguageIdFor(session.appDir, language_)) {
    CatalogueSession catalogue =
        MakeCatalogueSession(session, settings, urls, language_, parts.historiesInFlight);
    SoapServiceClient* soap = parts.soap;
    if (!soap) {
        ownSoap_ = std::make_unique<GsoapServiceClient>(catalogue.soapSettings);
        soap = ownSoap_.get();
    }
    queries_ = std::make_unique<CatalogueQueries>(model_, std::move(catalogue),
                                                  CatalogueServices{*soap, messages_});
}

std::optional<Failure> CatalogueOpening::MakeWorkingFolders() {
    std::optional<Failure> failure = updatedeck::MakeWorkingFolders(appDir_);
    if (failure) {
        messages_.ShowMessage(texts_.Format(kSection, "CreateFileFailed", {failure->Text()}),
                              texts_.Get(kSection, "MessageBoxHint"));
    }
    return failure;
}

VariantLayout CatalogueOpening::Layout() const {
    return LayoutForSerial(serialNo_);
}

CombinationBox CatalogueOpening::Combination(bool obdMode) const {
    return ReadCombinationBox(appDir_, language_, ProductCode(serialNo_), obdMode);
}

// The combination box follows the radio passed in, not the model's obdMode, so the two can differ
// until the caller sets the mode.
VariantState CatalogueOpening::OpeningVariant(VariantRadio radio) const {
    VariantState variant;
    variant.layout = Layout().kind;
    variant.checkedRadio = radio;
    const CombinationBox box = Combination(IsObdRadio(radio));
    // A negative selection means the box has no choice, and combinationText keeps its default.
    if (box.selected >= 0) {
        variant.combinationText = box.items[box.selected];
    }
    const std::vector<int>& boxes = LanguageBoxIds();
    // An opening language without a box ticks nothing; with uiLanId_ 4 the selection becomes
    // {"4"}.
    if (variant.layout == VariantLayoutKind::CheckBoxes &&
        std::find(boxes.begin(), boxes.end(), uiLanId_) != boxes.end()) {
        variant.languageSelection = {std::to_string(uiLanId_)};
    }
    return variant;
}

SerialBoxChoice CatalogueOpening::OpeningSerial(CatalogueOutcome& outcome) {
    ProductList products;
    if (deviceConnected_) {
        products = queries_->LoadProductList();
        outcome.Merge(products.outcome);
        std::lock_guard lock(loadMutex_);
        productLoad_ = products.outcome;
    }
    return ChooseOpeningSerial(deviceConnected_, products.serials, serialNo_, serialText_);
}

CatalogueOutcome CatalogueOpening::LoadList(const std::string& serial, const VariantState& variant,
                                            CatalogueOutput output, const SignedInTarget& target) {
    CatalogueOutcome outcome = queries_->RunListLoad(serial, uiLanId_, variant, output, target);
    std::lock_guard lock(loadMutex_);
    lastLoad_ = outcome;
    return outcome;
}

CatalogueOutcome CatalogueOpening::listShort() const {
    std::lock_guard lock(loadMutex_);
    CatalogueOutcome outcome = productLoad_;
    outcome.Merge(lastLoad_);
    return outcome;
}

}  // namespace updatedeck
