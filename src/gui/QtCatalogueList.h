#pragma once

#include <QPointer>

#include "CComboListCtrl.h"
#include "catalogue/CatalogueListView.h"

namespace updatedeck {

// The main window's software list as the catalogue loads fill it. Loads run on a worker; every
// call is handed to the window's thread and returns once it is done. The window's count label
// follows the list's rows by itself, so the loads' count texts are not shown.
class QtCatalogueList : public CatalogueListView, public CountLabel {
  public:
    explicit QtCatalogueList(CComboListCtrl* list) : list_(list) {}

    void ClearRows() override;
    int InsertRow(int index) override;
    void SetCell(int row, int column, const std::string& text) override;
    int RowCount() override;
    void SetText(const std::string&) override {}

  private:
    QPointer<CComboListCtrl> list_;
};

}  // namespace updatedeck
