#include "CatalogueTexts.h"

#include "app/Texts.h"

namespace updatedeck {

CatalogueTexts ReadCatalogueTexts(const std::string& languageFile) {
    const LanguageTexts texts(languageFile);
    const auto window = [&texts](const char* key) { return texts.Get("UpdateDeckDlg", key); };
    return CatalogueTexts{window("SoftwareTotal"),         window("SoftwareNum"),
                          window("MessageBoxHint"),        texts.Get("RegisterDlg", "ServerError"),
                          window("UserUnRegisterProduct"), window("QueryFailed"),
                          window("ListIncomplete")};
}

std::string CountLabelText(const CatalogueTexts& texts, int number) {
    return texts.softwareTotal + " " + std::to_string(number) + " " + texts.softwareNum;
}

}  // namespace updatedeck
