#include "SoapErrorClassifier.h"

namespace updatedeck {

std::optional<SoapFaultRecord> ClassifyFailure(const RuntimeFailure& failure) {
    if (!failure.hasFault && !failure.timedOut) {
        return std::nullopt;
    }
    SoapFaultRecord record{failure.code, failure.text};
    if (failure.timedOut) {
        record.text = "Timeout";
    }
    return record;
}

}  // namespace updatedeck
