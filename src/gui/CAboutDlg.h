#pragma once

#include <QDialog>

namespace updatedeck {

// The about box; its texts are part of the program, not of a language file.
class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* owner = nullptr);

    static constexpr const char* kCaption = "关于 UpdateDeck";
    static constexpr const char* kVersionLine = "UpdateDeck 1.0 版";
    static constexpr const char* kOkText = "确定";
    // The system-menu item that opens it.
    static constexpr const char* kMenuItemText = "关于 UpdateDeck(&A)...";
};

}  // namespace updatedeck
