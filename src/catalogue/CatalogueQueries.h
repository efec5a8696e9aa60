#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "CatalogueListView.h"
#include "CatalogueModel.h"
#include "CatalogueOutcome.h"
#include "CatalogueSession.h"
#include "InstalledColumn.h"
#include "VariantState.h"

namespace updatedeck {

// The list and the count label a load fills. The label counts the rows the list holds, so it
// says 0 while a load has emptied the list and grows with every row the load adds.
struct CatalogueOutput {
    CatalogueListView& list;
    CountLabel& count;
};

// The account's scanners for the serial box, and whether the query answered.
struct ProductList {
    std::vector<std::string> serials;  // in reply order
    CatalogueOutcome outcome;
};

// The catalogue queries of the main window over its model. Each operation may run on any
// thread; the model's lock is held for single steps only, never across a service call. The
// history queries of one operation run concurrently (CatalogueSession::historiesInFlight) and
// their results are applied strictly in reply order, so rows, slots, maps and cache files end
// as the one-by-one order leaves them.
class CatalogueQueries {
  public:
    CatalogueQueries(CatalogueModel& model, CatalogueSession session, CatalogueServices services);

    // The serial numbers registered to the account, in reply order, for the serial box; the
    // product type follows the session serial number's prefix. Failures are shown; no serial
    // is returned then.
    ProductList LoadProductList();

    // A list load: empty the list, the public load, then the diagnostic load. When the public
    // load leaves no row, an empty row 0 stands in for it, so diagnostic rows never take the
    // public package's place. The installed versions are those of `target`; the install
    // history is read once for the whole load. The outcome names every query that failed.
    CatalogueOutcome RunListLoad(const std::string& serial, int uiLanId,
                                 const VariantState& variant, CatalogueOutput output,
                                 const SignedInTarget& target = {});
    CatalogueOutcome LoadPublicCatalogue(const std::string& serial, int uiLanId,
                                         CatalogueOutput output, const InstalledColumn& installed);
    CatalogueOutcome LoadDiagCatalogue(const std::string& serial, int uiLanId,
                                       const VariantState& variant, CatalogueOutput output,
                                       const InstalledColumn& installed);

    // The version list text of one software in one language ("V11.20,V11.10,"), empty when
    // the query failed or found nothing; writes the language cache file.
    std::string QueryVersionHistory(int softId, int lanId, const VariantState& variant);

    // The download run's refresh for one language: slots, maps and cache files, no list change.
    CatalogueOutcome RefreshLanguageCatalogue(const std::string& serial, int lanId,
                                              const VariantState& variant);

    // Fills the cache files of eight languages for every listed software; ends at the first
    // empty history, when every position is done, or when `stop` is requested.
    void PrefetchHistories(VariantSource& variant, std::stop_token stop = {});

    // The choices of a row's version cell: the pieces of its version list between commas,
    // including the empty piece after the last comma.
    std::vector<std::string> VersionChoices(int row) const;

    const CatalogueSession& session() const { return session_; }

  private:
    // The newest entries of every diagnostic software in `lanId`, at most one per list position;
    // nothing when the call failed (reported and added to `outcome`) or the service refused it.
    std::optional<std::vector<SlateSoft>> QueryLatestEntries(const SoapTarget& target,
                                                             const std::string& serial, int lanId,
                                                             CatalogueOutcome& outcome);

    CatalogueModel& model_;
    CatalogueSession session_;
    CatalogueServices services_;
};

// Sets the count label to the rows the list holds now.
void ShowRowCount(CatalogueOutput output, const CatalogueTexts& texts);

// The prefetch's languages in order: English, French, Spanish, German, Dutch, Portuguese,
// Russian, Italian. Chinese is not prefetched.
const std::vector<int>& PrefetchLanguages();

}  // namespace updatedeck
