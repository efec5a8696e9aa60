/*
 * Runs catalogue loads against a fake SOAP service, a temporary program folder and a list in
 * memory. Load sets the model's mode, builds a query object over the fixture's own model, service
 * and message sink, and runs the load into `list`; Rows and CacheFile then read back what it left.
 * Query objects are made anew for each call, while model and folder last as long as the fixture,
 * so a later call sees what an earlier load stored.
 */
#include "CatalogueFixture.h"

#include "storage/StorageLayout.h"

namespace updatedeck::testing {

SoapResult<SlateSoftListResult> History(int softId, const std::string& name,
                                        std::vector<std::pair<std::string, int>> versions,
                                        const std::string& packageId) {
    std::vector<SlateSoft> entries;
    for (const auto& [versionNo, detailId] : versions) {
        entries.push_back(
            Soft(softId, name, versionNo, detailId, "2026-01-01 00:00:00", packageId));
    }
    return SoftList(std::move(entries));
}

CatalogueFixture::CatalogueFixture() {
    EnsureWorkingFolders(dir.path());
}

CatalogueSession CatalogueFixture::Session(const std::string& serial, int inFlight) const {
    CatalogueSession session;
    session.appDir = dir.path();
    session.serialNo = serial;
    session.account = {"10001", "tok"};
    session.urls = [](const std::string& key) { return "http://sim/" + key; };
    session.soapSettings.productHost = "product.invalid";
    session.texts = {"Total:",     "item(s)",         "Hint",        "Server error",
                     "No product", "Failed {1}: {2}", "(incomplete)"};
    session.netFailureTexts.serveTimeOut = "Timed out";
    // A fixed day makes the date of a row without one predictable: "2026-3-7".
    session.today = [] { return LocalDate{2026, 3, 7}; };
    session.historiesInFlight = inFlight;
    return session;
}

CatalogueQueries CatalogueFixture::Queries(const std::string& serial, int inFlight) {
    return CatalogueQueries(model, Session(serial, inFlight), {soap, messages});
}

CatalogueOutcome CatalogueFixture::Load(const std::string& serial, VariantRadio radio, int inFlight,
                                        const SignedInTarget& target) {
    // Model and variant both take their mode from `radio`, so they cannot disagree.
    model.SetObdMode(IsObdRadio(radio));
    VariantState variant;
    variant.checkedRadio = radio;
    return Queries(serial, inFlight).RunListLoad(serial, 1001, variant, {list, list}, target);
}

std::vector<std::string> CatalogueFixture::Rows() const {
    std::vector<std::string> rows;
    for (const ListRow& row : list.rows()) {
        rows.push_back(row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3]);
    }
    return rows;
}

std::string CatalogueFixture::CacheFile(int lanId) const {
    std::string bytes;
    ReadWholeFile(LanguageCacheFile(dir.path(), lanId), bytes);
    return bytes;
}

}  // namespace updatedeck::testing
