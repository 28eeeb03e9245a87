/*
 * Edits a gateway's Modbus commands in a table of cell widgets and converts them to and from a
 * byte block. The widgets are the only store of a row's values: the setters create a missing one
 * on first use, and parameterData() reads them back. The function box governs its row, as length,
 * trigger mode and bit access follow from it, so it has to be filled before them. A change of that
 * box reaches functionChanged(), which acts on the table's current row. parameterData() and
 * setParameterData() share one layout and must change together.
 */
#include "EcatModbusConfig.h"

#include <foundation/widgets/NumberEntryRule.h>

#include "EcatCommandSheets.h"
#include "EcatSlaveInformation.h"

#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/pages/modbus/LittleEndian.h>
#include <dunmeretool/pages/modbus/ModbusFunctions.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Both widths are part of the byte layout: 17 bytes of values plus 32 make the 49-byte record, and
// 2 switches, 4 code bytes and 10 name bytes make the 16-byte header.
constexpr int kNameField = 32;
constexpr int kProductNameField = 10;
const char *const kDescriptionStyle = "QLineEdit{border-width:0;border-style:outset}";

// With NoContextMenu a right click on a cell editor is left to its parent, so it can reach the
// table's add and delete menu. Returning the editor lets the call wrap a new expression.
template <typename Editor> Editor *plain(Editor *editor)
{
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    return editor;
}

// The index is a position in modbusFunctions(), not a Modbus function code; reordering that list
// would break this test and the other index comparisons here.
bool isWrite(int index) { return index >= 4 && index <= 7; }

QString nameWord(int index)
{
    // Drops the first three characters of the English text; a row without a function box gives an
    // empty word.
    return index < 0 ? QString() : QLatin1String(modbusFunctions().at(index).english).mid(3);
}

} // namespace

EcatModbusConfig::EcatModbusConfig(QWidget *parent)
    : GatewayTablePage(ColumnCount, parent), pushButton_newExcel(new QPushButton), pushButton_Import(new QPushButton),
      pushButton_ESI(new QPushButton), checkBox_state(new QCheckBox),
      checkBox_ctl(new QCheckBox), lineEdit_name(new QLineEdit), lineEdit_code(new QLineEdit)
{
    setObjectName(QStringLiteral("EcatModbusConfig"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1116, 672);
    // One width per column: the loop runs to ColumnCount, so a new column needs an entry here or
    // the loop reads past the array.
    const int widths[] = {80, 150, 110, 80, 80, 80, 80, 80, 80, 250};
    for (int column = 0; column < ColumnCount; ++column)
        tableWidget->setColumnWidth(column, widths[column]);
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableWidget, &QWidget::customContextMenuRequested, this, &EcatModbusConfig::show_menu);
    checkBox_state->setObjectName(QStringLiteral("checkBox_state"));
    checkBox_ctl->setObjectName(QStringLiteral("checkBox_ctl"));
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    lineEdit_code->setObjectName(QStringLiteral("lineEdit_code"));
    // One letter plus three to eight further characters allows names of 4 to 9 characters.
    lineEdit_name->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_]{3,8}$")), this));
    lineEdit_code->setValidator(
        NumberEntryRule::patternValidator(QStringLiteral("[A-Fa-f0-9]{10}"), tr("10位十六进制数"), this));
    lineEdit_name->setMaximumWidth(150);
    lineEdit_code->setMaximumWidth(150);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("rightPanel"));
    panel->setMinimumWidth(128);
    panel->setMaximumWidth(140);
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);
    pushButton_newExcel->setObjectName(QStringLiteral("pushButton_newExcel"));
    pushButton_Import->setObjectName(QStringLiteral("pushButton_Import"));
    pushButton_ESI->setObjectName(QStringLiteral("pushButton_ESI"));
    for (QPushButton *button : {pushButton_newExcel, pushButton_Import, pushButton_ESI}) {
        button->setFixedSize(120, 28);
        column->addWidget(button);
    }
    connect(pushButton_newExcel, &QPushButton::clicked, this, [this] { EcatCommandSheets::createWithDialog(*this); });
    connect(pushButton_Import, &QPushButton::clicked, this, [this] { EcatCommandSheets::importWithDialog(*this); });
    connect(pushButton_ESI, &QPushButton::clicked, this, [this] { EcatSlaveInformation::exportWithDialog(*this); });
    for (QCheckBox *box : {checkBox_state, checkBox_ctl}) {
        box->setFixedHeight(24);
        column->addWidget(box);
    }
    column->addStretch();
    auto *identity = new QHBoxLayout;
    // retranslatePage() finds the captions by these object names, so the names must stay the same
    // in both places.
    for (const char *name : {"label", "label_2"}) {
        auto *caption = new QLabel;
        caption->setObjectName(QLatin1String(name));
        caption->setMaximumWidth(70);
        identity->addWidget(caption);
        identity->addWidget(caption->objectName() == QLatin1String("label") ? lineEdit_name : lineEdit_code);
    }
    identity->addStretch();
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->addWidget(tableWidget, 0, 0);
    grid->addWidget(panel, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(identity, 1, 0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    // Must come last: the captions become children of the page only when the grid takes over their
    // layout, and until then findChild() would return null and be dereferenced.
    retranslatePage(0);
}

void EcatModbusConfig::retranslatePage(int code)
{
    language = code;
    title = tr("Modbus配置");
    pushButton_newExcel->setText(tr("创建新Excel"));
    pushButton_Import->setText(tr("导入Excel"));
    pushButton_ESI->setText(tr("导出ESI"));
    checkBox_state->setText(tr("状态字使能"));
    checkBox_ctl->setText(tr("控制字使能"));
    findChild<QLabel *>(QStringLiteral("label"))->setText(tr("产品名称"));
    findChild<QLabel *>(QStringLiteral("label_2"))->setText(tr("产品代码"));
    lineEdit_name->setText(tr("RED7384"));
    lineEdit_code->setText(tr("73840001"));
    tableWidget->setHorizontalHeaderLabels({tr("从机地址"), tr("功能码"), tr("寄存器地址"), tr("数据长度"),
                                            tr("触发方式"), tr("轮询时间"), tr("超时时间"), tr("交换字节"),
                                            tr("位访问"), tr("描述")});
    // Item texts are replaced in place, so each row keeps its selection and the function codes
    // stored as item data.
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        if (QComboBox *function = comboAt(row, Function))
            for (int i = 0; i < function->count(); ++i)
                function->setItemText(i, modbusFunctionText(modbusFunctions().at(i)));
        if (QComboBox *trigger = comboAt(row, Trigger))
            retranslateTrigger(trigger);
    }
}

