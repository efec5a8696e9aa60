// The two list loads of CatalogueQueries: the public package and the diagnostic software.
#include <algorithm>
#include <cstdio>

#include "CatalogueQueries.h"
#include "OrderedCalls.h"
#include "RowPlacement.h"
#include "VersionHistory.h"
#include "app/LanguageList.h"
#include "storage/InstalledVersions.h"

namespace updatedeck {
namespace {

constexpr int kChineseLanId = 1002;
constexpr int kServerErrorCode = 500;
constexpr int kNoPublicSoftCode = 405;

std::string WithoutQuestionMarks(std::string name) {
    std::erase(name, '?');
    return name;
}

// Cuts the time off: "2024-03-07 10:15:00" gives "2024-03-07". Without a space, find returns npos
// and substr keeps the whole text.
std::string UpToFirstSpace(const std::string& text) {
    return text.substr(0, text.find(' '));
}

// Month and day get no leading zero: 7 March 2024 gives "2024-3-7". Three 32-bit numbers, two
// dashes and the terminator need at most 36 bytes, so 40 are enough.
std::string DateText(const LocalDate& date) {
    char text[40];
    std::snprintf(text, sizeof text, "%d-%d-%d", date.year, date.month, date.day);
    return text;
}

// "NoOBD" at the very start does not count: such a name belongs to the OBDII group.
bool IsObdGroup(const std::string& name) {
    const std::size_t found = name.find("NoOBD", 1);
    return found == std::string::npos;
}

// Inserts the row and keeps the row-to-position table in step with the list.
int InsertListRow(CatalogueModel& model, CatalogueListView& list, int index, int position) {
    // Called before the lock is taken, because the window's implementation waits for its own
    // thread and the catalogue should not be held during that wait.
    const int at = list.InsertRow(index);
    model.Locked([at, position](CatalogueState& state) {
        auto& positions = state.rowPositions;
        // Clamped so that a row beyond the table is appended instead of forming an invalid
        // iterator: with 2 positions held, row 5 goes in at 2.
        const std::size_t where =
            std::min<std::size_t>(static_cast<std::size_t>(at), positions.size());
        positions.insert(positions.begin() + static_cast<std::ptrdiff_t>(where), position);
    });
    return at;
}

void SetRow(CatalogueListView& list, int row, const std::array<std::string, 4>& cells,
            const InstalledColumn& installed) {
    for (int column = 0; column < kListColumnCount; ++column) {
        list.SetCell(row, column, cells[column]);
    }
    list.SetInstalledFromThisPc(
        row, !cells[kInstalledColumn].empty() && !installed.Known(cells[kNameColumn]));
}

}  // namespace

// Only reply code 0 reaches the entries. A failed call and code 500 return an outcome with a
// failure in it; the other non-zero codes return an empty one, and of these only kNoPublicSoftCode
// touches the list.
CatalogueOutcome CatalogueQueries::LoadPublicCatalogue(const std::string& serial, int uiLanId,
                                                       CatalogueOutput output,
                                                       const InstalledColumn& installed) {
    constexpr const char* kOperation = "queryLatestPublicSofts";
    const LatestPublicSoftsRequest request{
        serial, uiLanId == kChineseLanId ? kChineseLanId : kEnglishLanId, kEnglishLanId};
    const auto reply = services_.soap.QueryLatestPublicSofts(LatestPublicSoftsTarget(session_.urls),
                                                             session_.account, request);
    if (!reply.outcome.succeeded) {
        return {{ReportFailedQuery(kOperation, reply.outcome, session_, services_.messages)}};
    }
    if (reply.value.code == kServerErrorCode) {
        services_.messages.ShowMessage(session_.texts.serverError, session_.texts.messageBoxHint);
        return {{RefusedQuery(kOperation, kServerErrorCode)}};
    }
    if (reply.value.code == kNoPublicSoftCode) {
        InsertListRow(model_, output.list, 0, 0);
        ShowRowCount(output, session_.texts);
        return {};
    }
    if (reply.value.code != 0) {
        return {};
    }
    // Emptied only once a usable reply is in, so a failed query leaves the earlier names in place.
    model_.Locked([](CatalogueState& state) { state.nameToSoftId.clear(); });
    const bool obdMode = model_.obdMode();
    const std::vector<SlateSoft>& entries = reply.value.z593SlateSoft;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const SlateSoft& entry = entries[k];
        const std::string name = WithoutQuestionMarks(entry.softName.value_or(""));
        if (IsObdGroup(name) == obdMode) {
            const std::string date = entry.softUpdateTime ? UpToFirstSpace(*entry.softUpdateTime)
                                                          : DateText(session_.today());
            InsertListRow(model_, output.list, static_cast<int>(k), 0);
            // Every shown entry writes row 0: the service sends one entry per group.
            SetRow(output.list, 0,
                   {name, entry.versionNo.value_or(""), installed.Version(name), date}, installed);
            model_.Locked([&](CatalogueState& state) {
                InsertFirst(state.nameToSoftId, name, std::to_string(entry.softId));
                InsertFirst(state.detailIdToName, std::to_string(entry.versionDetailId), name);
            });
            ShowRowCount(output, session_.texts);
        }
    }
    return {};
}

