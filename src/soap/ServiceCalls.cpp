/*
 * Makes single tries of the product service's operations through the generated SOAP stubs. Each
 * Attempt function calls its stub with the context's runtime and endpoint, then hands the response
 * to Finish, which copies the result into the program's own records. The Copy overloads do that
 * field by field, keeping absent fields distinct from empty ones. Retrying is left to the caller.
 */
#include "ServiceCalls.h"

#include "soapH.h"

namespace updatedeck {
namespace {

// A null pointer means the reply lacked the field and becomes nullopt, while an empty string stays
// a present value. LoginWorker relies on this when it tests for a missing email or user name.
std::optional<std::string> Text(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// Same rule for numbers: an absent one becomes nullopt, so it cannot be mistaken for a real 0.
std::optional<int> Number(const int* number) {
    return number ? std::optional<int>(*number) : std::nullopt;
}

// The runtime takes request texts as writable pointers but never writes through them.
char* Out(const std::string& text) {
    // The pointer leads into `text` itself, so the string must stay alive and unchanged until the
    // SOAP call has returned.
    return const_cast<char*>(text.c_str());
}

UserInfoResult Copy(const ns1__UserInfoResult& in) {
    // Filled by position: the texts all have the same type, so swapping two of them would compile
    // and put values in the wrong fields.
    return UserInfoResult{in.code,        Text(in.data),   Text(in.message), Text(in.cc),
                          Text(in.email), Text(in.mobile), Text(in.userName)};
}

ProductDto Copy(const ns1__ProductDTO& in) {
    return ProductDto{Number(in.pdtState), Text(in.productConfigName), Text(in.serialNo),
                      Text(in.venderName)};
}

ProductDtoResult Copy(const ns1__ProductDTOResult& in) {
    ProductDtoResult out{in.code, Text(in.data), Text(in.message), {}};
    // A size of 0 skips the loop, so the array pointer is not touched for an empty list.
    for (int i = 0; i < in.__sizeproductDTOs; ++i) {
        out.productDTOs.push_back(Copy(in.productDTOs[i]));
    }
    return out;
}

SlateSoft Copy(const ns1__Z593SlateSoft& in) {
    SlateSoft out;
    out.diagVehicleType = Text(in.diagVehicleType);
    out.fileSize = Number(in.fileSize);
    out.freeUseEndTime = Text(in.freeUseEndTime);
    // lanId, softId and versionDetailId are taken over directly, without the absent-field handling
    // the optional fields get.
    out.lanId = in.lanId;
    out.purchased = Number(in.purchased);
    out.serverCurrentTime = Text(in.serverCurrentTime);
    out.softApplicableArea = Text(in.softApplicableArea);
    out.softExplain = Text(in.softExplain);
    out.softId = in.softId;
    out.softName = Text(in.softName);
    out.softPackageID = Text(in.softPackageID);
    out.softUpdateTime = Text(in.softUpdateTime);
    out.versionDetailId = in.versionDetailId;
    out.versionNo = Text(in.versionNo);
    return out;
}

SlateSoftListResult Copy(const ns1__Z593SlateSoftListResult& in) {
    SlateSoftListResult out{in.code, Text(in.data), Text(in.message), false, {}};
    // Two kinds of emptiness are kept apart: no list element leaves hasSoftList false, while a
    // list with no entries sets it to true and leaves the vector empty.
    if (const auto* list = in.z593SlateSoftList) {
        out.hasSoftList = true;
        for (int i = 0; i < list->__sizez593SlateSoft; ++i) {
            out.z593SlateSoft.push_back(Copy(list->z593SlateSoft[i]));
        }
    }
    return out;
}

// Status 0 is not enough: a reply without `return` leaves the result pointer empty.
template <typename Response, typename Result>
int Finish(int status, const Response& response, Result& result, bool& hasResult) {
    hasResult = status == SOAP_OK && response.return_ != nullptr;
    // Copying matters because the response's strings belong to the SOAP runtime, which may free
    // them once the call is cleaned up. Without a result, `result` keeps its former content, so
    // callers must look at hasResult first.
    if (hasResult) {
        result = Copy(*response.return_);
    }
    // The status goes back unchanged, so a reply with status 0 but no result can still be told
    // from a failed transfer.
    return status;
}

}  // namespace

int AttemptUserInfo(SoapCallContext& context, const UserInfoRequest& request,
                    UserInfoResult& result, bool& hasResult) {
    // A new response object for each try keeps data of an earlier attempt out of this one.
    ns1__getUserInfoBySerialNoResponse response;
    const int status = soap_call_ns1__getUserInfoBySerialNo(context.runtime(), context.endpoint(),
                                                            "", Out(request.serialNo), response);
    return Finish(status, response, result, hasResult);
}

int AttemptRegisteredProducts(SoapCallContext& context, const RegisteredProductsRequest& request,
                              ProductDtoResult& result, bool& hasResult) {
    ns1__getRegisteredProductsForSlateResponse response;
    const int status = soap_call_ns1__getRegisteredProductsForSlate(
        context.runtime(), context.endpoint(), "", Out(request.cc), Out(request.productType),
        response);
    return Finish(status, response, result, hasResult);
}

int AttemptLatestDiagSofts(SoapCallContext& context, const LatestDiagSoftsRequest& request,
                           SlateSoftListResult& result, bool& hasResult) {
    ns1__queryLatestDiagSoftsResponse response;
    const int status = soap_call_ns1__queryLatestDiagSofts(
        context.runtime(), context.endpoint(), "", Out(request.cc), Out(request.serialNo),
        request.lanId, request.defaultLanId, response);
    return Finish(status, response, result, hasResult);
}

int AttemptLatestPublicSofts(SoapCallContext& context, const LatestPublicSoftsRequest& request,
                             SlateSoftListResult& result, bool& hasResult) {
    ns1__queryLatestPublicSoftsResponse response;
    // The account's cc is not among the parameters here, unlike in the diagnostic query above,
    // although the client still signs the call with the account.
    const int status = soap_call_ns1__queryLatestPublicSofts(
        context.runtime(), context.endpoint(), "", Out(request.serialNo), request.lanId,
        request.defaultLanId, response);
    return Finish(status, response, result, hasResult);
}

int AttemptHistoryDiagSofts(SoapCallContext& context, const HistoryDiagSoftsRequest& request,
                            SlateSoftListResult& result, bool& hasResult) {
    ns1__queryHistoryDiagSoftsResponse response;
    // Takes the same parameters as the public query plus softId, which goes between the serial
    // number and the language IDs.
    const int status = soap_call_ns1__queryHistoryDiagSofts(
        context.runtime(), context.endpoint(), "", Out(request.serialNo), request.softId,
        request.lanId, request.defaultLanId, response);
    return Finish(status, response, result, hasResult);
}

}  // namespace updatedeck
