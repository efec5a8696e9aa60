/*
 * Turns URL-table entries and configured hosts into the endpoints of the SOAP calls. Table entries
 * pass through FromKey, while the refresh target and the default list are assembled from the hosts
 * in the settings.
 */
#include "SoapEndpoints.h"

#include "app/TextCodec.h"

namespace updatedeck {
namespace {

SoapTarget FromKey(const UrlLookup& lookup, const char* key, const char* suffix = "") {
    // A missing key without a suffix leaves the endpoint empty, which selects the default list.
    return SoapTarget{WideToAnsi(lookup(key) + suffix), true};
}

}  // namespace

SoapTarget UserInfoTarget(const UrlLookup& lookup) {
    // With the base key missing, only "/services/sysUserService" remains; that is not empty, so
    // the call is refused instead of using the default list.
    return FromKey(lookup, kUserServiceBaseKey, kUserServicePath);
}

SoapTarget RegisteredProductsTarget(const UrlLookup& lookup) {
    return FromKey(lookup, kProductServiceKey);
}

SoapTarget LatestDiagSoftsTarget(const UrlLookup& lookup) {
    return FromKey(lookup, kDiagSoftServiceKey);
}

SoapTarget LatestPublicSoftsTarget(const UrlLookup& lookup) {
    return FromKey(lookup, kPublicSoftServiceKey);
}

SoapTarget HistoryDiagSoftsTarget(const UrlLookup& lookup) {
    return FromKey(lookup, kHistoryDiagSoftServiceKey);
}

SoapTarget RefreshDiagSoftsTarget(const SoapSettings& settings) {
    return SoapTarget{"http://" + settings.productHost + "/services/z593SlateDiagSoftService",
                      false};
}

std::string DefaultEndpointList(const SoapSettings& settings) {
    const std::string product = "http://" + settings.productHost + "/services/";
    const std::string account = "http://" + settings.accountHost + "/services/";
    // The space ending each literal but the last is the separator, and SoapCallContext cuts at the
    // first one to choose the proxy.
    return product + "productService " + product + "sysProductService " + product +
           "sysUserService " + product + "z593SlateDiagSoftService " + product +
           "z593SlatePublicSoftService " + account + "bindingservice " + account + "loginservice " +
           account + "usersecurityservice";
}

}  // namespace updatedeck
