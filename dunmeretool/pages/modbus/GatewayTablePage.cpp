#include "GatewayTablePage.h"

#include <dunmeretool/model/modulebase.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

GatewayTablePage::GatewayTablePage(int columns, QWidget *parent)
    : menubase(parent), tableWidget(new QTableWidget(0, columns))
{
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setStyleSheet(tableStyleSheet());
}

QSpinBox *GatewayTablePage::spinAt(int row, int column) const
{
    return qobject_cast<QSpinBox *>(tableWidget->cellWidget(row, column));
}

QComboBox *GatewayTablePage::comboAt(int row, int column) const
{
    return qobject_cast<QComboBox *>(tableWidget->cellWidget(row, column));
}

QCheckBox *GatewayTablePage::checkAt(int row, int column) const
{
    QWidget *cell = tableWidget->cellWidget(row, column);
    return cell ? cell->findChild<QCheckBox *>() : nullptr;
}

void GatewayTablePage::copyLimits(menubase *page, const modulebase &entry)
{
    auto *table = static_cast<GatewayTablePage *>(page);
    table->slotLimit = entry.maxSlotNum;
    table->inputLimit = entry.maxInputSize;
    table->outputLimit = entry.maxOutputSize;
}

void GatewayTablePage::tellRecordsLeftOut(int leftOut) const
{
    QMessageBox::warning(nullptr, tr("提示"),
                         tr("参数中的记录多于槽数量 %1：前 %1 条已读入，其余 %2 条未读入").arg(slotLimit).arg(leftOut),
                         QMessageBox::Ok);
}

QString GatewayTablePage::tableStyleSheet()
{
    return QStringLiteral("QTableWidget{background-color: rgb(245, 245, 245);}"
                          "QSpinBox::up-button,QSpinBox::down-button{width:0px;}");
}

QWidget *GatewayTablePage::editorParent() const { return tableWidget->viewport(); }

void GatewayTablePage::putInCell(int row, int column, QWidget *editor)
{
    editor->resize(tableWidget->columnWidth(column), tableWidget->rowHeight(row));
    tableWidget->setCellWidget(row, column, editor);
}

QSpinBox *GatewayTablePage::putSpin(int row, int column, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox(editorParent());
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setRange(minimum, maximum);
    box->setValue(value);
    putInCell(row, column, box);
    return box;
}

QCheckBox *GatewayTablePage::putCheckBox(int row, int column, bool on)
{
    auto *cell = new QWidget(editorParent());
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(cell);
    box->setChecked(on);
    layout->addWidget(box, 0, Qt::AlignCenter);
    putInCell(row, column, cell);
    return box;
}

QComboBox *GatewayTablePage::triggerBox(int row, int column)
{
    if (QComboBox *box = comboAt(row, column))
        return box;
    auto *box = new QComboBox(editorParent());
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->addItem(QString(), 1);
    box->addItem(QString(), 2);
    retranslateTrigger(box);
    putInCell(row, column, box);
    return box;
}

void GatewayTablePage::retranslateTrigger(QComboBox *box)
{
    box->setItemText(0, tr("时间轮询"));
    box->setItemText(1, tr("改变触发"));
}
