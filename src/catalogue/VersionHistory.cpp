#include "VersionHistory.h"

#include "CatalogueOutcome.h"
#include "CompareVersion.h"
#include "SerialParts.h"
#include "app/LanguageList.h"
#include "app/Texts.h"
#include "soap/SoapFailureReport.h"
#include "storage/LanguageCache.h"
#include "storage/StorageLayout.h"

namespace updatedeck {
namespace {

constexpr const char* kFilteredPackage = "BENZ";
constexpr const char* kNewestOffered = "V11.20";

}  // namespace

bool LeavesVersionOut(const std::string& sessionSerial, VariantRadio checkedRadio,
                      const SlateSoft& version) {
    // A version without a package id counts as "" here and so stays in the list.
    return IsBenzFamily(sessionSerial) &&
           (checkedRadio == VariantRadio::BenzObd || checkedRadio == VariantRadio::NoObd) &&
           version.softPackageID.value_or("") == kFilteredPackage &&
           CompareVersion(version.versionNo.value_or(""), kNewestOffered) &&
           !HasCheckBoxPrefix(sessionSerial);
}

Failure ReportFailedQuery(std::string_view operation, const SoapCallOutcome& outcome,
                          const CatalogueSession& session, MessageSink& messages, bool reachOnly) {
    Failure failure = FailedQuery(operation, outcome);
    const bool told =
        SoapFailureReport(outcome, SoapReportVariant::MainWindow, session.netFailureTexts, messages,
                          session.texts.messageBoxHint);
    if (!told && !reachOnly) {
        messages.ShowMessage(
            FillPlaceholders(session.texts.queryFailed, {failure.where, failure.why}),
            session.texts.messageBoxHint);
    }
    return failure;
}

// A text without a comma comes back whole, as find then gives npos; "V11.20,V11.10," gives
// "V11.20".
std::string FirstVersion(const std::string& versionList) {
    return versionList.substr(0, versionList.find(','));
}

VersionHistory::VersionHistory(CatalogueModel& model, const CatalogueSession& session,
                               CatalogueServices services, HistoryReport report)
    : model_(model),
      session_(session),
      services_(services),
      target_(HistoryDiagSoftsTarget(session.urls)),
      report_(report) {}

SoftListReply VersionHistory::Fetch(int softId, int lanId) const {
    const HistoryDiagSoftsRequest request{session_.serialNo, softId, lanId, kEnglishLanId};
    return services_.soap.QueryHistoryDiagSofts(target_, session_.account, request);
}

HistoryList VersionHistory::Apply(int softId, int lanId, VariantRadio checkedRadio,
                                  const SoftListReply& reply, CacheWrites* writes) const {
    if (!reply.outcome.succeeded) {
        return {{},
                ReportFailedQuery("queryHistoryDiagSofts", reply.outcome, session_,
                                  services_.messages, report_ == HistoryReport::ReachOnly)};
    }
    const std::vector<SlateSoft>& entries = reply.value.z593SlateSoft;
    if (reply.value.code != 0 || entries.empty()) {
        return {};
    }
    std::string list;
    std::vector<CachedVersion> versions;
    for (const SlateSoft& entry : entries) {
        const std::string versionNo = entry.versionNo.value_or("");
        versions.push_back({versionNo, entry.versionDetailId});
        if (!LeavesVersionOut(session_.serialNo, checkedRadio, entry)) {
            list += versionNo + ",";
        }
    }
    CacheWrites now;
    CacheWrites& gathered = writes ? *writes : now;
    gathered.Add(LanguageCacheFile(session_.appDir, lanId),
                 VersionHistoryEntries(softId, versions, list));
    model_.Locked([&](CatalogueState& state) {
        for (const SlateSoft& entry : entries) {
            InsertFirst(state.detailIdToName, std::to_string(entry.versionDetailId),
                        entry.softName.value_or(""));
        }
        // A cache file that cannot be written costs the download its version ids, not the
        // list; the run falls back to the newest version then.
        now.Flush();
    });
    return {list, std::nullopt};
}

}  // namespace updatedeck
