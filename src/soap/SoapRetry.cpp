#include "SoapRetry.h"

namespace updatedeck {
namespace {

// One attempt; a request that found its kept connection closed by the server goes once more on
// a new connection within the same attempt, since nothing of it reached the service.
int Attempt(SoapCallContext& context, const SoapAttempt& attempt, bool& hasResult) {
    int status = context.BeginAttempt();
    if (status != 0) {
        return status;
    }
    status = attempt(context, hasResult);
    if (context.KeptConnectionLost(status)) {
        context.TraceAttempt();
        hasResult = false;
        status = context.BeginAttempt();
        if (status == 0) {
            status = attempt(context, hasResult);
        }
    }
    return status;
}

}  // namespace

SoapCallOutcome CallWithRetries(SoapCallContext& context, const SoapAttempt& attempt) {
    SoapCallOutcome outcome;
    for (int number = 1; number <= kSoapAttempts; ++number) {
        bool hasResult = false;
        const int status = Attempt(context, attempt, hasResult);
        context.TraceAttempt();
        context.EndAttempt(status == 0 && hasResult);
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
