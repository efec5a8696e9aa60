/*
 * Builds the account header that goes with a signed request. MakeSignedHeader selects the
 * SignedValuesOf overload by request type, and SignValues reduces that list and the session token
 * to one digest.
 */
#include "SignedHeader.h"

#include "app/CMD5CHECK.h"
#include "app/TextCodec.h"

namespace updatedeck {

std::string SignValues(const std::vector<std::string>& values, const std::string& token) {
    std::string joined;
    for (const std::string& value : values) {
        joined += value;
    }
    joined += token;
    // The joined text is converted once, just before hashing, so the digest covers the narrow
    // bytes, not the UTF-8 ones.
    return CMD5CHECK::MD5String(WideToAnsi(joined).c_str());
}

std::vector<std::string> SignedValuesOf(const RegisteredProductsRequest& request) {
    return {request.cc, request.productType};
}

std::vector<std::string> SignedValuesOf(const LatestDiagSoftsRequest& request) {
    // Numbers are signed as plain decimal text: cc "7", serialNo "A1", lanId 1 and defaultLanId 2
    // join to "7A112" before the token. Reordering the entries changes the digest.
    return {request.cc, request.serialNo, std::to_string(request.lanId),
            std::to_string(request.defaultLanId)};
}

std::vector<std::string> SignedValuesOf(const LatestPublicSoftsRequest& request) {
    return {request.serialNo, std::to_string(request.lanId), std::to_string(request.defaultLanId)};
}

std::vector<std::string> SignedValuesOf(const HistoryDiagSoftsRequest& request) {
    return {request.serialNo, std::to_string(request.softId), std::to_string(request.lanId),
            std::to_string(request.defaultLanId)};
}

template <typename Request>
SignedHeader MakeSignedHeader(const SoapAccount& account, const Request& request) {
    return SignedHeader{WideToAnsi(account.userId),
                        SignValues(SignedValuesOf(request), account.token)};
}

// The template body is visible only here, so a further signed request type needs its own
// SignedValuesOf overload and a line in this list, or its callers fail to link.
template SignedHeader MakeSignedHeader(const SoapAccount&, const RegisteredProductsRequest&);
template SignedHeader MakeSignedHeader(const SoapAccount&, const LatestDiagSoftsRequest&);
template SignedHeader MakeSignedHeader(const SoapAccount&, const LatestPublicSoftsRequest&);
template SignedHeader MakeSignedHeader(const SoapAccount&, const HistoryDiagSoftsRequest&);

}  // namespace updatedeck
