#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace updatedeck {

enum class HttpVerb { Get, Post };

// The two multipart dialects the services expect: QuotedNames (boundary "----!ab!", quoted field
// names, a zero byte after the body) for the account and configuration services, BareNames
// (boundary "******", bare field names) for the download service.
enum class FormStyle { QuotedNames, BareNames };

struct FormField {
    std::string name;
    std::string value;
};

// One plain HTTP exchange. Text is Unicode held as UTF-8; it goes on the wire as UTF-8.
struct FormRequest {
    std::string url;
    HttpVerb verb = HttpVerb::Post;
    std::string userAgent;
    std::string contentTypeLine;
    std::vector<std::string> extraHeaderLines;
    FormStyle style = FormStyle::QuotedNames;
    std::vector<FormField> fields;
};

inline constexpr std::string_view kStandardUserAgent =
    "Mozilla/4.0 (compatible; MSIE 5.00; Windows xp) Internet Explorer";
inline constexpr std::string_view kQuotedNamesContentType =
    "Content-Type: multipart/form-data;boundary=----!ab!";
inline constexpr std::string_view kBareNamesContentType =
    "Content-Type: multipart/form-data;boundary=******";
inline constexpr std::string_view kJsonContentType = "Content-Type: application/json";

// The POST of the account and configuration services: standard agent, QuotedNames form.
FormRequest QuotedFormPost(std::string url, std::vector<FormField> fields);

}  // namespace updatedeck
