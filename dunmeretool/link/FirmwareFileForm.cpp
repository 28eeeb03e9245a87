#include "FirmwareFileForm.h"

#include "IntelHexImage.h"
#include "ModuleLink.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

FirmwareFileForm::FirmwareFileForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FirmwareFileForm"));
    resize(400, 23);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    row->addWidget(lineEdit);
    auto *copy = new QPushButton(tr("复制"), this);
    copy->setObjectName(QStringLiteral("pushButton"));
    auto *open = new QPushButton(tr("打开"), this);
    open->setObjectName(QStringLiteral("pushButton_2"));
    for (QPushButton *button : {copy, open}) {
        button->setMaximumWidth(45);
        row->addWidget(button);
    }
    QMetaObject::connectSlotsByName(this);
}

QString FirmwareFileForm::filePath() const { return lineEdit->text(); }

void FirmwareFileForm::setFilePath(const QString &path) { lineEdit->setText(path); }

bool FirmwareFileForm::isPathEmpty() const { return lineEdit->text().isEmpty(); }

bool FirmwareFileForm::prepareFirmware(const QString &path, QByteArray &image, QByteArray &header, QString *reason)
{
    image.clear();
    header.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = tr("打开失败") + QStringLiteral(": ") + file.errorString();
        return false;
    }
    IntelHexImage reader;
    if (!reader.read(file, image)) {
        image.clear();
        *reason = tr("提供的hex文件不对") + QStringLiteral(": ") + reader.error();
        return false;
    }
    header = firmwareHeaderFor(image);
    return true;
}

void FirmwareFileForm::on_pushButton_clicked() { QApplication::clipboard()->setText(lineEdit->text()); }

void FirmwareFileForm::on_pushButton_2_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open hex"), QStringLiteral("."), tr("Files(*.hex)"));
    if (!path.isEmpty())
        lineEdit->setText(path);
}
