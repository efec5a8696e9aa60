#include "CatalogueQueries.h"

#include <optional>
#include <thread>

#include "SerialParts.h"
#include "VersionHistory.h"
#include "app/LanguageList.h"
#include "soap/ProductType.h"

namespace updatedeck {
namespace {

constexpr int kServerErrorCode = 500;
constexpr int kNoProductCode = 662;

// The text after the last comma is kept as a piece, even an empty one: "V11.20,V11.10," gives
// "V11.20", "V11.10" and "", and an empty text gives one empty piece.
std::vector<std::string> SplitAfterCommas(const std::string& list) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos;
         start = comma + 1) {
        pieces.push_back(list.substr(start, comma - start));
    }
    pieces.push_back(list.substr(start));
    return pieces;
}

}  // namespace

const std::vector<int>& PrefetchLanguages() {
    static const std::vector<int> languages = {kEnglishLanId, 4, 5, 1, 9, 6, 3, 1003};
    return languages;
}

CatalogueQueries::CatalogueQueries(CatalogueModel& model, CatalogueSession session,
                                   CatalogueServices services)
    : model_(model), session_(std::move(session)), services_(services) {}

void ShowRowCount(CatalogueOutput output, const CatalogueTexts& texts) {
    output.count.SetText(CountLabelText(texts, output.list.RowCount()));
}

ProductList CatalogueQueries::LoadProductList() {
    constexpr const char* kOperation = "getRegisteredProductsForSlate";
    const RegisteredProductsRequest request{session_.account.userId,
                                            ProductTypeForSerial(session_.serialNo)};
    const auto reply = services_.soap.GetRegisteredProductsForSlate(
        RegisteredProductsTarget(session_.urls), session_.account, request);
    if (!reply.outcome.succeeded) {
        return {{}, {{ReportFailedQuery(kOperation, reply.outcome, session_, services_.messages)}}};
    }
    const CatalogueTexts& texts = session_.texts;
    switch (reply.value.code) {
        case 0: {
            ProductList products;
            for (const ProductDto& product : reply.value.productDTOs) {
                products.serials.push_back(product.serialNo.value_or(""));
            }
            return products;
        }
        case kServerErrorCode:
            services_.messages.ShowMessage(texts.serverError, texts.messageBoxHint);
            return {{}, {{RefusedQuery(kOperation, kServerErrorCode)}}};
        case kNoProductCode:
            services_.messages.ShowMessage(texts.userUnRegisterProduct, texts.messageBoxHint);
            return {};
        default:
            services_.messages.ShowMessage("Error Code: " + std::to_string(reply.value.code) + "," +
                                               reply.value.message.value_or(""),
                                           texts.messageBoxHint);
            return {{}, {{RefusedQuery(kOperation, reply.value.code)}}};
    }
}

CatalogueOutcome CatalogueQueries::RunListLoad(const std::string& serial, int uiLanId,
                                               const VariantState& variant, CatalogueOutput output,
                                               const SignedInTarget& target) {
    // The history queries go out several at once when the newest entries are known; their
    // connections open meanwhile, so that the handshakes overlap the public and the latest
    // queries instead of following them.
    std::jthread opener;
    if (session_.historiesInFlight > 1) {
        opener = std::jthread([this, historyEndpoint = HistoryDiagSoftsTarget(session_.urls)] {
            services_.soap.OpenConnections(historyEndpoint, session_.historiesInFlight);
        });
    }
    const InstalledColumn installed = InstalledColumn::Read(session_.appDir, target);
    output.list.ClearRows();
    model_.Locked([](CatalogueState& state) { state.rowPositions.clear(); });
    ShowRowCount(output, session_.texts);
    CatalogueOutcome outcome = LoadPublicCatalogue(serial, uiLanId, output, installed);
    if (output.list.RowCount() == 0) {
        output.list.InsertRow(0);
        model_.Locked([](CatalogueState& state) { state.rowPositions.assign(1, 0); });
        ShowRowCount(output, session_.texts);
    }
    outcome.Merge(LoadDiagCatalogue(serial, uiLanId, variant, output, installed));
    // The failed queries have been told one by one; the count keeps saying that the list is
    // short until a load brings it whole.
    if (!outcome.ok()) {
        output.count.SetText(CountLabelText(session_.texts, output.list.RowCount()) + " " +
                             session_.texts.listIncomplete);
    }
    return outcome;
}

std::string CatalogueQueries::QueryVersionHistory(int softId, int lanId,
                                                  const VariantState& variant) {
    const VersionHistory history(model_, session_, services_);
    return history.Apply(softId, lanId, variant.checkedRadio, history.Fetch(softId, lanId)).list;
}

std::vector<std::string> CatalogueQueries::VersionChoices(int row) const {
    const bool benzFamily = IsBenzFamily(session_.serialNo);
    const auto list = model_.Locked([&](const CatalogueState& state) -> std::optional<std::string> {
        const auto& positions = state.rowPositions;
        // A row the table does not know counts as its own position: with an empty table, row 3
        // means position 3, while row -1 stays -1 and is turned away below.
        const int position =
            row >= 0 && row < static_cast<int>(positions.size()) ? positions[row] : row;
        if (position <= 0 || position >= kVersionSlots) {
            return std::nullopt;  // the public row and empty rows offer nothing
        }
        // For the Benz family a shown SPRINTER or SMART entry decides the choices of each
        // diagnostic row, whichever is selected. SPRINTER is tested first and wins when both are
        // shown.
        if (benzFamily && state.sprinterShown == "SPRINTER") {
            return state.versionLists[3];
        }
        if (benzFamily && state.smartShown == "SMART") {
            return state.versionLists[2];
        }
        return state.versionLists[position];
    });
    // No list gives no choices, whereas an empty stored list gives a single empty choice.
    return list ? SplitAfterCommas(*list) : std::vector<std::string>{};
}

}  // namespace updatedeck
