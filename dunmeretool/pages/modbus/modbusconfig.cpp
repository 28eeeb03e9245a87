#include "modbusconfig.h"

#include "ModbusFunctions.h"
#include "TemplateWorkbook.h"

#include <platform/xlsx/Document.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { Slave, Function, Register, Length, InputBytes, OutputBytes, ColumnCount };

constexpr int kImageHeader = 2;     // the status or control word ahead of the rows' data
constexpr int kSlotControlBytes = 8;
constexpr int kRecordSize = 6;
constexpr char kSlotControlMark = char(0xFE);


void warn(const QString &text)
{
    QMessageBox::warning(nullptr, modbusconfig::tr("错误"), text, QMessageBox::Ok);
}

QSpinBox *newSpin(int minimum, int maximum, int value)
{
    auto *box = new QSpinBox;
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    return box;
}

int dataBytes(const ModbusFunction &function, int length)
{
    return function.bits ? (length + 7) / 8 : 2 * length;
}

QString desktop() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

} // namespace

modbusconfig::modbusconfig(QWidget *parent)
    : GatewayTablePage(ColumnCount, parent), cbxSlotCtrl(new QCheckBox),
      lineEdit_sumslots(new QLineEdit(QStringLiteral("0"))), lineEdit_suminsize(new QLineEdit(QStringLiteral("0"))),
      lineEdit_sumoutsize(new QLineEdit(QStringLiteral("0"))), pushButton(new QPushButton),
      pushButton_2(new QPushButton), label(new QLabel), label_2(new QLabel), label_3(new QLabel),
      label_4(new QLabel)
{
    setObjectName(QStringLiteral("modbusconfig"));
    resize(1221, 721);
    cbxSlotCtrl->setObjectName(QStringLiteral("cbxSlotCtrl"));
    lineEdit_sumslots->setObjectName(QStringLiteral("lineEdit_sumslots"));
    lineEdit_suminsize->setObjectName(QStringLiteral("lineEdit_suminsize"));
    lineEdit_sumoutsize->setObjectName(QStringLiteral("lineEdit_sumoutsize"));
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    const int widths[] = {80, 150, 110, 80, 120, 120};
    for (int column = 0; column < ColumnCount; ++column)
        tableWidget->setColumnWidth(column, widths[column]);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableWidget, &QWidget::customContextMenuRequested, this, &modbusconfig::show_menu);

    auto *summary = new QGroupBox;
    summary->setObjectName(QStringLiteral("groupBox"));
    summary->setMinimumHeight(50);
    auto *totals = new QHBoxLayout(summary);
    totals->addWidget(cbxSlotCtrl);
    QLineEdit *edits[] = {lineEdit_sumslots, lineEdit_suminsize, lineEdit_sumoutsize};
    QLabel *labels[] = {label, label_2, label_3};
    for (int i = 0; i < 3; ++i) {
        edits[i]->setReadOnly(true);
        totals->addWidget(labels[i]);
        totals->addWidget(edits[i]);
        if (i > 0)
            totals->addWidget(new QLabel(QStringLiteral("(byte)")));
    }
    totals->addWidget(label_4);
    totals->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(tableWidget);
    left->addWidget(summary);
    auto *right = new QVBoxLayout;
    for (QPushButton *button : {pushButton_2, pushButton}) {
        button->setFixedSize(120, 28);
        right->addWidget(button);
    }
    right->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(0, 1);

    connect(cbxSlotCtrl, &QCheckBox::stateChanged, this, &modbusconfig::recalculate);
    connect(pushButton, &QPushButton::clicked, this, &modbusconfig::on_pushButton_clicked);
    connect(pushButton_2, &QPushButton::clicked, this, &modbusconfig::on_pushButton_2_clicked);
    retranslatePage(0);
}

void modbusconfig::retranslatePage(int code)
{
    language = code;
    title = tr("Modbus配置");
    findChild<QGroupBox *>(QStringLiteral("groupBox"))->setTitle(tr("统计"));
    cbxSlotCtrl->setText(tr("槽控制（长度64Bit）") + QString(9, QLatin1Char(' ')));
    label->setText(tr("总计槽数"));
    label_2->setText(tr("输入数据总长度"));
    label_3->setText(tr("输出数据总长度"));
    label_4->setText(tr("  包含：状态寄存器(1 Word)   控制寄存器(1 Word)"));
    pushButton_2->setText(tr("创建新Excel"));
    pushButton->setText(tr("导入Excel"));
    tableWidget->setHorizontalHeaderLabels({tr("从机地址"), tr("功能码"), tr("寄存器地址"), tr("数据长度"),
                                            tr("I.地址"), tr("Q.地址")});
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        if (QComboBox *box = functionAt(row))
            for (int i = 0; i < box->count(); ++i)
                box->setItemText(i, modbusFunctionText(modbusFunctions().at(i)));
}

