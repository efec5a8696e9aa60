#pragma once

#include <string>

namespace updatedeck {

// The texts shown when a service cannot be reached, read once at start-up in the language
// stored then; a language picked later in the session does not change them.
struct NetFailureTexts {
    std::string connectServeFailed;
    std::string tryAgain;
    std::string noAnswer;
    std::string noData;
    std::string noAddress;
    std::string serveTimeOut;
    std::string requestFailed;
    std::string noServiceUrl;  // "{1}" the URL-table key, "{2}" its value
};

NetFailureTexts ReadNetFailureTexts(const std::string& languageFile);

}  // namespace updatedeck
