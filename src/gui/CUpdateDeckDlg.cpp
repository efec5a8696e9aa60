#include "CUpdateDeckDlg.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "AppIcon.h"
#include "CAboutDlg.h"
#include "InitCover.h"
#include "QtText.h"
#include "app/Texts.h"

namespace updatedeck {

CUpdateDeckDlg::CUpdateDeckDlg(AppContext& context, std::function<void()> initialLoad,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      context_(context),
      initialLoad_(std::move(initialLoad)) {
    setObjectName("CUpdateDeckDlg");
    setWindowIcon(AppIcon());
    setFixedSize(644, 522);

    serialLabel_ = new QLabel(this);
    serialLabel_->setObjectName("1040");
    downloadButton_ = new QPushButton(this);
    downloadButton_->setObjectName("1001");
    quitButton_ = new QPushButton(this);
    quitButton_->setObjectName("2");
    connect(quitButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(serialLabel_, 0, 0, Qt::AlignTop);
    layout->setRowStretch(1, 1);
    layout->addWidget(downloadButton_, 2, 1);
    layout->addWidget(quitButton_, 2, 2);
    layout->setColumnStretch(0, 1);

    // Linux window managers own the system menu, so the about item lives in the window's own
    // context menu, with F1 as its shortcut.
    auto* about = new QAction(QString::fromUtf8(CAboutDlg::kMenuItemText), this);
    about->setObjectName("aboutAction");
    about->setShortcut(QKeySequence(Qt::Key_F1));
    connect(about, &QAction::triggered, this, &CUpdateDeckDlg::showAboutBox);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CUpdateDeckDlg::Open() {
    ApplyTexts();
    RunCovered(this, context_.session.appDir, initialLoad_);
}

void CUpdateDeckDlg::ApplyTexts() {
    const std::string& appDir = context_.session.appDir;
    const std::string language = ReadStoredLanguage(appDir, "");
    if (language.empty()) {
        return;
    }
    const LanguageTexts texts(LanguageFile(appDir, language));
    setWindowTitle(ToQString(texts.Get("UpdateDeckDlg", "DownloadCenter")));
    serialLabel_->setText(ToQString(texts.Get("UpdateDeckDlg", "SerialNo")));
    downloadButton_->setText(ToQString(texts.Get("UpdateDeckDlg", "Download")));
    quitButton_->setText(ToQString(texts.Get("UpdateDeckDlg", "Quit")));
}

void CUpdateDeckDlg::showAboutBox() {
    CAboutDlg about(this);
    about.exec();
}

}  // namespace updatedeck
