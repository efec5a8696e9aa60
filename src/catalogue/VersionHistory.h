#pragma once

#include <optional>
#include <string>

#include "CacheWrites.h"
#include "CatalogueModel.h"
#include "CatalogueSession.h"
#include "VariantState.h"
#include "app/Failure.h"

namespace updatedeck {

using SoftListReply = SoapResult<SlateSoftListResult>;

// A history query's version list text ("V11.20,V11.10,"), empty when the query failed or found
// nothing; the failure when it brought no answer.
struct HistoryList {
    std::string list;
    std::optional<Failure> failure;
};

// Whether the history leaves a version out of the offered list: a BENZ version newer than
// V11.20, in the Benz family with radio 1071 or 1072 checked, unless the prefix is 97819.
bool LeavesVersionOut(const std::string& sessionSerial, VariantRadio checkedRadio,
                      const SlateSoft& version);

// One history query, split so that the call may run on any thread and its result is applied
// in order on the thread of the load.
class VersionHistory {
  public:
    VersionHistory(CatalogueModel& model, const CatalogueSession& session,
                   CatalogueServices services);

    // The service call; touches nothing else. Safe from several threads at once.
    SoftListReply Fetch(int softId, int lanId) const;
    // Reports a failure, records the versions in the map and the cache file, and gives the
    // version list. With `writes`, the cache entries are gathered there instead of written at
    // once.
    HistoryList Apply(int softId, int lanId, VariantRadio checkedRadio, const SoftListReply& reply,
                      CacheWrites* writes = nullptr) const;

  private:
    CatalogueModel& model_;
    const CatalogueSession& session_;
    CatalogueServices services_;
    SoapTarget target_;
};

// The failure report of the main window for a failed call.
void ReportFailedCall(const SoapCallOutcome& outcome, const CatalogueSession& session,
                      MessageSink& messages);

// The text of a list before its first comma.
std::string FirstVersion(const std::string& versionList);

}  // namespace updatedeck
