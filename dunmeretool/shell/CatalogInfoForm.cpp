#include "CatalogInfoForm.h"

#include <dunmeretool/model/moduleslot.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

CatalogInfoForm::CatalogInfoForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CatalogInfoForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(336, 182);
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    auto addRow = [this, column](const char *layoutName, const char *labelName, const QString &caption, QWidget *field) {
        auto *row = new QHBoxLayout;
        row->setObjectName(QLatin1String(layoutName));
        auto *label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(labelName));
        row->addWidget(label);
        row->addWidget(field);
        column->addLayout(row);
        return label;
    };
    label_img = new QLabel(this);
    label_img->setObjectName(QStringLiteral("label_img"));
    label_img->setMinimumHeight(100);
    label_img->setScaledContents(true);
    addRow("horizontalLayout_3", "label", tr("设备："), label_img);
    lineEdit_name = new QLineEdit(this);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    lineEdit_name->setReadOnly(true);
    addRow("horizontalLayout", "label_3", tr("名称："), lineEdit_name);
    lineEdit_descriptions = new QLineEdit(this);
    lineEdit_descriptions->setObjectName(QStringLiteral("lineEdit_descriptions"));
    lineEdit_descriptions->setReadOnly(true);
    addRow("horizontalLayout_2", "label_4", tr("描述："), lineEdit_descriptions);
}

void CatalogInfoForm::showEntry(const moduleslot *entry)
{
    if (!entry)
        return;
    label_img->setPixmap(QPixmap(entry->pixmapPath));
    lineEdit_name->setText(entry->name);
    lineEdit_descriptions->setText(entry->text);
}