// Without a function box the result is -1, which callers treat as neither a write nor a
// single-value function.
int EcatModbusConfig::functionIndex(int row) const
{
    QComboBox *box = comboAt(row, Function);
    return box ? box->currentIndex() : -1;
}

// Builds the name stored for the row. The description "Pump  speed" with slave 3 becomes
// "Pump_speed_ID_3"; an empty description is replaced by the function's word.
QString EcatModbusConfig::rowName(int row) const
{
    auto *editor = qobject_cast<QLineEdit *>(tableWidget->cellWidget(row, Description));
    QString text = editor ? editor->text().simplified() : QString();
    if (text.isEmpty())
        text = nameWord(functionIndex(row));
    const int slave = spinAt(row, Slave) ? spinAt(row, Slave)->value() : 0;
    return QStringLiteral("%1_ID_%2").arg(text.replace(QLatin1Char(' '), QLatin1Char('_'))).arg(slave);
}

int EcatModbusConfig::rowBitLength(int row) const
{
    const int length = spinAt(row, Length) ? spinAt(row, Length)->value() : 0;
    const int index = functionIndex(row);
    // At these positions the length counts single bits; elsewhere it counts 16-bit registers, so a
    // length of 10 gives 160 bits.
    return index == 0 || index == 1 || index == 4 || index == 6 ? length : length * 16;
}

qint32 EcatModbusConfig::productCode() const
{
    bool ok = false;
    // Ten hexadecimal digits need 40 bits, so the text is parsed as 64 bits and the range is
    // tested before narrowing.
    const qulonglong code = lineEdit_code->text().toULongLong(&ok, 16);
    return ok && code <= 0x7FFFFFFF ? qint32(code) : 0;
}

// The spin box clamps what it is given: 0 becomes 1 and 300 becomes 255.
void EcatModbusConfig::setSlaveAddress(int row, int value)
{
    if (!spinAt(row, Slave)) {
        auto *box = plain(new QSpinBox);
        box->setRange(1, 255);
        tableWidget->setCellWidget(row, Slave, box);
    }
    spinAt(row, Slave)->setValue(value);
}

void EcatModbusConfig::createFunctionBox(int row)
{
    auto *box = plain(new QComboBox);
    for (const ModbusFunction &function : modbusFunctions())
        box->addItem(modbusFunctionText(function), function.code);
    // The first row starts at list position 2; later rows repeat the function of the row above.
    box->setCurrentIndex(row == 0 ? 2 : qMax(0, functionIndex(row - 1)));
    tableWidget->setCellWidget(row, Function, box);
    // Connected only after the selection is made, as functionChanged() would otherwise run while
    // another row may still be current.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EcatModbusConfig::functionChanged);
}

