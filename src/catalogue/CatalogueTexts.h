#pragma once

#include <string>

namespace updatedeck {

// The language-file texts the catalogue queries show, read once when the window opens.
struct CatalogueTexts {
    std::string softwareTotal;          // UpdateDeckDlg/SoftwareTotal
    std::string softwareNum;            // UpdateDeckDlg/SoftwareNum
    std::string messageBoxHint;         // UpdateDeckDlg/MessageBoxHint, the title
    std::string serverError;            // RegisterDlg/ServerError
    std::string userUnRegisterProduct;  // UpdateDeckDlg/UserUnRegisterProduct
    std::string queryFailed;            // UpdateDeckDlg/QueryFailed: {1} query, {2} its fault
    std::string listIncomplete;         // UpdateDeckDlg/ListIncomplete
};

CatalogueTexts ReadCatalogueTexts(const std::string& languageFile);

// "Total: 4 item(s)"
std::string CountLabelText(const CatalogueTexts& texts, int number);

}  // namespace updatedeck
