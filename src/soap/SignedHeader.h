#pragma once

#include <string>
#include <vector>

#include "ServiceRecords.h"

namespace updatedeck {

// The signed-in account as the services know it: user id and session token (wide text).
struct SoapAccount {
    std::string userId;
    std::string token;
};

// The header of a signed request, in the narrow encoding.
struct SignedHeader {
    std::string cc;
    std::string sign;
};

// MD5 text of the values joined without separator, the token appended, in the narrow encoding.
std::string SignValues(const std::vector<std::string>& values, const std::string& token);

// The signed values of each operation, in the order the service checks them.
std::vector<std::string> SignedValuesOf(const RegisteredProductsRequest& request);
std::vector<std::string> SignedValuesOf(const LatestDiagSoftsRequest& request);
std::vector<std::string> SignedValuesOf(const LatestPublicSoftsRequest& request);
std::vector<std::string> SignedValuesOf(const HistoryDiagSoftsRequest& request);

// cc is the account's user id whether or not the operation signs it.
template <typename Request>
SignedHeader MakeSignedHeader(const SoapAccount& account, const Request& request);

}  // namespace updatedeck
