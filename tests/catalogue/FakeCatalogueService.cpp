/*
 * Answers the catalogue calls from public tables that a test fills in beforehand, and records what
 * was asked. Each query takes the mutex, notes part of its request and returns a copy of the
 * prepared result; the accessors hand back copies of those notes under the same mutex. The tables
 * are public and the mutex is private, so a test must finish filling them before other threads
 * start calling.
 */
#include "FakeCatalogueService.h"

#include <thread>

namespace updatedeck::testing {

SlateSoft Soft(int softId, const std::string& name, const std::string& versionNo,
               int versionDetailId, const std::string& updateTime, const std::string& packageId) {
    SlateSoft soft;
    soft.softId = softId;
    soft.lanId = 1001;
    soft.softName = name;
    soft.versionNo = versionNo;
    soft.versionDetailId = versionDetailId;
    soft.softUpdateTime = updateTime;
    soft.softPackageID = packageId;
    return soft;
}

// The call counts as succeeded whatever the code is, so a non-zero code stands for an answer from
// the service and not for a lost connection. hasSoftList stays true for an empty vector too.
SoapResult<SlateSoftListResult> SoftList(std::vector<SlateSoft> entries, int code) {
    SoapResult<SlateSoftListResult> result;
    result.outcome.succeeded = true;
    result.value.code = code;
    result.value.hasSoftList = true;
    result.value.z593SlateSoft = std::move(entries);
    return result;
}

SoapResult<SlateSoftListResult> FailedCall() {
    SoapResult<SlateSoftListResult> result;
    result.outcome.succeeded = false;
    result.outcome.status = 28;  // a connection that timed out
    result.outcome.attempts = 5;
    result.outcome.fault = SoapFaultRecord{"SOAP-ENV:Client", "Timeout"};
    return result;
}

SoapResult<UserInfoResult> FakeCatalogueService::GetUserInfoBySerialNo(const SoapTarget&,
                                                                       const UserInfoRequest&) {
    return {};
}

// Keeps the product type of the latest request only; an earlier one is overwritten.
SoapResult<ProductDtoResult> FakeCatalogueService::GetRegisteredProductsForSlate(
    const SoapTarget&, const SoapAccount&, const RegisteredProductsRequest& request) {
    std::lock_guard lock(mutex_);
    productType_ = request.productType;
    return products;
}

SoapResult<SlateSoftListResult> FakeCatalogueService::QueryLatestDiagSofts(
    const SoapTarget& target, const SoapAccount&, const LatestDiagSoftsRequest&) {
    std::lock_guard lock(mutex_);
    diagTargets_.push_back(target.endpoint);
    return diagSofts;
}

SoapResult<SlateSoftListResult> FakeCatalogueService::QueryLatestPublicSofts(
    const SoapTarget&, const SoapAccount&, const LatestPublicSoftsRequest& request) {
    std::lock_guard lock(mutex_);
    publicRequests_.push_back(request);
    return publicSofts;
}

SoapResult<SlateSoftListResult> FakeCatalogueService::QueryHistoryDiagSofts(
    const SoapTarget&, const SoapAccount&, const HistoryDiagSoftsRequest& request) {
    {
        // The lock ends with this block, before the delay. Held across the sleep, it would make
        // the queries wait for one another and replies could not overtake.
        std::lock_guard lock(mutex_);
        historyRequests_.push_back(request);
    }
    if (historyDelay) {
        std::this_thread::sleep_for(historyDelay(request.softId));
    }
    std::lock_guard lock(mutex_);
    // Noted after the delay and under the same lock as the lookup, so the list follows the order
    // in which replies are prepared, while historyRequests_ follows the order of arrival.
    replyOrder_.push_back(request.softId);
    const auto found = histories.find({request.softId, request.lanId});
    return found == histories.end() ? SoftList({}) : found->second;
}

std::vector<int> FakeCatalogueService::historyReplyOrder() const {
    std::lock_guard lock(mutex_);
    return replyOrder_;
}

std::vector<HistoryDiagSoftsRequest> FakeCatalogueService::historyRequests() const {
    std::lock_guard lock(mutex_);
    return historyRequests_;
}

std::vector<std::string> FakeCatalogueService::diagTargets() const {
    std::lock_guard lock(mutex_);
    return diagTargets_;
}

std::vector<LatestPublicSoftsRequest> FakeCatalogueService::publicRequests() const {
    std::lock_guard lock(mutex_);
    return publicRequests_;
}

std::string FakeCatalogueService::productType() const {
    std::lock_guard lock(mutex_);
    return productType_;
}

}  // namespace updatedeck::testing
