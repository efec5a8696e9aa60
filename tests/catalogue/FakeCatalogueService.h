#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "soap/SoapServiceClient.h"

namespace updatedeck::testing {

// A catalogue entry as the tests write it.
SlateSoft Soft(int softId, const std::string& name, const std::string& versionNo,
               int versionDetailId, const std::string& updateTime = "2026-05-01 10:00:00",
               const std::string& packageId = "");

SoapResult<SlateSoftListResult> SoftList(std::vector<SlateSoft> entries, int code = 0);
SoapResult<SlateSoftListResult> FailedCall();

// The product and software services in memory, answering from tables the test fills. Safe
// from several threads at once; a history answer may be held back for a while so that replies
// arrive out of order.
class FakeCatalogueService : public SoapServiceClient {
  public:
    SoapResult<ProductDtoResult> products;
    SoapResult<SlateSoftListResult> publicSofts = SoftList({});
    SoapResult<SlateSoftListResult> diagSofts = SoftList({});
    // (softId, lanId) -> history; a missing key answers an empty list.
    std::map<std::pair<int, int>, SoapResult<SlateSoftListResult>> histories;
    // How long the history of a softId is held back.
    std::function<std::chrono::milliseconds(int softId)> historyDelay;

    SoapResult<UserInfoResult> GetUserInfoBySerialNo(const SoapTarget&,
                                                     const UserInfoRequest&) override;
    SoapResult<ProductDtoResult> GetRegisteredProductsForSlate(
        const SoapTarget&, const SoapAccount&, const RegisteredProductsRequest& request) override;
    SoapResult<SlateSoftListResult> QueryLatestDiagSofts(
        const SoapTarget& target, const SoapAccount&,
        const LatestDiagSoftsRequest& request) override;
    SoapResult<SlateSoftListResult> QueryLatestPublicSofts(
        const SoapTarget&, const SoapAccount&, const LatestPublicSoftsRequest& request) override;
    SoapResult<SlateSoftListResult> QueryHistoryDiagSofts(
        const SoapTarget&, const SoapAccount&, const HistoryDiagSoftsRequest& request) override;

    // softIds of the history replies in the order they were sent back.
    std::vector<int> historyReplyOrder() const;
    std::vector<HistoryDiagSoftsRequest> historyRequests() const;
    std::vector<std::string> diagTargets() const;
    std::vector<LatestPublicSoftsRequest> publicRequests() const;
    std::string productType() const;

  private:
    mutable std::mutex mutex_;
    std::vector<int> replyOrder_;
    std::vector<HistoryDiagSoftsRequest> historyRequests_;
    std::vector<std::string> diagTargets_;
    std::vector<LatestPublicSoftsRequest> publicRequests_;
    std::string productType_;
};

}  // namespace updatedeck::testing
