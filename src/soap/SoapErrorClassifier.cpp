/*
 * Compares the runtime's fault text with the resolver's own messages and swaps a match for the
 * wording that the failure report looks up. A time-out overrides whatever text the fault had,
 * while the code is kept.
 */
#include "SoapErrorClassifier.h"

#include <netdb.h>

#include <cstring>

namespace updatedeck {
namespace {

struct LookupText {
    int code;
    const char* reportText;
};

// getaddrinfo() codes of the lookup failures, in the order of the report's table.
constexpr LookupText kLookupTexts[] = {
    {EAI_NONAME, "Host not found"}, {EAI_AGAIN, "Try Again"},       {EAI_FAIL, "No Recovery"},
    {EAI_NODATA, "No Data"},        {EAI_ADDRFAMILY, "No Address"},
};

std::optional<std::string> LookupReportText(const std::string& runtimeText) {
    for (const LookupText& entry : kLookupTexts) {
        // gai_strerror is asked at run time because its wording belongs to the C library; the
        // whole text must match, not a part.
        if (runtimeText == gai_strerror(entry.code)) {
            return entry.reportText;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<SoapFaultRecord> ClassifyFailure(const RuntimeFailure& failure) {
    if (!failure.hasFault && !failure.timedOut) {
        return std::nullopt;
    }
    SoapFaultRecord record{failure.code, failure.text};
    if (failure.timedOut) {
        record.text = "Timeout";
    } else if (failure.text) {
        if (auto lookup = LookupReportText(*failure.text)) {
            record.text = std::move(lookup);
        }
    }
    return record;
}

}  // namespace updatedeck