// A code that is not in the list falls back to the first function. If the selection changes,
// functionChanged() runs, so callers make this row current beforehand.
void EcatModbusConfig::setFunctionCode(int row, int code)
{
    if (!comboAt(row, Function))
        createFunctionBox(row);
    comboAt(row, Function)->setCurrentIndex(qMax(0, modbusFunctionIndex(code)));
}

void EcatModbusConfig::setRegisterAddress(int row, int value)
{
    if (!spinAt(row, Register)) {
        auto *box = plain(new QSpinBox);
        box->setRange(0, 65535);
        tableWidget->setCellWidget(row, Register, box);
    }
    spinAt(row, Register)->setValue(value);
}

void EcatModbusConfig::setDataLength(int row, int value)
{
    if (!spinAt(row, Length)) {
        auto *box = plain(new QSpinBox);
        box->setRange(1, 128);
        tableWidget->setCellWidget(row, Length, box);
    }
    const int index = functionIndex(row);
    // These two functions handle exactly one value: a given length of 10 is stored as 1 and the
    // box is locked.
    const bool single = index == 4 || index == 5;
    spinAt(row, Length)->setValue(single ? 1 : value);
    spinAt(row, Length)->setEnabled(!single);
}

// Unlike setDataLength(), this keeps a length already entered unless the function allows only one
// value. A new box takes over the length of the row above, or 1 if there is none.
void EcatModbusConfig::updateDataLengthCell(int row)
{
    if (!spinAt(row, Length)) {
        auto *box = plain(new QSpinBox);
        box->setRange(1, 255);
        box->setValue(spinAt(row - 1, Length) ? spinAt(row - 1, Length)->value() : 1);
        tableWidget->setCellWidget(row, Length, box);
    }
    const int index = functionIndex(row);
    const bool single = index == 4 || index == 5;
    if (single)
        spinAt(row, Length)->setValue(1);
    spinAt(row, Length)->setEnabled(!single);
}

void EcatModbusConfig::setTriggerMode(int row, int index)
{
    // Run first, because it provides the box that the following lines use.
    resetTriggerModeCell(row);
    const bool write = isWrite(functionIndex(row));
    QComboBox *box = comboAt(row, Trigger);
    // A mode the box has no text for is shown by its number, so that the row
    // writes back the byte it was read from.
    for (int mode = box->count(); write && mode <= index; ++mode)
        box->addItem(QString::number(mode), mode + 1);
    // For a write with index 3 and a box of two texts, the loop has added "2" and "3", so position
    // 3 exists. Other functions are held at mode 0 with the box locked.
    box->setCurrentIndex(write ? index : 0);
    box->setEnabled(write);
}

void EcatModbusConfig::resetTriggerModeCell(int row)
{
    triggerBox(row, Trigger);
    const int index = functionIndex(row);
    comboAt(row, Trigger)->setCurrentIndex(0);
    // A row that has no function yet keeps the box usable.
    comboAt(row, Trigger)->setEnabled(index < 0 || isWrite(index));
}

void EcatModbusConfig::setPollTime(int row, int ms) { putSpin(row, PollTime, 10, 10000, ms); }

void EcatModbusConfig::setTimeout(int row, int ms) { putSpin(row, Timeout, 100, 10000, ms); }

void EcatModbusConfig::setSwapBytes(int row, bool on) { putCheckBox(row, Swap, on); }

void EcatModbusConfig::setBitAccess(int row, bool on)
{
    if (!checkAt(row, BitAccess))
        putCheckBox(row, BitAccess, on);
    checkAt(row, BitAccess)->setChecked(on);
}

// This only ever sets the tick; for other functions the box keeps the state it had.
void EcatModbusConfig::updateBitAccessCell(int row)
{
    if (!checkAt(row, BitAccess))
        putCheckBox(row, BitAccess, false);
    const int index = functionIndex(row);
    if (index == 0 || index == 4 || index == 6)
        checkAt(row, BitAccess)->setChecked(true);
}

void EcatModbusConfig::putDescription(int row, const QString &text, int longest)
{
    auto *editor = new QLineEdit(text);
    editor->setStyleSheet(QLatin1String(kDescriptionStyle));
    // The limit counts the characters after the first letter, so 20 allows 21 in all. A validator
    // restricts typing but not text set by code, so a stored description outside the pattern is
    // still shown.
    editor->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_]{3,%1}$").arg(longest)), editor));
    tableWidget->setCellWidget(row, Description, editor);
}

