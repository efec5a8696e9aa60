#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace updatedeck {

inline constexpr std::size_t kUrlKeyCount = 1363;

// Every key of the URL table, in the order the table holds them. The configuration service may
// send more or fewer; only these are loaded.
const std::array<std::string_view, kUrlKeyCount>& UrlTableKeys();

// The keys the program itself consults.
inline constexpr std::string_view kUrlKeyLogin = "login";
inline constexpr std::string_view kUrlKeyRegUser = "reg_user";
inline constexpr std::string_view kUrlKeyUserService = "api_z593";
inline constexpr std::string_view kUrlKeyProductService = "productservice__";
inline constexpr std::string_view kUrlKeyDiagSoftService = "z593slatediagsoftservice__";
inline constexpr std::string_view kUrlKeyPublicSoftService = "z593slatepublicsoftservice__";
// Despite its name, the endpoint of the version-history query.
inline constexpr std::string_view kUrlKeyHistoryService = "queryLatestDiagSofts";
inline constexpr std::string_view kUrlKeyDiagDownload = "downloaddiagsoftwsnew_action";
inline constexpr std::string_view kUrlKeyPublicDownload = "publicsoft_download";

inline constexpr std::array<std::string_view, 9> kUsedUrlKeys = {
    kUrlKeyLogin,          kUrlKeyRegUser,         kUrlKeyUserService,
    kUrlKeyProductService, kUrlKeyDiagSoftService, kUrlKeyPublicSoftService,
    kUrlKeyHistoryService, kUrlKeyDiagDownload,    kUrlKeyPublicDownload,
};

}  // namespace updatedeck
