#pragma once

#include "ServiceRecords.h"
#include "SignedHeader.h"
#include "SoapEndpoints.h"
#include "SoapOutcome.h"

namespace updatedeck {

// The five operations of the product and software services, each a call with retries. Results
// are copies; a failed call leaves the value at its defaults. Tests replace this whole seam.
class SoapServiceClient {
  public:
    virtual ~SoapServiceClient() = default;

    virtual SoapResult<UserInfoResult> GetUserInfoBySerialNo(const SoapTarget& target,
                                                             const UserInfoRequest& request) = 0;
    virtual SoapResult<ProductDtoResult> GetRegisteredProductsForSlate(
        const SoapTarget& target, const SoapAccount& account,
        const RegisteredProductsRequest& request) = 0;
    virtual SoapResult<SlateSoftListResult> QueryLatestDiagSofts(
        const SoapTarget& target, const SoapAccount& account,
        const LatestDiagSoftsRequest& request) = 0;
    virtual SoapResult<SlateSoftListResult> QueryLatestPublicSofts(
        const SoapTarget& target, const SoapAccount& account,
        const LatestPublicSoftsRequest& request) = 0;
    virtual SoapResult<SlateSoftListResult> QueryHistoryDiagSofts(
        const SoapTarget& target, const SoapAccount& account,
        const HistoryDiagSoftsRequest& request) = 0;

    // Opens connections to `target` ahead of calls, so that `count` calls at once find theirs
    // open; returns once they are open or have failed. Nothing is sent and nothing reported:
    // the calls report their own failures. A client without kept connections does nothing.
    virtual void OpenConnections(const SoapTarget& target, int count) {
        (void)target;
        (void)count;
    }
};

}  // namespace updatedeck
