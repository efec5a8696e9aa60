#pragma once

#include <QDialog>
#include <functional>

#include "app/AppContext.h"

class QLabel;
class QPushButton;

namespace updatedeck {

// The download centre, opened after a successful login.
class CUpdateDeckDlg : public QDialog {
    Q_OBJECT
  public:
    // `initialLoad` runs under the initialising window before the window is shown.
    CUpdateDeckDlg(AppContext& context, std::function<void()> initialLoad = {},
                   QWidget* parent = nullptr);

    // Everything that happens before the window is shown; call before exec().
    void Open();

  public slots:
    void showAboutBox();

  private:
    void ApplyTexts();

    AppContext& context_;
    std::function<void()> initialLoad_;
    QLabel* serialLabel_;
    QPushButton* downloadButton_;
    QPushButton* quitButton_;
};

}  // namespace updatedeck
