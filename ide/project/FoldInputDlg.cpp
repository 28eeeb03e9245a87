#include "FoldInputDlg.h"

#include <foundation/files/ConfinedPath.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>

FoldInputDlg::FoldInputDlg(const QString &initialName, const QStringList &usedNames, QWidget *parent)
    : QDialog(parent), m_usedNames(usedNames)
{
    setObjectName(QStringLiteral("FoldInputDlg"));
    resize(286, 87);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setGeometry(10, 20, 261, 21);
    splitter->addWidget(new QLabel(tr("Name"), splitter));
    lineEdit = new QLineEdit(splitter);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    splitter->addWidget(lineEdit);
    pushButtonOK = new QPushButton(tr("OK"), this);
    pushButtonOK->setObjectName(QStringLiteral("pushButtonOK"));
    pushButtonOK->setGeometry(110, 50, 75, 23);
    pushButtonOK->setDefault(true);
    pushButton_cancel = new QPushButton(tr("Cancel"), this);
    pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    pushButton_cancel->setGeometry(190, 50, 75, 23);
    connect(pushButtonOK, &QPushButton::clicked, this, &FoldInputDlg::on_pushButtonOK_clicked);
    connect(pushButton_cancel, &QPushButton::clicked, this, &FoldInputDlg::on_pushButton_cancel_clicked);
    lineEdit->setMaxLength(30);
    lineEdit->setText(initialName);
    setWindowTitle(tr("Folder name"));
}

QString FoldInputDlg::folderName() const
{
    return lineEdit->text().simplified();
}

void FoldInputDlg::on_pushButtonOK_clicked()
{
    const QString name = folderName();
    if (name.isEmpty()) {
        ModernMessageBox::warning(this, tr("Error"), tr("Empty names!"));
        return;
    }
    // The name is a folder of the project folder's.
    if (!isPlainFileName(name)) {
        ModernMessageBox::warning(this, tr("Error"),
                                  tr("The folder name may not contain \"/\", \"\\\", \"..\" or start with \".\"."));
        return;
    }
    if (m_usedNames.contains(name)) {
        ModernMessageBox::warning(this, tr("Error"), tr("Existing function names!"));
        return;
    }
    accept();
}

void FoldInputDlg::on_pushButton_cancel_clicked()
{
    reject();
}
