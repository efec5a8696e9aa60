#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "soap/SoapServiceClient.h"

namespace updatedeck::testing {

// The product and software services in memory as the main window tests use them: a public
// list, a diagnostic list and the histories by softId, the same in every language. Safe to call
// from several threads. (The catalogue tests have a fake of their own, with scripted replies.)
class FakeWindowCatalogueService : public SoapServiceClient {
  public:
    struct Entry {
        int softId;
        std::string name;
        std::string versionNo;
        std::vector<std::string> history;  // newest first; empty: the history query finds none
    };

    std::vector<Entry> publicEntries;
    std::vector<Entry> diagEntries;
    std::vector<std::string> registeredSerials;
    // Set: how every query of the diagnostic list fails.
    std::optional<SoapCallOutcome> diagFailure;
    // Called on the loading thread at each public query, to look at the window meanwhile.
    std::function<void()> duringPublicQuery;

    SoapResult<UserInfoResult> GetUserInfoBySerialNo(const SoapTarget&,
                                                     const UserInfoRequest&) override {
        return {Ok(), {}};
    }
    SoapResult<ProductDtoResult> GetRegisteredProductsForSlate(
        const SoapTarget&, const SoapAccount&, const RegisteredProductsRequest&) override {
        SoapResult<ProductDtoResult> result{Ok(), {}};
        for (const std::string& serial : registeredSerials) {
            ProductDto product;
            product.serialNo = serial;
            result.value.productDTOs.push_back(product);
        }
        return result;
    }
    SoapResult<SlateSoftListResult> QueryLatestDiagSofts(const SoapTarget&, const SoapAccount&,
                                                         const LatestDiagSoftsRequest&) override {
        if (diagFailure) {
            return {*diagFailure, {}};
        }
        return List(diagEntries);
    }
    SoapResult<SlateSoftListResult> QueryLatestPublicSofts(
        const SoapTarget&, const SoapAccount&, const LatestPublicSoftsRequest&) override {
        if (duringPublicQuery) {
            duringPublicQuery();
        }
        return List(publicEntries);
    }
    SoapResult<SlateSoftListResult> QueryHistoryDiagSofts(
        const SoapTarget&, const SoapAccount&, const HistoryDiagSoftsRequest& request) override {
        {
            std::lock_guard lock(mutex_);
            ++historyCalls;
        }
        SoapResult<SlateSoftListResult> result{Ok(), {}};
        result.value.hasSoftList = true;
        for (const Entry& entry : diagEntries) {
            if (entry.softId != request.softId) {
                continue;
            }
            int detail = entry.softId * 100;
            for (const std::string& version : entry.history) {
                result.value.z593SlateSoft.push_back(
                    Soft(entry.softId, entry.name, version, ++detail, request.lanId));
            }
        }
        return result;
    }

    int historyCalls = 0;

  private:
    static SoapCallOutcome Ok() { return {true, 0, std::nullopt, 1, std::nullopt}; }
    static SlateSoft Soft(int softId, const std::string& name, const std::string& version,
                          int detailId, int lanId) {
        SlateSoft soft;
        soft.softId = softId;
        soft.softName = name;
        soft.softPackageID = name;
        soft.versionNo = version;
        soft.versionDetailId = detailId;
        soft.lanId = lanId;
        soft.softUpdateTime = "2026-11-02 10:00:00";
        return soft;
    }
    static SoapResult<SlateSoftListResult> List(const std::vector<Entry>& entries) {
        SoapResult<SlateSoftListResult> result{Ok(), {}};
        result.value.hasSoftList = true;
        for (const Entry& entry : entries) {
            result.value.z593SlateSoft.push_back(
                Soft(entry.softId, entry.name, entry.versionNo, entry.softId * 100, 1001));
        }
        return result;
    }

    std::mutex mutex_;
};

}  // namespace updatedeck::testing
