#pragma once

#include <string>

#include "CacheWrites.h"
#include "CatalogueModel.h"
#include "CatalogueSession.h"
#include "VariantState.h"

namespace updatedeck {

using SoftListReply = SoapResult<SlateSoftListResult>;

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
    // version list text (empty when the query failed or found nothing). With `writes`, the
    // cache entries are gathered there instead of written at once.
    std::string Apply(int softId, int lanId, VariantRadio checkedRadio, const SoftListReply& reply,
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