void EcatModbusConfig::newDescriptionEditor(int row) { putDescription(row, QString(), 20); }

// A text equal to the row's generated name is not kept as a description, so the name goes on
// following function and slave. The comparison needs both cells filled first. Given texts may be
// longer than newly typed ones.
void EcatModbusConfig::setDescription(int row, const QString &text)
{
    if (text.isEmpty() || text == rowName(row))
        newDescriptionEditor(row);
    else
        putDescription(row, text, 32);
}

void EcatModbusConfig::clearRows()
{
    // Runs from the last row up, so that a removal does not shift the rows still to be removed.
    for (int row = tableWidget->rowCount() - 1; row >= 0; --row)
        tableWidget->removeRow(row);
}

void EcatModbusConfig::additem()
{
    if (tableWidget->rowCount() >= slotLimit) {
        QMessageBox::warning(nullptr, tr("错误"), tr("超出了槽数量"), QMessageBox::Ok);
        return;
    }
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    tableWidget->setRowHeight(row, 10);
    setSlaveAddress(row, row + 1);
    setRegisterAddress(row, 0);
    // Length and trigger cells below depend on the function, so its box is created before them.
    createFunctionBox(row);
    updateDataLengthCell(row);
    resetTriggerModeCell(row);
    setPollTime(row, 300);
    setTimeout(row, 100);
    setSwapBytes(row, false);
    setBitAccess(row, false);
    newDescriptionEditor(row);
    tableWidget->setCurrentCell(row, 0);
}

void EcatModbusConfig::delitem()
{
    // The current row is -1 when no cell is current.
    if (tableWidget->currentRow() >= 0)
        tableWidget->removeRow(tableWidget->currentRow());
}

void EcatModbusConfig::functionChanged()
{
    // The signal does not say which row's box changed, so the current row stands for it; code that
    // fills rows must set the current cell before the function.
    const int row = tableWidget->currentRow();
    if (row < 0)
        return;
    updateDataLengthCell(row);
    resetTriggerModeCell(row);
    updateBitAccessCell(row);
}

void EcatModbusConfig::show_menu()
{
    QMenu menu(tableWidget);
    menu.addAction(tr("增加"), this, &EcatModbusConfig::additem);
    menu.addAction(tr("删除"), this, &EcatModbusConfig::delitem);
    // exec() blocks until the menu closes, so the menu can live on the stack while its action
    // runs.
    menu.exec(QCursor::pos());
}

// Header: switches at bytes 0 and 1, product code at 2 to 5, name at 6 to 15. Each record: row,
// slave, function code, length, trigger, swap and bit access in bytes 0 to 6, register at 7, poll
// time at 9, timeout at 13, name at 17.
QByteArray EcatModbusConfig::parameterData()
{
    QByteArray bytes;
    bytes.append(char(checkBox_state->isChecked() ? 1 : 0)).append(char(checkBox_ctl->isChecked() ? 1 : 0));
    LittleEndian::append(bytes, quint32(productCode()), 4);
    // Cut, then padded to a fixed width: a name of 7 characters is followed by three zero bytes.
    bytes += lineEdit_name->text().toLatin1().left(kProductNameField).leftJustified(kProductNameField, '\0');
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        // A missing cell widget counts as 0 or unticked, so each record keeps its full length.
        const auto value = [&](int column) { return spinAt(row, column) ? spinAt(row, column)->value() : 0; };
        const auto checked = [&](int column) { return checkAt(row, column) && checkAt(row, column)->isChecked(); };
        bytes.append(char(row)).append(char(value(Slave)));
        bytes.append(char(comboAt(row, Function) ? comboAt(row, Function)->currentData().toInt() : 0));
        bytes.append(char(value(Length)));
        bytes.append(char(comboAt(row, Trigger) ? comboAt(row, Trigger)->currentIndex() : 0));
        bytes.append(char(checked(Swap) ? 1 : 0)).append(char(checked(BitAccess) ? 1 : 0));
        LittleEndian::append(bytes, quint32(value(Register)), 2);
        LittleEndian::append(bytes, quint32(value(PollTime)), 4);
        LittleEndian::append(bytes, quint32(value(Timeout)), 4);
        // A name that fills all 32 bytes has no closing zero; the reader allows for that.
        bytes += rowName(row).toLatin1().left(kNameField).leftJustified(kNameField, '\0');
    }
    return bytes;
}

