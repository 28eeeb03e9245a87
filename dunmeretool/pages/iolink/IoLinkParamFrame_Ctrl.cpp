/*
 * Lets the user edit a table of 20 parameter rows for one port and exchange them with the module
 * or a text file. The table cells are the only store: buildRowRecord turns a row's text into a
 * 70-byte record, which the test and save buttons pass to IoLink_Module::sendRequest, and
 * showRowRead turns such a record back into text. The click handlers take no answer from
 * sendRequest; outcomes come in through the showRow methods, which write the first column.
 */
#include "IoLinkParamFrame_Ctrl.h"

#include <foundation/widgets/NumberEntryRule.h>

#include "IoLink_Module.h"

#include <dunmeretool/model/menubase.h>
#include <dunmeretool/shell/ExportFile.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTextStream>

namespace {

// Two-digit bytes with exactly one space between them: "01 A0" fits, "01A0" and "1 A0" do not.
const char *const kBytesPattern = "([0-9A-Fa-f]{2} )*[0-9A-Fa-f]{2}";

QLineEdit *cellEdit(const QString &pattern, const QString &accepted)
{
    auto *edit = new QLineEdit;
    edit->setMaximumHeight(30);
    edit->setValidator(NumberEntryRule::patternValidator(pattern, accepted, edit));
    return edit;
}

} // namespace

