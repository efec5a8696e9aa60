#pragma once

#include <optional>
#include <string>
#include <vector>

namespace updatedeck {

// Copies of the service's result records, made before the call context goes. Texts are the
// UTF-8 bytes of the reply; an absent member differs from a present, empty one.

struct UserInfoResult {
    int code = 0;
    std::optional<std::string> data;
    std::optional<std::string> message;
    std::optional<std::string> cc;
    std::optional<std::string> email;
    std::optional<std::string> mobile;
    std::optional<std::string> userName;
};

struct ProductDto {
    std::optional<int> pdtState;
    std::optional<std::string> productConfigName;
    std::optional<std::string> serialNo;
    std::optional<std::string> venderName;
};

struct ProductDtoResult {
    int code = 0;
    std::optional<std::string> data;
    std::optional<std::string> message;
    std::vector<ProductDto> productDTOs;
};

struct SlateSoft {
    std::optional<std::string> diagVehicleType;
    std::optional<int> fileSize;
    std::optional<std::string> freeUseEndTime;
    int lanId = 0;
    std::optional<int> purchased;
    std::optional<std::string> serverCurrentTime;
    std::optional<std::string> softApplicableArea;
    std::optional<std::string> softExplain;
    int softId = 0;
    std::optional<std::string> softName;
    std::optional<std::string> softPackageID;
    std::optional<std::string> softUpdateTime;
    int versionDetailId = 0;
    std::optional<std::string> versionNo;
};

struct SlateSoftListResult {
    int code = 0;
    std::optional<std::string> data;
    std::optional<std::string> message;
    bool hasSoftList = false;  // whether the z593SlateSoftList wrapper was present
    std::vector<SlateSoft> z593SlateSoft;
};

// Requests. Texts are wide (UTF-8 in memory); they go on the wire in the narrow encoding.
struct UserInfoRequest {
    std::string serialNo;
};

struct RegisteredProductsRequest {
    std::string cc;
    std::string productType;
};

struct LatestDiagSoftsRequest {
    std::string cc;
    std::string serialNo;
    int lanId = 0;
    int defaultLanId = 0;
};

struct LatestPublicSoftsRequest {
    std::string serialNo;
    int lanId = 0;
    int defaultLanId = 0;
};

struct HistoryDiagSoftsRequest {
    std::string serialNo;
    int softId = 0;
    int lanId = 0;
    int defaultLanId = 0;
};

}  // namespace updatedeck
