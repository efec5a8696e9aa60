#pragma once

#include <QDialog>
#include <functional>

#include "app/AppContext.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace updatedeck {

// The login window: the language of the user interface and the scanner's serial number.
class CDloginDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kVersionSuffix = "(V1.02.003)";

    // `discoverEndpoints` runs under the initialising window while the window opens.
    CDloginDlg(AppContext& context, std::function<void()> discoverEndpoints = {},
               QWidget* parent = nullptr);

    // Everything that happens before the window is shown; call before exec().
    void Open();

    QComboBox* languageBox() const { return languageBox_; }
    QComboBox* serialBox() const { return serialBox_; }
    QPushButton* checkButton() const { return checkButton_; }

  private slots:
    void languageChanged(int index);
    void firstDeviceCheck();

  private:
    void BuildLanguageBox();
    void ApplyTexts(const std::string& languageName);

    AppContext& context_;
    std::function<void()> discoverEndpoints_;
    QLabel* languageLabel_;
    QComboBox* languageBox_;
    QLabel* serialLabel_;
    QComboBox* serialBox_;
    QPushButton* checkButton_;
    QTimer* deviceTimer_;
};

}  // namespace updatedeck
