#include "SoapRetry.h"

namespace updatedeck {

SoapCallOutcome CallWithRetries(SoapCallContext& context, const SoapAttempt& attempt) {
    SoapCallOutcome outcome;
    for (int number = 1; number <= kSoapAttempts; ++number) {
        bool hasResult = false;
        int status = context.BeginAttempt();
        if (status == 0) {
            status = attempt(context, hasResult);
        }
        context.TraceAttempt();
        outcome.attempts = number;
        outcome.status = status;
        if (status == 0 && hasResult) {
            outcome.succeeded = true;
            outcome.fault.reset();
            return outcome;
        }
        outcome.fault = status == 0 ? std::nullopt : ClassifyFailure(context.Failure(status));
    }
    return outcome;
}

}  // namespace updatedeck