QComboBox *modbusconfig::functionAt(int row) const { return comboAt(row, Function); }

int modbusconfig::rowCode(int row) const
{
    QComboBox *box = functionAt(row);
    return box ? box->currentData().toInt() : modbusFunctions().first().code;
}

int modbusconfig::appendRow(int slave, int code, int registerAddress, int length, int minimumLength)
{
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    tableWidget->setCellWidget(row, Slave, newSpin(1, 255, slave));
    auto *function = new QComboBox;
    for (const ModbusFunction &entry : modbusFunctions())
        function->addItem(modbusFunctionText(entry), entry.code);
    function->setCurrentIndex(qMax(0, modbusFunctionIndex(code)));
    tableWidget->setCellWidget(row, Function, function);
    tableWidget->setCellWidget(row, Register, newSpin(0, 65535, registerAddress));
    QSpinBox *lengthBox = newSpin(minimumLength, 255, length);
    tableWidget->setCellWidget(row, Length, lengthBox);
    for (int column : {InputBytes, OutputBytes}) {
        auto *item = new QTableWidgetItem;
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        tableWidget->setItem(row, column, item);
    }
    connect(function, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &modbusconfig::functionChanged);
    connect(lengthBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &modbusconfig::recalculate);
    return row;
}

bool modbusconfig::addRow(int slave, int code, int registerAddress, int length)
{
    if (tableWidget->rowCount() >= slotLimit) {
        warn(tr("超出了槽数量"));
        return false;
    }
    const int row = appendRow(qBound(1, slave, 255), code, qBound(0, registerAddress, 65535),
                              qBound(0, length, 255), 0);
    tableWidget->setCurrentCell(row, 0);
    return true;
}

void modbusconfig::recalculate()
{
    int counters[2] = {kImageHeader, kImageHeader};
    int sums[2] = {0, 0};
    int lastStarts[2] = {kImageHeader, kImageHeader};
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        const ModbusFunction &function = modbusFunctions().at(qMax(0, modbusFunctionIndex(rowCode(row))));
        QSpinBox *lengthBox = spinAt(row, Length);
        const int bytes = dataBytes(function, lengthBox ? lengthBox->value() : 0);
        const int image = function.output ? 1 : 0;
        QString texts[2];
        if (bytes > 0) {
            const int start = counters[image] + 1;
            counters[image] += bytes;
            sums[image] += bytes;
            lastStarts[image] = start;
            texts[image] = byteRangeText(start, bytes);
        }
        tableWidget->item(row, InputBytes)->setText(texts[0]);
        tableWidget->item(row, OutputBytes)->setText(texts[1]);
    }
    const int control = cbxSlotCtrl->isChecked() ? kSlotControlBytes : 0;
    lineEdit_sumslots->setText(QString::number(tableWidget->rowCount()));
    lineEdit_suminsize->setText(QString::number(sums[0] + kImageHeader + control));
    lineEdit_sumoutsize->setText(QString::number(sums[1] + kImageHeader + control));
    const int limits[2] = {inputLimit, outputLimit};
    const QString messages[2] = {tr("超出了输入数据长度"), tr("超出了输出数据长度")};
    for (int image = 0; image < 2; ++image) {
        if (lastStarts[image] < limits[image])
            continue;
        if (QSpinBox *lengthBox = spinAt(tableWidget->currentRow(), Length))
            lengthBox->setValue(1);
        warn(messages[image]);
    }
}

void modbusconfig::functionChanged()
{
    const int row = tableWidget->currentRow();
    QSpinBox *lengthBox = spinAt(row, Length);
    if (row < 0 || !lengthBox)
        return;
    const int code = rowCode(row);
    {
        const QSignalBlocker quiet(lengthBox);
        lengthBox->setValue(1);
    }
    lengthBox->setEnabled(code != 5 && code != 6);
    recalculate();
}

QByteArray modbusconfig::parameterData()
{
    QByteArray bytes;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        const int address = spinAt(row, Register)->value();
        bytes.append(char(row)).append(char(spinAt(row, Slave)->value())).append(char(rowCode(row)));
        bytes.append(char(address >> 8)).append(char(address & 0xFF)).append(char(spinAt(row, Length)->value()));
    }
    if (cbxSlotCtrl->isChecked())
        bytes += QByteArray::fromHex("0000FE000000");
    return bytes;
}

