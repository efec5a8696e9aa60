#pragma once

#include <memory>

#include "SoapRuntimePool.h"
#include "SoapServiceClient.h"
#include "SoapSettings.h"

namespace updatedeck {

// The operations over the SOAP runtime: one context per call, on the calling thread, with a
// runtime of the client's pool, so that calls one after another (or a worker's calls) go out
// on one kept connection. Calls may run on several threads at once.
class GsoapServiceClient : public SoapServiceClient {
  public:
    explicit GsoapServiceClient(SoapSettings settings)
        : settings_(std::move(settings)), runtimes_(std::make_unique<SoapRuntimePool>()) {}

    SoapResult<UserInfoResult> GetUserInfoBySerialNo(const SoapTarget& target,
                                                     const UserInfoRequest& request) override;
    SoapResult<ProductDtoResult> GetRegisteredProductsForSlate(
        const SoapTarget& target, const SoapAccount& account,
        const RegisteredProductsRequest& request) override;
    SoapResult<SlateSoftListResult> QueryLatestDiagSofts(
        const SoapTarget& target, const SoapAccount& account,
        const LatestDiagSoftsRequest& request) override;
    SoapResult<SlateSoftListResult> QueryLatestPublicSofts(
        const SoapTarget& target, const SoapAccount& account,
        const LatestPublicSoftsRequest& request) override;
    SoapResult<SlateSoftListResult> QueryHistoryDiagSofts(
        const SoapTarget& target, const SoapAccount& account,
        const HistoryDiagSoftsRequest& request) override;
    void OpenConnections(const SoapTarget& target, int count) override;

  private:
    SoapSettings settings_;
    std::unique_ptr<SoapRuntimePool> runtimes_;
};

}  // namespace updatedeck
