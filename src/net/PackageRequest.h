#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "FormRequest.h"

namespace updatedeck {

// What identifies one package download: the account, the scanner and the version wanted.
struct PackageRequestFields {
    std::string url;
    std::string userId;
    std::string serialNo;  // at most 12 characters; empty when no serial number is chosen
    std::string versionDetailId;
    std::string token;  // signs the request; never sent
};

// MD5 of userId, serialNo, versionDetailId and token run together, in the narrow encoding.
std::string PackageSignature(const PackageRequestFields& fields);

// The download service's request: a GET with a BareNames form of cc, serialNo and
// versionDetailId, signed in the "sign" header and naming the account again in "cc".
FormRequest BuildPackageRequest(const PackageRequestFields& fields);

// What the server's Content-Disposition says about the package.
struct PackageFileName {
    std::string fileName;                // as sent, for the download folder
    std::string packageName;             // upper case, the text before "_V"; empty without one
    std::optional<std::string> version;  // "V11.20" of BENZ_V11_20_EN.ZIP; none without "_V"
};

// The file name is the header's text after its last "=", without its first and last character
// (the quotes). Nothing when that leaves no name, or a name that is not a plain file name (a
// separator, "." or "..", a control character): the server does not choose where files go.
std::optional<PackageFileName> ParsePackageFileName(std::string_view contentDisposition);

}  // namespace updatedeck
