#pragma once

#include <memory>

#include "SoapServiceClient.h"
#include "SoapSettings.h"
#include "net/SocketsAhead.h"

namespace updatedeck {

// The operations over the SOAP runtime: one context per call, on the calling thread, carried by
// libcurl on a handle of the process's pool, so that calls one after another (or a worker's
// calls) go out on one kept connection. Calls may run on several threads at once.
class GsoapServiceClient : public SoapServiceClient {
  public:
    explicit GsoapServiceClient(SoapSettings settings)
        : settings_(std::move(settings)), ahead_(std::make_unique<SocketsAhead>()) {}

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
    std::unique_ptr<SocketsAhead> ahead_;
};

}  // namespace updatedeck
