#pragma once

#include <string>
#include <utility>
#include <vector>

namespace updatedeck::sim {

// Where each service answers, on every server that mounts the services (the two configuration
// bases over HTTPS and the services port over plain HTTP). The URL table of the configuration
// service points at these paths on the base that answered it.
inline constexpr const char* kGeoPath = "/json";
inline constexpr const char* kConfigPath = "/";
inline constexpr const char* kLoginPath = "/account/login";
inline constexpr const char* kRegisterPath = "/account/register";
inline constexpr const char* kUserServicePath = "/services/sysUserService";
inline constexpr const char* kProductServicePath = "/services/productService";
inline constexpr const char* kDiagSoftServicePath = "/services/z593SlateDiagSoftService";
inline constexpr const char* kPublicSoftServicePath = "/services/z593SlatePublicSoftService";
inline constexpr const char* kHistoryServicePath = "/services/z593SlateDiagSoftHistoryService";
inline constexpr const char* kDiagDownloadPath = "/download/diagsoft";
inline constexpr const char* kPublicDownloadPath = "/download/publicsoft";

// The entries of the URL table served from `baseUrl` ("https://host:port"), keys spelled the
// way the service spells them (the program turns ".", " " and "*" into "_"). The package
// downloads point at `downloadBase` ("http://host:port") when there is one.
std::vector<std::pair<std::string, std::string>> UrlTableEntries(const std::string& baseUrl,
                                                                 const std::string& downloadBase);

}  // namespace updatedeck::sim