IoLinkParamFrame_Ctrl::IoLinkParamFrame_Ctrl(QWidget *parent) : Channel_Ctrl(parent)
{
    resize(954, 600);
    auto *grid = new QGridLayout(this);
    tableWidget = new QTableWidget(kRows, 5, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    grid->addWidget(tableWidget, 0, 0, 1, 6);
    grid->addItem(new QSpacerItem(771, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    const auto button = [&](const char *name, int column) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        grid->addWidget(b, 1, column);
        return b;
    };
    btnSave = button("btnSave", 1);
    btnRead = button("btnRead", 2);
    btnClear = button("btnClear", 3);
    btnExport = button("btnExport", 4);
    btnImport = button("btnImport", 5);

    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget->setStyleSheet(QStringLiteral("QHeaderView::section { border-bottom: 1px solid black; }"));
    QHeaderView *header = tableWidget->horizontalHeader();
    const int widths[] = {200, 100, 100, 100};
    for (int column = 0; column < 4; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        tableWidget->setColumnWidth(column, widths[column]);
    }
    header->setSectionResizeMode(DataColumn, QHeaderView::Stretch);
    header->setStretchLastSection(true);
    for (int row = 0; row < kRows; ++row) {
        tableWidget->setRowHeight(row, 30);
        // result() and setResult() use this item without a null check, so each row must get one
        // here.
        tableWidget->setItem(row, ResultColumn, new QTableWidgetItem);
        auto *test = new QPushButton;
        test->setMaximumHeight(30);
        // The rows share one slot, and OnClickSend works out the row from the sender.
        connect(test, &QPushButton::clicked, this, &IoLinkParamFrame_Ctrl::OnClickSend);
        tableWidget->setCellWidget(row, TestColumn, test);
        tableWidget->setCellWidget(row, IndexColumn, cellEdit(QStringLiteral("^[0-9a-fA-F]{1,4}$"), tr("1到4位十六进制数")));
        tableWidget->setCellWidget(row, SubIndexColumn, cellEdit(QStringLiteral("^[0-9a-fA-F]{1,2}$"), tr("1到2位十六进制数")));
        tableWidget->setCellWidget(row, DataColumn, cellEdit(QLatin1String(kBytesPattern), tr("以空格分开的两位十六进制字节，如 01 A0")));
    }
    // Must follow the loop, because it sets the text of each row's test button.
    retranslateFrame();
    // Connects the on_btn..._clicked slots by object name, so the names given above must match the
    // slot names.
    QMetaObject::connectSlotsByName(this);
}

void IoLinkParamFrame_Ctrl::retranslateFrame()
{
    setWindowTitle(QStringLiteral("Frame"));
    btnSave->setText(tr("保存"));
    btnRead->setText(tr("刷新"));
    btnClear->setText(tr("清空"));
    btnExport->setText(tr("导出"));
    btnImport->setText(tr("导入"));
    // The labels follow the order of the Column enum.
    tableWidget->setHorizontalHeaderLabels({tr("结果"), QString(), tr("索引(Hex)"), tr("子索引(Hex)"), tr("数据(Hex)")});
    for (int row = 0; row < kRows; ++row)
        testButton(row)->setText(tr("测试"));
}

QLineEdit *IoLinkParamFrame_Ctrl::cell(int row, int column) const
{
    // Valid for the index, sub-index and data columns only; the other two hold no QLineEdit.
    return static_cast<QLineEdit *>(tableWidget->cellWidget(row, column));
}

QPushButton *IoLinkParamFrame_Ctrl::testButton(int row) const
{
    return static_cast<QPushButton *>(tableWidget->cellWidget(row, TestColumn));
}

QString IoLinkParamFrame_Ctrl::result(int row) const { return tableWidget->item(row, ResultColumn)->text(); }

void IoLinkParamFrame_Ctrl::setResult(int row, const QString &text, bool failed)
{
    QTableWidgetItem *item = tableWidget->item(row, ResultColumn);
    item->setText(text);
    item->setForeground(failed ? Qt::red : Qt::black);
}

bool IoLinkParamFrame_Ctrl::hexCell(int row, int column, const QString &title, const QString &warning, uint *value)
{
    QLineEdit *edit = cell(row, column);
    // A blank cell counts as zero, and "00" is written back so that the table shows what is sent.
    if (edit->text().trimmed().isEmpty())
        edit->setText(QStringLiteral("00"));
    bool ok = false;
    *value = edit->text().trimmed().toUInt(&ok, 16);
    if (!ok)
        QMessageBox::warning(this, title, warning, QMessageBox::Ok);
    return ok;
}

// Record layout: port, row, index low byte, index high byte, sub-index, data length, then the
// data. On port 0, row 3 with index 0010, sub-index 00 and data "01 A0" gives 00 03 10 00 00 02 01
// A0 followed by 62 zero bytes.
QByteArray IoLinkParamFrame_Ctrl::buildRowRecord(int row)
{
    uint index = 0;
    uint subIndex = 0;
    // The sub-index is not looked at once the index has failed, so the user gets one warning at a
    // time.
    if (!hexCell(row, IndexColumn, tr("失败"), tr("索引输入错误，输入要为16进制!"), &index)
        || !hexCell(row, SubIndexColumn, tr("错误"), tr("子索引输入错误，为16进制!"), &subIndex))
        return {};
    QLineEdit *dataCell = cell(row, DataColumn);
    QString data = dataCell->text().trimmed();
    if (data.isEmpty()) {
        data = QStringLiteral("00");
        dataCell->setText(data);
    }
    // Checked again here because setText, which the import uses, does not run a line edit's
    // validator.
    static const QRegularExpression bytes(QStringLiteral("^(?:[0-9A-Fa-f]{2} )*[0-9A-Fa-f]{2}$"));
    if (!bytes.match(data).hasMatch()) {
        QMessageBox::warning(this, tr("错误"), tr("输入数据格式不对! 请按字节输入16进制中间用空格隔开!"), QMessageBox::Ok);
        return {};
    }
    const QByteArray values = QByteArray::fromHex(data.toLatin1());
    // 64 data bytes after the 6 header bytes fill the 70-byte record exactly; more would make
    // replace() lengthen it.
    if (values.size() > kDataMax) {
        QMessageBox::warning(this, tr("错误"), tr("输入数据不能超过%1个").arg(kDataMax), QMessageBox::Ok);
        return {};
    }
    // The record has the same size for short data too: the tail stays zero and byte 5 tells how
    // many bytes count.
    QByteArray record(kRecordSize, '\0');
    record[0] = char(port);
    record[1] = char(row);
    record[2] = char(index & 0xFF);
    record[3] = char((index >> 8) & 0xFF);
    record[4] = char(subIndex & 0xFF);
    record[5] = char(values.size());
    record.replace(6, values.size(), values);
    return record;
}

void IoLinkParamFrame_Ctrl::OnClickSend()
{
    for (int row = 0; row < kRows; ++row) {
        if (testButton(row) != sender())
            continue;
        // The old verdict goes first, so it cannot be taken for the outcome of this test or of one
        // stopped by a warning.
        setResult(row, QString(), false);
        const QByteArray record = buildRowRecord(row);
        if (!record.isEmpty())
            IoLink_Module::instance()->sendRequest(TestParamRow, record);
        return;
    }
}

// Asks for the rows one by one with a two-byte request of port and row. The cells are filled by
// showRowRead, not here; clearing them first matters because a row answered with status 2 is left
// untouched and so stays blank.
void IoLinkParamFrame_Ctrl::on_btnRead_clicked()
{
    on_btnClear_clicked();
    setCursor(Qt::WaitCursor);
    for (int row = 0; row < kRows; ++row) {
        QByteArray request(1, char(port));
        request.append(char(row));
        IoLink_Module::instance()->sendRequest(ReadParamRow, request);
        waitMs(100);
    }
    setCursor(Qt::ArrowCursor);
}

void IoLinkParamFrame_Ctrl::on_btnSave_clicked()
{
    for (int row = 0; row < kRows; ++row)
        setResult(row, QString(), false);
    QList<QByteArray> records;
    // Every row is turned into a record before the first is sent, so one bad row stops the save
    // with nothing sent. Blank rows are not skipped: buildRowRecord fills them with "00" and they
    // are saved as zeros.
    for (int row = 0; row < kRows; ++row) {
        const QByteArray record = buildRowRecord(row);
        if (record.isEmpty())
            return;
        records.append(record);
    }
    for (const QByteArray &record : records)
        IoLink_Module::instance()->sendRequest(SaveParamRow, record);
}

void IoLinkParamFrame_Ctrl::on_btnClear_clicked()
{
    for (int row = 0; row < kRows; ++row) {
        setResult(row, QString(), false);
        for (int column : {IndexColumn, SubIndexColumn, DataColumn})
            cell(row, column)->clear();
    }
}

void IoLinkParamFrame_Ctrl::on_btnExport_clicked()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save File"), QString(),
                                                      QStringLiteral("Text Files (*.txt)"));
    if (name.isEmpty())
        return;
    QString text;
    QTextStream out(&text);
    // One line per row with the row number counted from 0, for example "3|0010|00|01 A0". The text
    // is written as typed, without the checks of buildRowRecord.
    for (int row = 0; row < kRows; ++row)
        out << row << '|' << cell(row, IndexColumn)->text().trimmed() << '|'
            << cell(row, SubIndexColumn)->text().trimmed() << '|' << cell(row, DataColumn)->text().trimmed() << '\n';
    out.flush();
    saveExportFile(this, name, text.toUtf8());
}

