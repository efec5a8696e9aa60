#include "SoapRetry.h"

namespace updatedeck {
namespace {

// One attempt. Without an endpoint of its own it goes to the URLs of the default list in turn
// until one of them is reached. (A request that finds its kept connection closed by the server
// goes again on a new one within the transfer, without costing an attempt.)
int Attempt(SoapCallContext& context, const SoapAttempt& attempt, bool& hasResult) {
    int status = context.BeginAttempt();
    while (true) {
        if (status == 0) {
            hasResult = false;
            status = attempt(context, hasResult);
        }
        if (status == 0 || !context.NextEndpoint(status)) {
            return status;
        }
        context.TraceAttempt();
        status = context.BeginAttempt();
    }
}

}  // namespace

SoapCallOutcome CallWithRetries(SoapCallContext& context, const SoapAttempt& attempt) {
    SoapCallOutcome outcome;
    for (int number = 1; number <= kSoapAttempts; ++number) {
        bool hasResult = false;
        const int status = Attempt(context, attempt, hasResult);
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
