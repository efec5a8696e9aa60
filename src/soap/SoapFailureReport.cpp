#include "SoapFailureReport.h"

#include <stdsoap2.h>

#include <algorithm>

#include "app/TextCodec.h"
#include "app/Texts.h"
#include "app/Utf8.h"

namespace updatedeck {
namespace {

constexpr std::size_t kLoginFaultTextMaxChars = 1023;

struct KnownText {
    const char* faultText;
    const char* key;
};

// A new row also needs a branch in TextFor, or its key shows the general requestFailed text. As
// listed, "Try Again" gives TryAgain, which gives texts.tryAgain.
constexpr KnownText kKnownTexts[] = {
    {"Host not found", "ConnectServeFailed"},
    {"Try Again", "TryAgain"},
    {"No Recovery", "NoAnswer"},
    {"No Data", "NoData"},
    {"No Address", "NoAddress"},
    {"Timeout", "ServeTimeOut"},
};

// The login window compares wide text; the main window the narrow bytes as received.
std::string ComparedText(const std::string& text, SoapReportVariant variant) {
    if (variant == SoapReportVariant::MainWindow) {
        return text;
    }
    return Utf8Truncate(AnsiToWide(text), kLoginFaultTextMaxChars);
}

std::optional<std::string> UnknownFailureKey(SoapReportVariant variant) {
    if (variant == SoapReportVariant::Login) {
        return "RequestFailed";
    }
    return std::nullopt;
}

// Returns a pointer into texts, never null, so callers may dereference it while texts lives.
const std::string* TextFor(const NetFailureTexts& texts, const std::string& key) {
    if (key == "ConnectServeFailed")
        return &texts.connectServeFailed;
    if (key == "TryAgain")
        return &texts.tryAgain;
    if (key == "NoAnswer")
        return &texts.noAnswer;
    if (key == "NoData")
        return &texts.noData;
    if (key == "NoAddress")
        return &texts.noAddress;
    if (key == "ServeTimeOut")
        return &texts.serveTimeOut;
    return &texts.requestFailed;
}

}  // namespace

// The runtime's failures to connect, to shake hands or to hear back, and the resolver and
// time-out texts: the way to the service is what the user has to look at, not the service.
bool IsConnectionFailure(const SoapCallOutcome& outcome, const std::string& key) {
    // The status is tested first because such a failure may carry a text outside the table and so
    // the key RequestFailed.
    if (outcome.status == SOAP_TCP_ERROR || outcome.status == SOAP_SSL_ERROR ||
        outcome.status == SOAP_EOF) {
        return true;
    }
    return std::any_of(std::begin(kKnownTexts), std::end(kKnownTexts),
                       [&key](const KnownText& known) { return key == known.key; });
}

std::optional<std::string> SoapFailureMessageKey(const SoapCallOutcome& outcome,
                                                 SoapReportVariant variant) {
    if (outcome.succeeded || outcome.status == 0) {
        return std::nullopt;
    }
    // Without a fault record both variants report, unlike an unknown text, which MainWindow drops.
    if (!outcome.fault) {
        return "RequestFailed";
    }
    const SoapFaultRecord& fault = *outcome.fault;
    // This code suppresses the message in both variants, before the text is looked at.
    if (fault.code && *fault.code == "errorcode:000000") {
        return std::nullopt;
    }
    if (!fault.text) {
        return UnknownFailureKey(variant);
    }
    const std::string compared = ComparedText(*fault.text, variant);
    for (const KnownText& known : kKnownTexts) {
        if (compared == known.faultText) {
            return known.key;
        }
    }
    return UnknownFailureKey(variant);
}

bool SoapFailureReport(const SoapCallOutcome& outcome, SoapReportVariant variant,
                       const NetFailureTexts& texts, MessageSink& messages,
                       const std::string& title) {
    if (const auto& unusable = outcome.unusableEndpoint) {
        messages.ShowMessage(FillPlaceholders(texts.noServiceUrl, {unusable->key, unusable->value}),
                             title);
        return true;
    }
    const auto key = SoapFailureMessageKey(outcome, variant);
    if (!key) {
        return false;
    }
    if (IsConnectionFailure(outcome, *key)) {
        messages.ShowConnectionFailure(*TextFor(texts, *key), title);
    } else {
        messages.ShowMessage(*TextFor(texts, *key), title);
    }
    return true;
}

}  // namespace updatedeck
