#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "app/MessageSink.h"
#include "app/SessionState.h"
#include "storage/RemovableDrives.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace updatedeck {

class IniDocument;

// The card chooser: the user picks the drive of the scanner's TF card. The session's
// `cardDrive` holds the selected drive from the moment the window opens until it closes; OK and
// Cancel leave it as it is, and the caller decides what Cancel means.
class CUsbSelectDiskDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kDefaultCaption = "选择TF卡";
    static constexpr const char* kDefaultLabel = "请选择盘符：";
    static constexpr const char* kDefaultOk = "确定";
    static constexpr const char* kDefaultCancel = "取消";

    // `messages` tells the user that no drive was found; a message box owned by the window
    // when none is given. The window speaks `language`, the session's.
    CUsbSelectDiskDlg(SessionState& session, std::string language, const DriveList& drives,
                      MessageSink* messages = nullptr, QWidget* parent = nullptr);
    ~CUsbSelectDiskDlg() override;

    // Fills the box, selects the first drive and loads the texts; call before exec().
    void Open();

    QComboBox* driveBox() const { return driveBox_; }
    QLabel* promptLabel() const { return promptLabel_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

  private slots:
    void selectionChanged(int index);

  private:
    void FillDriveBox(std::vector<std::string> drives);
    void AddDrive(const QString& path);
    void ApplyTexts(const IniDocument& texts);

    SessionState& session_;
    std::string language_;
    const DriveList& drives_;
    std::unique_ptr<MessageSink> ownMessages_;
    MessageSink* messages_;
    QLabel* promptLabel_;
    QComboBox* driveBox_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace updatedeck
