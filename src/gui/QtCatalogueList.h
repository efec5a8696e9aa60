#pragma once

#include <QLabel>
#include <QPointer>

#include "CComboListCtrl.h"
#include "catalogue/CatalogueListView.h"

namespace updatedeck {

// The main window's software list as the catalogue loads fill it. Loads run on a worker; every
// call is handed to the window's thread and returns once it is done. The count label shows the
// loads' count texts as they come.
class QtCatalogueList : public CatalogueListView, public CountLabel {
  public:
    QtCatalogueList(CComboListCtrl* list, QLabel* count) : list_(list), count_(count) {}

    void ClearRows() override;
    int InsertRow(int index) override;
    void SetCell(int row, int column, const std::string& text) override;
    int RowCount() override;
    void SetInstalledFromThisPc(int row, bool fromThisPc) override;
    void SetText(const std::string& text) override;

  private:
    QPointer<CComboListCtrl> list_;
    QPointer<QLabel> count_;
};

}  // namespace updatedeck
