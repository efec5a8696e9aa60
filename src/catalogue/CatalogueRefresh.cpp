// The two worker-side paths of CatalogueQueries: the download run's per-language refresh and
// the history prefetch.
#include "CatalogueQueries.h"
#include "OrderedCalls.h"
#include "VersionHistory.h"
#include "app/ProfileFile.h"
#include "storage/StorageLayout.h"

namespace updatedeck {
namespace {

// One history query of the prefetch: a software and the language its versions are asked in.
struct HistoryJob {
    int softId = 0;
    int lanId = 0;
};

}  // namespace

CatalogueOutcome CatalogueQueries::RefreshLanguageCatalogue(const std::string& serial, int lanId,
                                                            const VariantState& variant) {
    CatalogueOutcome outcome;
    const auto latest =
        QueryLatestEntries(RefreshDiagSoftsTarget(session_.soapSettings), serial, lanId, outcome);
    if (!latest) {
        return outcome;
    }
    const std::vector<SlateSoft>& entries = *latest;
    const int count = static_cast<int>(entries.size());
    const VersionHistory history(model_, session_, services_);
    const std::string cacheFile = LanguageCacheFile(session_.appDir, lanId);
    CacheWrites writes;
    RunInOrder(
        count, session_.historiesInFlight,
        [&](int i) { return history.Fetch(entries[i].softId, entries[i].lanId); },
        [&](int i, const SoftListReply& historyReply) {
            const SlateSoft& entry = entries[i];
            HistoryList applied = history.Apply(entry.softId, entry.lanId, variant.checkedRadio,
                                                historyReply, &writes);
            if (applied.failure) {
                outcome.Add(std::move(*applied.failure));
            }
            const std::string& list = applied.list;
            const std::string softId = std::to_string(entry.softId);
            const std::string detailId = std::to_string(entry.versionDetailId);
            const std::string name = entry.softName.value_or("");
            model_.Locked([&](CatalogueState& state) {
                state.versionLists[i + 1] = list;
                state.softIds[i + 1] = entry.softId;
                InsertFirst(state.detailIdToName, detailId, name);
                writes.Add(cacheFile, {{softId, entry.versionNo.value_or(""), detailId}});
                InsertFirst(state.nameToSoftId, name, softId);
                InsertFirst(state.softIdToDetailId, softId, detailId);
            });
            return true;
        });
    model_.Locked([&writes](CatalogueState&) { writes.Flush(); });
    return outcome;
}

void CatalogueQueries::PrefetchHistories(VariantSource& variant, std::stop_token stop) {
    std::vector<HistoryJob> jobs;
    model_.Locked([&jobs](const CatalogueState& state) {
        for (int position = 1; position <= kVersionSlots && state.softIds[position] != 0;
             ++position) {
            for (int lanId : PrefetchLanguages()) {
                jobs.push_back({state.softIds[position], lanId});
            }
        }
    });
    const VersionHistory history(model_, session_, services_, HistoryReport::ReachOnly);
    CacheWrites writes;
    const auto flush = [&] { model_.Locked([&writes](CatalogueState&) { writes.Flush(); }); };
    const int languages = static_cast<int>(PrefetchLanguages().size());
    RunInOrder(
        static_cast<int>(jobs.size()), session_.historiesInFlight,
        [&](int i) { return history.Fetch(jobs[i].softId, jobs[i].lanId); },
        [&](int i, const SoftListReply& reply) {
            const VariantRadio radio = variant.CurrentVariant().checkedRadio;
            const bool found =
                !history.Apply(jobs[i].softId, jobs[i].lanId, radio, reply, &writes).list.empty();
            // A software's languages are written together, so a prefetch cut short by the end
            // of the program loses at most one software's.
            if ((i + 1) % languages == 0) {
                flush();
            }
            return found;
        },
        stop);
    flush();
}

}  // namespace updatedeck
