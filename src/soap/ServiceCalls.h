#pragma once

#include "ServiceRecords.h"
#include "SoapCallContext.h"

namespace updatedeck {

// One attempt of each operation over the generated serialisers. Requests hold narrow text
// here. On a reply with a `return` element the result is copied into `result` and `hasResult`
// is set; the status of the runtime is returned.
int AttemptUserInfo(SoapCallContext& context, const UserInfoRequest& request,
                    UserInfoResult& result, bool& hasResult);
int AttemptRegisteredProducts(SoapCallContext& context, const RegisteredProductsRequest& request,
                              ProductDtoResult& result, bool& hasResult);
int AttemptLatestDiagSofts(SoapCallContext& context, const LatestDiagSoftsRequest& request,
                           SlateSoftListResult& result, bool& hasResult);
int AttemptLatestPublicSofts(SoapCallContext& context, const LatestPublicSoftsRequest& request,
                             SlateSoftListResult& result, bool& hasResult);
int AttemptHistoryDiagSofts(SoapCallContext& context, const HistoryDiagSoftsRequest& request,
                            SlateSoftListResult& result, bool& hasResult);

}  // namespace updatedeck
