#include "NetFailureTexts.h"

#include "Texts.h"

namespace updatedeck {

NetFailureTexts ReadNetFailureTexts(const std::string& languageFile) {
    const LanguageTexts texts(languageFile);
    const auto get = [&](const char* key) { return texts.Get("RegisterDlg", key); };
    return NetFailureTexts{
        get("ConnectServeFailed"), get("TryAgain"),     get("NoAnswer"),      get("NoData"),
        get("NoAddress"),          get("ServeTimeOut"), get("RequestFailed"), get("NoServiceUrl")};
}

}  // namespace updatedeck
