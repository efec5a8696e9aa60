#pragma once

#include "SoapServiceClient.h"
#include "SoapSettings.h"

namespace updatedeck {

// The operations over the SOAP runtime: one context per call, on the calling thread.
class GsoapServiceClient : public SoapServiceClient {
  public:
    explicit GsoapServiceClient(SoapSettings settings) : settings_(std::move(settings)) {}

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

  private:
    SoapSettings settings_;
};

}  // namespace updatedeck
