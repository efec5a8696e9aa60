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

// Which failed history queries get a message: every one, or (a background prefetch, which the
// user did not ask for) only those of reaching the service.
enum class HistoryReport { EveryFailure, ReachOnly };

// One history query, split so that the call may run on any thread and its result is applied
// in order on the thread of the load.
class VersionHistory {
  public:
    VersionHistory(CatalogueModel& model, const CatalogueSession& session,
                   CatalogueServices services, HistoryReport report = HistoryReport::EveryFailure);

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
    HistoryReport report_;
};

// The failure report of the main window for a failed call of `operation`, and the failure the
// load keeps. A failure that report leaves without a message (a fault text it does not know, a
// reply without a result) is still told, naming the query and the fault's text; a load that
// came back short never looks complete. With `reachOnly`, only the report's own messages.
Failure ReportFailedQuery(std::string_view operation, const SoapCallOutcome& outcome,
                          const CatalogueSession& session, MessageSink& messages,
                          bool reachOnly = false);

// The text of a list before its first comma.
std::string FirstVersion(const std::string& versionList);

}  // namespace updatedeck