void IoLinkParamFrame_Ctrl::on_btnImport_clicked()
{
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open File"), QString(),
                                                      QStringLiteral("Text Files (*.txt)"));
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Cleared only once the file is open, so a cancelled dialog or an unreadable file leaves the
    // table as it was. Rows the file does not mention end up blank.
    on_btnClear_clicked();
    QTextStream in(&file);
    QStringList skipped;
    for (int lineNumber = 1; !in.atEnd(); ++lineNumber) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        // The split yields at least one part, so reading part 0 is valid for every line.
        const QStringList parts = line.split(QLatin1Char('|'));
        bool ok = false;
        const int row = parts.at(0).trimmed().toInt(&ok);
        // A line without a row number names no row: it must not land on row 0.
        if (!ok) {
            skipped.append(tr("第%1行: %2").arg(lineNumber).arg(line));
            continue;
        }
        // A numeric row outside 0 to 19 is dropped without being listed in the warning.
        if (row < 0 || row >= kRows)
            continue;
        // Parts 1 to 3 go to the index, sub-index and data columns. Further parts are ignored, and
        // a shorter line leaves its remaining cells blank.
        for (int part = 1; part < qMin(parts.size(), 4); ++part)
            cell(row, IndexColumn + part - 1)->setText(parts.at(part));
    }
    if (!skipped.isEmpty())
        QMessageBox::warning(this, tr("错误"), tr("以下行没有行号，未导入:\n%1").arg(skipped.join(QLatin1Char('\n'))),
                             QMessageBox::Ok);
}

void IoLinkParamFrame_Ctrl::showRowTest(quint8, quint8 row, quint16 status)
{
    if (row < kRows)
        setResult(row, status == 0 ? tr("成功") : tr("失败"), status != 0);
}

// Reads the layout that buildRowRecord writes, so the record needs at least its 6 header bytes.
// Status 2 changes nothing in the row; another non-zero status still shows the values but marks
// the row as failed.
void IoLinkParamFrame_Ctrl::showRowRead(const QByteArray &record, quint16 status)
{
    const int row = quint8(record.at(1));
    if (row >= kRows || status == 2)
        return;
    // Low byte first: 10 00 becomes 0x0010 and is shown as "0010".
    const quint32 index = quint8(record.at(2)) | (quint8(record.at(3)) << 8);
    cell(row, IndexColumn)->setText(QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')).toUpper());
    cell(row, SubIndexColumn)->setText(QStringLiteral("%1").arg(quint8(record.at(4)), 2, 16, QLatin1Char('0')).toUpper());
    // The length byte could claim up to 255, so it is capped at the 64 bytes a record can carry.
    const int length = qMin<int>(quint8(record.at(5)), kDataMax);
    cell(row, DataColumn)->setText(QString::fromLatin1(record.mid(6, length).toHex(' ').toUpper()));
    setResult(row, status == 0 ? tr("成功") : tr("失败"), status != 0);
}

void IoLinkParamFrame_Ctrl::showRowSave(quint8, quint8 row, quint16 status)
{
    if (row < kRows)
        setResult(row, status == 0 ? tr("保存成功") : tr("保存失败"), status != 0);
}
