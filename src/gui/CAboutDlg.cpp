/*
 * Lays out the program icon, the version line and a default OK button in one grid row of a
 * fixed-size dialog that OK closes.
 */
#include "CAboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "AppIcon.h"

namespace updatedeck {

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
    setObjectName("CAboutDlg");
    setWindowTitle(QString::fromUtf8(kCaption));
    setFixedSize(353, 89);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* version = new QLabel(QString::fromUtf8(kVersionLine), this);
    auto* ok = new QPushButton(QString::fromUtf8(kOkText), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(version, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    // The version column takes the spare width, which keeps the icon left and the button right.
    layout->setColumnStretch(1, 1);
}

}  // namespace updatedeck
