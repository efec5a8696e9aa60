#include "SoapEndpoints.h"

#include "app/TextCodec.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

bool IsHttpAddress(const std::string& text) {
    return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

SoapTarget FromKey(const UrlLookup& lookup, const char* key, const char* suffix = "") {
    const std::string value = lookup(key);
    if (!IsHttpAddress(TrimBlanks(value))) {
        return SoapTarget{{}, true, SoapUnusableEndpoint{key, value}};
    }
    return SoapTarget{WideToAnsi(value + suffix), true};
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

SoapCallOutcome UnusableEndpointOutcome(const SoapTarget& target) {
    SoapCallOutcome outcome;
    outcome.unusableEndpoint = target.unusable;
    return outcome;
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