// Returns nullopt when the load is to stop. A failed call adds its failure to `outcome`, a
// non-zero reply code adds none. An empty vector is a valid answer, not a stop.
std::optional<std::vector<SlateSoft>> CatalogueQueries::QueryLatestEntries(
    const SoapTarget& target, const std::string& serial, int lanId, CatalogueOutcome& outcome) {
    const LatestDiagSoftsRequest request{session_.account.userId, serial, lanId, kEnglishLanId};
    auto reply = services_.soap.QueryLatestDiagSofts(target, session_.account, request);
    if (!reply.outcome.succeeded) {
        outcome.Add(
            ReportFailedQuery("queryLatestDiagSofts", reply.outcome, session_, services_.messages));
        return std::nullopt;
    }
    if (reply.value.code != 0) {
        return std::nullopt;
    }
    std::vector<SlateSoft> entries = std::move(reply.value.z593SlateSoft);
    // Positions count from 1, so the entry at index kLastPosition - 1 is the last to get one;
    // later entries are dropped.
    if (entries.size() > static_cast<std::size_t>(kLastPosition)) {
        entries.resize(kLastPosition);
    }
    return entries;
}

CatalogueOutcome CatalogueQueries::LoadDiagCatalogue(const std::string& serial, int uiLanId,
                                                     const VariantState& variant,
                                                     CatalogueOutput output,
                                                     const InstalledColumn& installed) {
    // Cleared before the query, so a load that fails early leaves no names from the load before.
    model_.Locked([](CatalogueState& state) {
        state.sprinterShown.clear();
        state.smartShown.clear();
    });
    CatalogueOutcome outcome;
    const auto latest =
        QueryLatestEntries(LatestDiagSoftsTarget(session_.urls), serial, uiLanId, outcome);
    if (!latest) {
        return outcome;
    }
    const std::vector<SlateSoft>& entries = *latest;
    const int count = static_cast<int>(entries.size());
    const VersionHistory history(model_, session_, services_);
    CacheWrites writes;
    int listed = 0;
    // Fetches may overlap, up to historiesInFlight, but the second callback has to run for one
    // entry at a time and in the service's order: it changes `listed`, `outcome` and `writes`
    // without a lock, and placement looks at the lists at positions 2 and 3.
    RunInOrder(
        count, session_.historiesInFlight,
        [&](int i) { return history.Fetch(entries[i].softId, entries[i].lanId); },
        [&](int i, const SoftListReply& historyReply) {
            const SlateSoft& entry = entries[i];
            const int position = i + 1;
            HistoryList applied = history.Apply(entry.softId, entry.lanId, variant.checkedRadio,
                                                historyReply, &writes);
            // A failed history is noted but does not drop the entry by itself; the list that Apply
            // returned decides.
            if (applied.failure) {
                outcome.Add(std::move(*applied.failure));
            }
            const std::string& list = applied.list;
            PlacementInput in;
            in.sessionSerial = session_.serialNo;
            in.checkedRadio = variant.checkedRadio;
            in.position = position;
            const bool listedEntry = model_.Locked([&](CatalogueState& state) {
                // Stored even when empty, so no older list stays at this position. It comes before
                // the reads below, so entries 2 and 3 find their own list there.
                state.versionLists[position] = list;
                if (list.empty()) {
                    return false;
                }
                state.softIds[position] = entry.softId;
                in.firstAtSmartPlace = FirstVersion(state.versionLists[2]);
                in.firstAtSprinterPlace = FirstVersion(state.versionLists[3]);
                return true;
            });
            if (!listedEntry) {
                return true;
            }
            // Counts entries with a history, not positions: if the second of three has an empty
            // list, the third has position 3 but listedCount 2. An entry that then gets no
            // placement has still been counted.
            in.listedCount = ++listed;
            in.name = ShownSoftwareName(entry.softName.value_or(""));
            in.firstVersion = FirstVersion(list);
            in.versionNo = entry.versionNo.value_or("");
            const auto placement = PlaceDiagEntry(in);
            if (!placement) {
                return true;
            }
            // The cells go to the row returned, not to rowIndex, as an index beyond the end is
            // appended: 9 in a list of 4 rows gives row 4.
            const int row = InsertListRow(model_, output.list, placement->rowIndex, position);
            SetRow(output.list, row,
                   {in.name, placement->column1, installed.Version(in.name),
                    UpToFirstSpace(entry.softUpdateTime.value_or(""))},
                   installed);
            model_.Locked([&](CatalogueState& state) {
                // Overwritten by each placed entry, so after the load it holds the version of the
                // last one placed.
                state.lastVersion = in.versionNo;
                InsertFirst(state.nameToSoftId, in.name, std::to_string(entry.softId));
                InsertFirst(state.softIdToDetailId, std::to_string(entry.softId),
                            std::to_string(entry.versionDetailId));
                if (placement->sprinterShown) {
                    state.sprinterShown = in.name;
                }
                if (placement->smartShown) {
                    state.smartShown = in.name;
                }
            });
            ShowRowCount(output, session_.texts);
            return true;
        });
    // CacheWrites does not write on destruction, so without this call the gathered entries would
    // be lost. One flush after the last history replaces a write per entry.
    model_.Locked([&writes](CatalogueState&) { writes.Flush(); });
    return outcome;
}

}  // namespace updatedeck
