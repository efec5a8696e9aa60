#include "FormRequest.h"

#include "FormReply.h"

namespace updatedeck {

FormRequest QuotedFormPost(std::string url, std::vector<FormField> fields) {
    FormRequest request;
    request.url = std::move(url);
    request.verb = HttpVerb::Post;
    request.userAgent = std::string(kStandardUserAgent);
    request.contentTypeLine = std::string(kQuotedNamesContentType);
    request.style = FormStyle::QuotedNames;
    request.fields = std::move(fields);
    return request;
}

const char* FormOutcomeName(FormOutcome outcome) {
    switch (outcome) {
        case FormOutcome::Ok:
            return "Ok";
        case FormOutcome::BadUrl:
            return "BadUrl";
        case FormOutcome::NoConnection:
            return "NoConnection";
        case FormOutcome::TransportError:
            return "TransportError";
        case FormOutcome::HttpStatus:
            return "HttpStatus";
    }
    return "?";
}

}  // namespace updatedeck
