#pragma once

#include <functional>
#include <optional>
#include <string>

#include "SoapOutcome.h"
#include "SoapSettings.h"

namespace updatedeck {

// Looks up one key of the session's URL table; empty when the key is missing. The caller
// supplies it, so this library does not depend on how the table is loaded.
using UrlLookup = std::function<std::string(const std::string& key)>;

// URL-table keys of the call sites.
//   getUserInfoBySerialNo         "api_z593" + "/services/sysUserService"
//   getRegisteredProductsForSlate "productservice__"
//   queryLatestDiagSofts          "z593slatediagsoftservice__" (the per-language refresh of the
//                                 download run uses the fixed endpoint below instead)
//   queryLatestPublicSofts        "z593slatepublicsoftservice__"
//   queryHistoryDiagSofts         "queryLatestDiagSofts": the service answers history queries
//                                 there, not at the "queryHistoryDiagSofts" entry
inline constexpr const char* kUserServiceBaseKey = "api_z593";
inline constexpr const char* kUserServicePath = "/services/sysUserService";
inline constexpr const char* kProductServiceKey = "productservice__";
inline constexpr const char* kDiagSoftServiceKey = "z593slatediagsoftservice__";
inline constexpr const char* kPublicSoftServiceKey = "z593slatepublicsoftservice__";
inline constexpr const char* kHistoryDiagSoftServiceKey = "queryLatestDiagSofts";

// A SOAP endpoint: the URL (empty: the default endpoint list) and whether the TLS client
// settings apply. A target made from a URL-table entry that holds no http or https address
// carries that entry instead, and the call fails without sending anything: the signed requests
// must never go to an address the table did not name.
struct SoapTarget {
    std::string endpoint;
    bool applyTls = true;
    std::optional<SoapUnusableEndpoint> unusable = std::nullopt;
};

// Endpoint texts go to the runtime in the narrow encoding; http and https are both taken (a call
// refuses an address that is neither, see SoapCallContext).
SoapTarget UserInfoTarget(const UrlLookup& lookup);
SoapTarget RegisteredProductsTarget(const UrlLookup& lookup);
SoapTarget LatestDiagSoftsTarget(const UrlLookup& lookup);
SoapTarget LatestPublicSoftsTarget(const UrlLookup& lookup);
SoapTarget HistoryDiagSoftsTarget(const UrlLookup& lookup);
// The download run refreshes the catalogue per language at a fixed plain-HTTP address on the
// product host, without TLS settings.
SoapTarget RefreshDiagSoftsTarget(const SoapSettings& settings);

// A call for `target` that sends nothing: its URL-table entry is unusable.
SoapCallOutcome UnusableEndpointOutcome(const SoapTarget& target);

// The eight URLs, separated by single spaces, that the runtime tries in order when an operation
// is given no endpoint.
std::string DefaultEndpointList(const SoapSettings& settings);

}  // namespace updatedeck
