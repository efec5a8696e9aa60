#include "GsoapServiceClient.h"

#include <algorithm>

#include "ServiceCalls.h"
#include "SoapRetry.h"
#include "app/TextCodec.h"
#include "net/CurlHandlePool.h"

namespace updatedeck {
namespace {

// Request texts go on the wire in the narrow encoding, exactly as they are signed.
UserInfoRequest Narrow(const UserInfoRequest& r) {
    return {WideToAnsi(r.serialNo)};
}
RegisteredProductsRequest Narrow(const RegisteredProductsRequest& r) {
    return {WideToAnsi(r.cc), WideToAnsi(r.productType)};
}
// The braces fill the members by position, so the order here must match the struct's declaration.
// The language IDs are passed through, as only texts need converting.
LatestDiagSoftsRequest Narrow(const LatestDiagSoftsRequest& r) {
    return {WideToAnsi(r.cc), WideToAnsi(r.serialNo), r.lanId, r.defaultLanId};
}
LatestPublicSoftsRequest Narrow(const LatestPublicSoftsRequest& r) {
    return {WideToAnsi(r.serialNo), r.lanId, r.defaultLanId};
}
HistoryDiagSoftsRequest Narrow(const HistoryDiagSoftsRequest& r) {
    return {WideToAnsi(r.serialNo), r.softId, r.lanId, r.defaultLanId};
}

// The request is converted once, before the first attempt, so that retries send identical texts.
// `attemptFn` makes a single try, writes into result.value and reports through hasResult whether
// the reply held a result; CallWithRetries decides whether to try again.
template <typename Result, typename Request, typename AttemptFn>
SoapResult<Result> Call(SoapCallContext& context, const Request& request, AttemptFn attemptFn) {
    SoapResult<Result> result;
    const Request narrow = Narrow(request);
    result.outcome = CallWithRetries(context, [&](SoapCallContext& ctx, bool& hasResult) {
        return attemptFn(ctx, narrow, result.value, hasResult);
    });
    // An attempt may have filled the value even though the call as a whole failed, so it is reset
    // and a failed call returns a default value.
    if (!result.outcome.succeeded) {
        result.value = Result{};
    }
    return result;
}

template <typename Result, typename Request, typename AttemptFn>
SoapResult<Result> SignedCall(SocketsAhead& ahead, const SoapSettings& settings,
                              const SoapTarget& target, const SoapAccount& account,
                              const Request& request, AttemptFn attemptFn) {
    if (target.unusable) {
        return {UnusableEndpointOutcome(target), Result{}};
    }
    SoapCallContext context(settings, target, MakeSignedHeader(account, request), account.token,
                            &ahead);
    return Call<Result>(context, request, attemptFn);
}

}  // namespace

SoapResult<UserInfoResult> GsoapServiceClient::GetUserInfoBySerialNo(
    const SoapTarget& target, const UserInfoRequest& request) {
    if (target.unusable) {
        return {UnusableEndpointOutcome(target), UserInfoResult{}};
    }
    SoapCallContext context(settings_, target, std::nullopt, {}, ahead_.get());
    return Call<UserInfoResult>(context, request, AttemptUserInfo);
}

SoapResult<ProductDtoResult> GsoapServiceClient::GetRegisteredProductsForSlate(
    const SoapTarget& target, const SoapAccount& account,
    const RegisteredProductsRequest& request) {
    return SignedCall<ProductDtoResult>(*ahead_, settings_, target, account, request,
                                        AttemptRegisteredProducts);
}

SoapResult<SlateSoftListResult> GsoapServiceClient::QueryLatestDiagSofts(
    const SoapTarget& target, const SoapAccount& account, const LatestDiagSoftsRequest& request) {
    return SignedCall<SlateSoftListResult>(*ahead_, settings_, target, account, request,
                                           AttemptLatestDiagSofts);
}

SoapResult<SlateSoftListResult> GsoapServiceClient::QueryLatestPublicSofts(
    const SoapTarget& target, const SoapAccount& account, const LatestPublicSoftsRequest& request) {
    return SignedCall<SlateSoftListResult>(*ahead_, settings_, target, account, request,
                                           AttemptLatestPublicSofts);
}

SoapResult<SlateSoftListResult> GsoapServiceClient::QueryHistoryDiagSofts(
    const SoapTarget& target, const SoapAccount& account, const HistoryDiagSoftsRequest& request) {
    return SignedCall<SlateSoftListResult>(*ahead_, settings_, target, account, request,
                                           AttemptHistoryDiagSofts);
}

// One connection is left for the caller's own first call, and those its handles keep count.
void GsoapServiceClient::OpenConnections(const SoapTarget& target, int count) {
    if (target.unusable || target.endpoint.empty()) {
        return;
    }
    const int held = CurlHandlePool::Process().Holding(
                         target.endpoint, SoapCallContext::Identity(settings_, target)) +
                     ahead_->Waiting();
    ahead_->Open(target.endpoint, count - std::max(held, 1), settings_.timeoutSeconds * 1000L);
}

}  // namespace updatedeck
