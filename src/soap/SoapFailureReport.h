#pragma once

#include <optional>
#include <string>

#include "SoapOutcome.h"
#include "app/MessageSink.h"
#include "app/NetFailureTexts.h"

namespace updatedeck {

enum class SoapReportVariant {
    Login,       // the login worker: every unknown failure is reported
    MainWindow,  // the main window: only the failures the user can act on
};

// The language key (section "RegisterDlg") of the message for a failed call, or nothing when
// no message is shown. A call that failed with status 0 (replies without a result) shows none.
std::optional<std::string> SoapFailureMessageKey(const SoapCallOutcome& outcome,
                                                 SoapReportVariant variant);

// Whether the failure is one of reaching the service at all (no connection, no name, no TLS, no
// answer in time) rather than one the service reported; `key` is the message's.
bool IsConnectionFailure(const SoapCallOutcome& outcome, const std::string& key);

// Shows that message, if any, with the texts read at start-up; true when one was shown. A call
// that sent nothing because its URL-table entry is unusable names the entry in either variant.
bool SoapFailureReport(const SoapCallOutcome& outcome, SoapReportVariant variant,
                       const NetFailureTexts& texts, MessageSink& messages,
                       const std::string& title);

}  // namespace updatedeck
