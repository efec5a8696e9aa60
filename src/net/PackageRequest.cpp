#include "PackageRequest.h"

#include <algorithm>

#include "app/CMD5CHECK.h"
#include "app/TextCodec.h"

namespace updatedeck {
namespace {

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

std::string UpperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

// The first "_"-separated piece after the underscore of "_V", a point, and the second piece.
// The extension is not part of the version: BENZ_V11_20.ZIP is V11.20, not V11.20.ZIP.
std::string VersionAfter(std::string_view rest) {
    rest = rest.substr(0, rest.rfind('.'));
    const std::size_t first = rest.find('_');
    const std::string_view major = rest.substr(0, first);
    std::string_view minor;
    if (first != std::string_view::npos) {
        minor = rest.substr(first + 1);
        minor = minor.substr(0, minor.find('_'));
    }
    return std::string(major) + "." + std::string(minor);
}

}  // namespace

std::string PackageSignature(const PackageRequestFields& fields) {
    const std::string ansi =
        WideToAnsi(fields.userId + fields.serialNo + fields.versionDetailId + fields.token);
    return CMD5CHECK::MD5String(ansi.c_str());
}

FormRequest BuildPackageRequest(const PackageRequestFields& fields) {
    FormRequest request;
    request.url = fields.url;
    request.verb = HttpVerb::Get;
    request.userAgent = std::string(kStandardUserAgent);
    request.contentTypeLine = std::string(kBareNamesContentType);
    request.extraHeaderLines = {"sign: " + PackageSignature(fields), "cc: " + fields.userId};
    request.style = FormStyle::BareNames;
    request.fields = {{"cc", fields.userId},
                      {"serialNo", fields.serialNo},
                      {"versionDetailId", fields.versionDetailId}};
    return request;
}

std::optional<PackageFileName> ParsePackageFileName(std::string_view contentDisposition) {
    const std::size_t equals = contentDisposition.rfind('=');
    std::string_view rest = equals == std::string_view::npos
                                ? contentDisposition
                                : contentDisposition.substr(equals + 1);
    if (rest.size() < 2) {
        return std::nullopt;
    }
    rest = rest.substr(1, rest.size() - 2);
    if (!IsPlainFileName(rest)) {
        return std::nullopt;
    }
    PackageFileName name;
    name.fileName = std::string(rest);
    const std::string upper = UpperAscii(name.fileName);
    const std::size_t mark = upper.find("_V", 1);
    if (mark != std::string::npos) {
        name.packageName = upper.substr(0, mark);
        name.version = VersionAfter(std::string_view(upper).substr(mark + 1));
    }
    return name;
}

}  // namespace updatedeck