int EcatModbusConfig::setParameterData(const QByteArray &bytes)
{
    // Empty data leaves the page as it is, including its rows.
    if (bytes.isEmpty()) {
        logPrm(QStringLiteral("EcatModbusConfig SetPrm value empty, skip"));
        return 0;
    }
    checkBox_state->setChecked(LittleEndian::read(bytes, 0, 1) == 1);
    checkBox_ctl->setChecked(LittleEndian::read(bytes, 1, 1) == 1);
    const quint32 code = LittleEndian::read(bytes, 2, 4);
    // A zero code keeps the text already in the editor.
    if (code != 0)
        lineEdit_code->setText(QString::number(code, 16));
    QString name;
    for (char byte : bytes.mid(6, kProductNameField))
        if (byte != '\0')
            name.append(QLatin1Char(byte));
    if (name.size() >= 5 && name.size() <= 9)
        lineEdit_name->setText(name);
    clearRows();
    const QByteArray rows = bytes.mid(HeaderSize);
    logPrm(QStringLiteral("EcatModbusConfig SetPrm value=%1B header=16 slaves=%2B sizeof(slot)=%3 expectSlots=%4 "
                          "rem=%5 name=%6 code=%7 maxslot=%8")
               .arg(bytes.size())
               .arg(rows.size())
               .arg(RecordSize)
               .arg(rows.size() / RecordSize)
               .arg(rows.size() % RecordSize)
               .arg(name)
               .arg(code, 0, 16)
               .arg(slotLimit));
    const int records = tableRecords(bytes);
    for (int at = 0; at < qMin(records, slotLimit) * RecordSize; at += RecordSize) {
        // Going through quint8 keeps bytes above 127 positive: 0xFF reads as 255, not -1.
        const auto byte = [&](int i) { return int(quint8(rows.at(at + i))); };
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        // The row is made current before setFunctionCode(), whose change signal acts on the
        // current row; the function in turn precedes the length, trigger and description that
        // depend on it.
        tableWidget->setCurrentCell(row, 0);
        setSlaveAddress(row, byte(1));
        setFunctionCode(row, byte(2));
        setRegisterAddress(row, int(LittleEndian::read(rows, at + 7, 2)));
        setDataLength(row, byte(3));
        // Only the low two bits count, so the mode stays within 0 to 3.
        setTriggerMode(row, byte(4) & 3);
        // Limited while still unsigned: 0xFFFFFFFF turned straight into an int would be negative
        // instead of ending at 10000.
        setPollTime(row, int(qMin<quint32>(LittleEndian::read(rows, at + 9, 4), 10000)));
        setTimeout(row, int(qMin<quint32>(LittleEndian::read(rows, at + 13, 4), 10000)));
        setSwapBytes(row, byte(5) & 1);
        setBitAccess(row, byte(6) & 1);
        const QByteArray field = rows.mid(at + 17, kNameField);
        // The name ends at the first zero byte, or fills the whole field if there is none.
        QString stored = QString::fromLatin1(field.left(field.indexOf('\0') < 0 ? kNameField : field.indexOf('\0')));
        // The writer added "_ID_<slave>" to the description; without stripping
        // it here every save would add it once more.
        const QString suffix = QStringLiteral("_ID_%1").arg(spinAt(row, Slave)->value());
        // With slave 3, "Pump_ID_3" becomes "Pump".
        if (stored.endsWith(suffix))
            stored.chop(suffix.size());
        // A name that is just the function's word came from an empty description, so the editor is
        // left empty and the name can still follow a later change of function.
        setDescription(row, stored == nameWord(functionIndex(row)).replace(QLatin1Char(' '), QLatin1Char('_'))
                                ? QString()
                                : stored);
    }
    // For 119 bytes, 103 follow the header: two records of 49 and 5 bytes left, which are logged
    // but make no row.
    const int left = rows.size() % RecordSize;
    if (left > 0)
        logPrm(QStringLiteral("EcatModbusConfig truncate: left=%1B < slot=%2B rows=%3")
                   .arg(left)
                   .arg(RecordSize)
                   .arg(tableWidget->rowCount()));
    logPrm(QStringLiteral("EcatModbusConfig filled rows=%1").arg(tableWidget->rowCount()));
    if (records > slotLimit)
        tellRecordsLeftOut(records - slotLimit);
    // Leftover bytes and records beyond the slot limit count as taken too.
    return bytes.size();
}

// Must agree with the return value of setParameterData(), which also takes the full size, or 0 for
// empty data.
int EcatModbusConfig::tableShare(const modulebase *, const QByteArray &bytes) { return bytes.size(); }

// Integer division drops a partial record: 119 bytes give (119 - 16) / 49 = 2, and a header alone
// gives 0.
int EcatModbusConfig::tableRecords(const QByteArray &share) { return qMax(0, (int(share.size()) - HeaderSize) / RecordSize); }
