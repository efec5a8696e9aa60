#pragma once

#include <functional>
#include <string>

#include "CatalogueTexts.h"
#include "app/MessageSink.h"
#include "app/NetFailureTexts.h"
#include "soap/SignedHeader.h"
#include "soap/SoapEndpoints.h"
#include "soap/SoapServiceClient.h"
#include "soap/SoapSettings.h"

namespace updatedeck {

struct LocalDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Today's date on this machine; tests give a fixed one.
LocalDate TodayLocalDate();

// How many history queries of one load are on their way at once by default.
inline constexpr int kHistoriesInFlight = 8;

// Everything the catalogue queries need besides the model and the window: the services, the
// signed-in account and the texts. Copied from the session on the window's thread before a
// load, so the queries never read the session from a worker.
struct CatalogueSession {
    std::string appDir;
    std::string serialNo;  // the session's: every history query is made for it
    SoapAccount account;   // user id and token
    UrlLookup urls;        // the URL table's entries
    SoapSettings soapSettings;
    CatalogueTexts texts;
    NetFailureTexts netFailureTexts;
    std::function<LocalDate()> today = TodayLocalDate;
    // 1 makes the history queries one by one, on the calling thread.
    int historiesInFlight = kHistoriesInFlight;
};

// The outside things a query talks to. The service client is used from several threads at
// once (each call has its own context); messages are shown from the thread that runs the
// load, in the order the one-by-one run would show them.
struct CatalogueServices {
    SoapServiceClient& soap;
    MessageSink& messages;
};

}  // namespace updatedeck