int modbusconfig::setParameterData(const QByteArray &bytes)
{
    {
        const QSignalBlocker quiet(cbxSlotCtrl);
        cbxSlotCtrl->setChecked(false);
    }
    if (bytes.isEmpty()) {
        recalculate();
        return 0;
    }
    tableWidget->setRowCount(0);
    const int end = tableShare(attachedModule, bytes);
    const int leftOut = tableRecords(bytes.left(end)) - slotLimit;
    for (int at = 0; at + kRecordSize <= end; at += kRecordSize) {
        const auto byte = [&](int i) { return int(quint8(bytes.at(at + i))); };
        if (bytes.at(at + 2) == kSlotControlMark) {
            const QSignalBlocker quiet(cbxSlotCtrl);
            cbxSlotCtrl->setChecked(true);
            break;
        }
        if (tableWidget->rowCount() >= slotLimit)
            continue;
        const int row = appendRow(qMax(1, byte(1)), byte(2), byte(3) * 256 + byte(4), byte(5), 0);
        if (byte(2) == 5 || byte(2) == 6)
            spinAt(row, Length)->setEnabled(false);
    }
    recalculate();
    if (leftOut > 0)
        tellRecordsLeftOut(leftOut);
    return end;
}

int modbusconfig::tableShare(const modulebase *, const QByteArray &bytes)
{
    // The shares of the sub-modules follow the coupler's: the table ends
    // where its records do, or after the slot control record.
    int at = 0;
    for (int row = 0; at + kRecordSize <= bytes.size(); at += kRecordSize, ++row) {
        if (bytes.at(at + 2) == kSlotControlMark)
            return at + kRecordSize;
        if (quint8(bytes.at(at)) != (row & 0xFF) || modbusFunctionIndex(quint8(bytes.at(at + 2))) < 0)
            break;
    }
    return qMin(at, int(bytes.size()));
}

int modbusconfig::tableRecords(const QByteArray &share)
{
    const int records = int(share.size()) / kRecordSize;
    const bool slotControl = records > 0 && share.at((records - 1) * kRecordSize + 2) == kSlotControlMark;
    return slotControl ? records - 1 : records;
}

void modbusconfig::show_menu()
{
    QMenu menu(tableWidget);
    menu.addAction(tr("增加"), this, &modbusconfig::additem);
    menu.addAction(tr("删除"), this, &modbusconfig::delitem);
    menu.exec(QCursor::pos());
}

void modbusconfig::additem()
{
    if (tableWidget->rowCount() >= slotLimit) {
        warn(tr("超出了槽数量"));
        return;
    }
    const int row = appendRow(1, modbusFunctions().first().code, 0, 1, 1);
    recalculate();
    tableWidget->setCurrentCell(row, 0);
}

void modbusconfig::delitem()
{
    const int row = tableWidget->currentRow();
    if (row < 0)
        return;
    tableWidget->removeRow(row);
    recalculate();
}

bool modbusconfig::importWorkbook(const QString &path)
{
    QXlsx::Document document(path);
    tableWidget->setRowCount(0);
    QXlsx::Worksheet *sheet = document.isLoadPackage() ? document.currentWorksheet() : nullptr;
    for (int row = 1; sheet && row <= slotLimit; ++row) {
        QString cells[4];
        bool complete = true;
        for (int column = 0; column < 4; ++column) {
            const QVariant value = sheet->read(row, column + 1);
            complete = complete && value.isValid() && !value.toString().isEmpty();
            cells[column] = value.toString();
        }
        if (!complete)
            break;
        // Texts of either interface language are accepted, so a sheet keeps
        // importing after the language changed.
        const int code = modbusFunctionCode(cells[1]);
        if (code >= 0)
            addRow(cells[0].toUInt(), code, cells[2].toUInt(), cells[3].toUInt());
    }
    recalculate();
    return sheet != nullptr;
}

bool modbusconfig::createWorkbook(const QString &path)
{
    const QString name = language != 0 ? QStringLiteral("modbusconfig_En.xlsx") : QStringLiteral("modbusconfig_Zh.xlsx");
    switch (copyTemplateWorkbook(name, path)) {
    case TemplateCopy::Copied:
        return true;
    case TemplateCopy::TemplateMissing:
        warn(tr("模板文件丢失，创建文件失败"));
        return false;
    case TemplateCopy::Failed:
        warn(tr("创建文件失败"));
        return false;
    }
    return false;
}

void modbusconfig::on_pushButton_clicked()
{
    const QString path = QFileDialog::getOpenFileName(nullptr, tr("选择文件"), desktop(),
                                                      QStringLiteral("BOM Files(*.xls *.xlsx)"));
    if (!path.isEmpty())
        importWorkbook(path);
}

void modbusconfig::on_pushButton_2_clicked()
{
    const QString path = QFileDialog::getSaveFileName(nullptr, tr("选择文件"),
                                                      desktop() + QStringLiteral("/modbusmasterconfig.xlsx"),
                                                      QStringLiteral("BOM Files(*.xls *.xlsx)"));
    if (!path.isEmpty())
        createWorkbook(path);
}
