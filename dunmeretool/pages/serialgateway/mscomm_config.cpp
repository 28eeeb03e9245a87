/*
 * Keeps the gateway's command table as live cell editors, places each row's data in the input and
 * output images, and converts the table to and from its parameter bytes. The function chosen in a
 * row decides which of its other editors are usable and how its lengths turn into bytes, so the
 * function cell has to exist before the length, trigger and swap cells are set. Changes that
 * affect the layout lead to recalculate, which writes offsets into the two address columns, then
 * has the I/O points rebuilt from those texts, and finally updates the totals. Loading bytes
 * reuses the editors already shown and holds recalculation back until the whole table is in place.
 */
#include "mscomm_config.h"

#include "SerialGatewaySheets.h"

#include <dunmeretool/model/IoPoint.h>
#include <dunmeretool/model/module.h>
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
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderSize = 2;
// Has to equal what parameterData appends per row: eight single bytes, one 2-byte value and two
// 4-byte values, 8 + 2 + 8 = 18. tableShare and setParameterData step through the bytes by this
// size.
constexpr int kRecordSize = 18;
constexpr int kDefaultFunction = 2;  // "03 读保持寄存器"
const char *const kTotalStyle = "background-color: rgb(255, 216, 189);";

// Modal: the caller waits here until the box is dismissed, so recalculate calls it only after its
// totals and points are up to date.
void warn(const QString &text)
{
    QMessageBox::warning(nullptr, mscomm_config::tr("错误"), text, QMessageBox::Ok);
}

// Qt::NoContextMenu passes a right-click on to the editor's parent, so an editor filling a cell
// does not show its own menu in place of the table's.
template <typename Editor> Editor *plain(Editor *editor)
{
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    return editor;
}

QSpinBox *newSpin(QWidget *parent, int minimum, int maximum)
{
    auto *box = plain(new QSpinBox(parent));
    box->setRange(minimum, maximum);
    return box;
}

// The argument is a position in the function box, not a Modbus function code. Positions 0 to 3
// read and 4 to 7 write; FreeProtocol (8) and "no function" (-1) are neither, so callers have to
// handle those two separately.
bool isWrite(int index) { return index >= 4 && index <= 7; }
bool isRead(int index) { return index >= 0 && index <= 3; }

// Negative indexes are not accepted here. The box position FreeProtocol stands for the entry after
// the Modbus list, so that list has to keep exactly eight entries for the two to line up.
QString functionText(int index)
{
    if (index == mscomm_config::FreeProtocol)
        return mscomm_config::tr("自由协议");
    return modbusFunctionText(modbusFunctions().at(index));
}

// Whether the bytes at `at` are the record this page writes for that row: the
// shares of the sub-modules follow the coupler's, so the table ends where its
// records do.
bool isRowRecord(const QByteArray &bytes, int at, int row)
{
    // Reads through quint8 so that a byte such as 0xFF compares as 255 rather than as a negative
    // number.
    const auto byte = [&](int i) { return int(quint8(bytes.at(at + i))); };
    const bool knownFunction = byte(3) == 0 || modbusFunctionIndex(byte(3)) >= 0;
    // The row byte is compared modulo 256, matching the single byte parameterData writes: row 256
    // is stored as 0 and recognised as 0 here.
    return byte(0) <= 1 && byte(1) == (row & 0xFF) && knownFunction && byte(6) <= 1 && byte(7) <= 1;
}

// 0 is off, 1 is on and 2 is on with swapped bytes. One swap box serves both header bytes, so with
// both words enabled and swap ticked the header is 2, 2; with only the status word it is 2, 0.
int headerByte(const QCheckBox *enabled, const QCheckBox *swapped)
{
    return enabled->isChecked() ? (swapped->isChecked() ? 2 : 1) : 0;
}

} // namespace

// The widgets are created without parents; they gain one when the layouts holding them are
// attached to the page, which then owns them.
mscomm_config::mscomm_config(QWidget *parent)
    : GatewayTablePage(ColumnCount, parent), checkBox_state(new QCheckBox),
      checkBox_ctl(new QCheckBox), swapcheckBox(new QCheckBox), lineEdit_sumslots(new QLineEdit),
      lineEdit_suminsize(new QLineEdit), lineEdit_sumoutsize(new QLineEdit), lineEdit_stateadd(new QLineEdit),
      lineEdit_ctladd(new QLineEdit), pushButton_newExcel(new QPushButton), pushButton_Import(new QPushButton)
{
    setObjectName(QStringLiteral("mscomm_config"));
    resize(1198, 684);
    tableWidget->setFrameShape(QFrame::NoFrame);
    // One width per Column value, in enum order. The loop runs to ColumnCount, so a new column
    // needs an entry here as well as a heading in retranslatePage.
    const int widths[] = {80, 80, 150, 110, 80, 80, 80, 80, 80, 80, 80, 80};
    for (int column = 0; column < ColumnCount; ++column)
        tableWidget->setColumnWidth(column, widths[column]);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableWidget, &QWidget::customContextMenuRequested, this, &mscomm_config::show_menu);

    const QPair<QWidget *, const char *> names[] = {
        {checkBox_state, "checkBox_state"},       {checkBox_ctl, "checkBox_ctl"},
        {swapcheckBox, "swapcheckBox"},           {lineEdit_sumslots, "lineEdit_sumslots"},
        {lineEdit_suminsize, "lineEdit_suminsize"}, {lineEdit_sumoutsize, "lineEdit_sumoutsize"},
        {lineEdit_stateadd, "lineEdit_stateadd"}, {lineEdit_ctladd, "lineEdit_ctladd"},
        {pushButton_newExcel, "pushButton_newExcel"}, {pushButton_Import, "pushButton_Import"}};
    for (const auto &name : names)
        name.first->setObjectName(QLatin1String(name.second));

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("rightPanel"));
    panel->setMinimumWidth(128);
    panel->setMaximumWidth(140);
    auto *buttons = new QVBoxLayout(panel);
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : {pushButton_newExcel, pushButton_Import}) {
        button->setFixedSize(120, 28);
        buttons->addWidget(button);
    }
    for (QCheckBox *box : {checkBox_state, checkBox_ctl}) {
        box->setFixedHeight(24);
        buttons->addWidget(box);
    }
    buttons->addStretch();

    auto *totals = new QHBoxLayout;
    // The captions get object names only; retranslatePage finds them by these names to set their
    // texts, so the two lists have to agree.
    const QList<QPair<const char *, QLineEdit *>> fields = {
        {"label", lineEdit_sumslots},       {"label_2", lineEdit_suminsize}, {"label_3", lineEdit_sumoutsize},
        {"label_4", lineEdit_stateadd},     {"label_7", lineEdit_ctladd}};
    for (const auto &field : fields) {
        auto *caption = new QLabel;
        caption->setObjectName(QLatin1String(field.first));
        caption->setMinimumHeight(30);
        field.second->setReadOnly(true);
        field.second->setMinimumHeight(30);
        field.second->setMaximumWidth(100);
        field.second->setStyleSheet(QLatin1String(kTotalStyle));
        QFont bold = field.second->font();
        bold.setBold(true);
        field.second->setFont(bold);
        totals->addWidget(caption);
        totals->addWidget(field.second);
        if (field.second == lineEdit_suminsize || field.second == lineEdit_sumoutsize)
            totals->addWidget(new QLabel(QStringLiteral("(byte)")));
    }
    // Swapping applies only to the status and control words, so the box stays disabled until
    // wordBoxesChanged or setParameterData finds one of them on.
    swapcheckBox->setEnabled(false);
    totals->addWidget(swapcheckBox);
    totals->addStretch();

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(tableWidget, 0, 0);
    grid->addWidget(panel, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(totals, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);

    connect(checkBox_state, &QCheckBox::stateChanged, this, &mscomm_config::wordBoxesChanged);
    connect(checkBox_ctl, &QCheckBox::stateChanged, this, &mscomm_config::wordBoxesChanged);
    connect(pushButton_newExcel, &QPushButton::clicked, this, [this] { SerialGatewaySheets::exportWithDialog(*this); });
    connect(pushButton_Import, &QPushButton::clicked, this, [this] { SerialGatewaySheets::importWithDialog(*this); });
    // Has to come after the layouts are attached: findChild sees the captions only once they are
    // descendants of this page.
    retranslatePage(0);
    for (QLineEdit *total : {lineEdit_sumslots, lineEdit_suminsize, lineEdit_sumoutsize})
        total->setText(QStringLiteral("0"));
}

// clearRows does not recalculate, so destroying the page leaves the module's I/O points as they
// are.
mscomm_config::~mscomm_config() { clearRows(); }

void mscomm_config::retranslatePage(int)
{
    title = tr("通讯配置");
    tableWidget->setHorizontalHeaderLabels({tr("端口"), tr("从机地址"), tr("功能码"), tr("寄存器地址"),
                                            tr("交换字节"), tr("输入数据长度"), tr("输出数据长度"), tr("触发方式"),
                                            tr("轮询时间"), tr("超时时间"), tr("I.地址"), tr("Q.地址")});
    pushButton_newExcel->setText(tr("创建新Excel"));
    pushButton_Import->setText(tr("导入Excel"));
    checkBox_state->setText(tr("状态字使能"));
    checkBox_ctl->setText(tr("控制字使能"));
    swapcheckBox->setText(tr("字节交换"));
    const QPair<const char *, QString> captions[] = {
        {"label", tr("总计槽数")},          {"label_2", tr("输入数据总长度")}, {"label_3", tr("输出数据总长度")},
        {"label_4", tr("状态字地址(2BIT/Slot)")}, {"label_7", tr("控制字地址(1BIT/Slot)")}};
    for (const auto &caption : captions)
        if (auto *label = findChild<QLabel *>(QLatin1String(caption.first)))
            label->setText(caption.second);
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        retranslateRow(row);
}

// Changing item texts in place keeps each box's selection and the function codes stored as item
// data, so a language change does not alter the command.
void mscomm_config::retranslateRow(int row)
{
    if (QComboBox *function = comboAt(row, Function))
        for (int i = 0; i < function->count(); ++i)
            function->setItemText(i, functionText(i));
    if (QComboBox *trigger = comboAt(row, Trigger))
        retranslateTrigger(trigger);
}

QCheckBox *mscomm_config::swapAt(int row) const { return checkAt(row, Swap); }

int mscomm_config::functionIndex(int row) const
{
    QComboBox *function = comboAt(row, Function);
    return function ? function->currentIndex() : -1;
}

// A new row continues on the port of the row above; without one it starts on the first port.
void mscomm_config::createPortBox(int row)
{
    QComboBox *above = comboAt(row - 1, Port);
    setPort(row, above ? above->currentIndex() : 0);
}

// Always puts a new box in the cell. The box position, 0 or 1, is what the record stores; an index
// outside that range is brought to the nearer end.
void mscomm_config::setPort(int row, int index)
{
    auto *box = plain(new QComboBox(editorParent()));
    box->addItem(tr("端口1"), 1);
    box->addItem(tr("端口2"), 2);
    box->setCurrentIndex(qBound(0, index, 1));
    putInCell(row, Port, box);
}

// Reuses an existing editor, whose range may have been widened to include 0 for free protocol. In
// a new editor the value is held to 1..255, so 0 becomes 1.
void mscomm_config::setSlaveAddress(int row, int value)
{
    if (!spinAt(row, Slave))
        putInCell(row, Slave, newSpin(editorParent(), 1, 255));
    spinAt(row, Slave)->setValue(value);
}

void mscomm_config::setRegisterAddress(int row, int value)
{
    if (!spinAt(row, Register))
        putInCell(row, Register, newSpin(editorParent(), 0, 65535));
    spinAt(row, Register)->setValue(value);
}

void mscomm_config::createFunctionBox(int row)
{
    auto *box = plain(new QComboBox(editorParent()));
    const QList<ModbusFunction> &functions = modbusFunctions();
    for (int i = 0; i < functions.size(); ++i)
        box->addItem(functionText(i), functions.at(i).code);
    // Free protocol carries the code 0 as its item data, which parameterData writes and
    // setRowFunction and showRecord map back to this entry.
    box->addItem(functionText(FreeProtocol), 0);
    const int above = functionIndex(row - 1);
    box->setCurrentIndex(above >= 0 ? above : kDefaultFunction);
    putInCell(row, Function, box);
    // Connected only after the initial selection: functionChanged works on the table's current
    // row, which during additem is still the earlier one, and would reset that row's trigger.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &mscomm_config::functionChanged);
}

// A code not in the Modbus list falls back to the first function. If the selection changes,
// functionChanged runs for the current row, which need not be this one, so a caller filling
// another row has to update its length and trigger cells itself.
void mscomm_config::setRowFunction(int row, int code)
{
    if (!comboAt(row, Function))
        createFunctionBox(row);
    const int index = code == 0 ? FreeProtocol : qMax(0, modbusFunctionIndex(code));
    comboAt(row, Function)->setCurrentIndex(index);
}

// Returns the existing editor or makes one starting from the length in the row above, or 1 if
// there is none. The signal is connected after the value is set, so creating a box does not
// trigger a recalculation while the row is incomplete.
QSpinBox *mscomm_config::lengthBox(int row, int column)
{
    if (QSpinBox *box = spinAt(row, column))
        return box;
    QSpinBox *box = newSpin(editorParent(), 1, 128);
    QSpinBox *above = spinAt(row - 1, column);
    box->setValue(above ? above->value() : 1);
    putInCell(row, column, box);
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &mscomm_config::recalculate);
    return box;
}

void mscomm_config::updateInputLengthCell(int row)
{
    QSpinBox *box = lengthBox(row, InputLength);
    const int index = functionIndex(row);
    // setRange can clamp the value and emit valueChanged, which would run recalculate before the
    // other cells fit the new function. Callers recalculate once when the row is finished.
    const QSignalBlocker quiet(box);
    if (isWrite(index)) {
        // A write brings no data in, so the length is forced to 0. Free protocol may also have 0,
        // as it can be send-only, while a read needs at least 1.
        box->setRange(0, 0);
        box->setEnabled(false);
    } else {
        box->setRange(index == FreeProtocol ? 0 : 1, 128);
        box->setEnabled(true);
    }
}

void mscomm_config::updateOutputLengthCell(int row)
{
    QSpinBox *box = lengthBox(row, OutputLength);
    const int index = functionIndex(row);
    const QSignalBlocker quiet(box);
    // Positions 4 and 5 write a single item, so the length is fixed at 1; 6 and 7 write 1 to 128.
    // Free protocol allows 0 to 128, and the remaining functions have no output and are held at 0.
    if (index == 4 || index == 5) {
        box->setRange(1, 1);
        box->setEnabled(false);
    } else if (index == 6 || index == 7) {
        box->setRange(1, 128);
        box->setEnabled(true);
    } else if (index == FreeProtocol) {
        box->setRange(0, 128);
        box->setEnabled(true);
    } else {
        box->setRange(0, 0);
        box->setEnabled(false);
    }
}

void mscomm_config::updateTriggerCell(int row)
{
    triggerBox(row, Trigger);
    const int index = functionIndex(row);
    comboAt(row, Trigger)->setCurrentIndex(0);
    comboAt(row, Trigger)->setEnabled(index < 0 || isWrite(index));
}

// Ignored for writes, whose input length stays at 0. The row's function therefore has to be set
// first, or the value is judged against the wrong function.
void mscomm_config::setInputLength(int row, int value)
{
    if (isWrite(functionIndex(row)))
        return;
    QSpinBox *box = lengthBox(row, InputLength);
    box->setEnabled(true);
    box->setValue(value);
}

// Ignored for reads and for a row without a function. Single writes keep 1 whatever value is
// passed: 20 for position 5 still gives 1, while position 7 takes 20.
void mscomm_config::setOutputLength(int row, int value)
{
    const int index = functionIndex(row);
    if (index < 0 || isRead(index))
        return;
    QSpinBox *box = lengthBox(row, OutputLength);
    const bool single = index == 4 || index == 5;
    box->setEnabled(!single);
    box->setValue(single ? 1 : value);
}

void mscomm_config::setTriggerMode(int row, int index)
{
    if (!comboAt(row, Trigger))
        updateTriggerCell(row);
    const bool choosable = functionIndex(row) > 3;
    comboAt(row, Trigger)->setCurrentIndex(choosable ? qBound(0, index, 1) : 0);
    comboAt(row, Trigger)->setEnabled(choosable);
}

void mscomm_config::setPollTime(int row, int ms) { putSpin(row, PollTime, 10, 10000, ms); }

void mscomm_config::setTimeout(int row, int ms) { putSpin(row, Timeout, 100, 10000, ms); }

void mscomm_config::setSwapBytes(int row, bool on)
{
    putCheckBox(row, Swap, on)->setEnabled(functionIndex(row) != FreeProtocol);
}

// Runs from the last row up so the remaining indexes stay valid. Totals and points are left alone;
// a caller that goes on using the page has to recalculate.
void mscomm_config::clearRows()
{
    for (int row = tableWidget->rowCount() - 1; row >= 0; --row)
        tableWidget->removeRow(row);
}

void mscomm_config::additem()
{
    if (tableWidget->rowCount() >= slotLimit) {
        warn(tr("超出槽数量"));
        return;
    }
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    tableWidget->setRowHeight(row, 10);
    createPortBox(row);
    setSlaveAddress(row, row + 1);
    setRegisterAddress(row, 0);
    // The function box comes before the length, trigger and swap cells because each of those asks
    // functionIndex for this row.
    createFunctionBox(row);
    updateInputLengthCell(row);
    updateOutputLengthCell(row);
    updateTriggerCell(row);
    setPollTime(row, 300);
    setTimeout(row, 80);
    setSwapBytes(row, false);
    // Creating the editors caused no recalculation, so the new row gets its address texts and
    // points here.
    recalculate();
    tableWidget->setCurrentCell(row, 0);
}

void mscomm_config::delitem()
{
    QList<int> rows;
    for (const QTableWidgetItem *item : tableWidget->selectedItems())
        if (!rows.contains(item->row()))
            rows.append(item->row());
    // With no selected items, for instance when the cells hold only editors, the current row is
    // the one deleted.
    if (rows.isEmpty() && tableWidget->currentRow() >= 0)
        rows.append(tableWidget->currentRow());
    if (rows.isEmpty())
        return;
    // Highest row first: with rows 1 and 3 chosen, removing 1 first would move 3 to position 2,
    // and the second removal would take the wrong row.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows))
        tableWidget->removeRow(row);
    recalculate();
}

// The signal carries no row, so the table's current row is taken as the edited one. Besides
// adapting the lengths it sets the trigger back to its first choice.
void mscomm_config::functionChanged()
{
    const int row = tableWidget->currentRow();
    if (row < 0)
        return;
    updateInputLengthCell(row);
    updateOutputLengthCell(row);
    updateTriggerCell(row);
    const bool free = functionIndex(row) == FreeProtocol;
    if (QSpinBox *slave = spinAt(row, Slave)) {
        // The range has to be widened before the value is set, otherwise 0 would be clamped to 1.
        // On leaving free protocol the narrower range turns that 0 back into 1.
        slave->setRange(free ? 0 : 1, 255);
        if (free)
            slave->setValue(0);
        slave->setEnabled(!free);
    }
    if (QSpinBox *address = spinAt(row, Register)) {
        if (free)
            address->setValue(0);
        address->setEnabled(!free);
    }
    if (QCheckBox *swap = swapAt(row))
        swap->setEnabled(!free);
    recalculate();
}

void mscomm_config::wordBoxesChanged()
{
    // When both words are off, the swap tick is removed as well as disabled, so it does not return
    // when one of them is enabled later.
    const bool any = checkBox_state->isChecked() || checkBox_ctl->isChecked();
    if (!any)
        swapcheckBox->setChecked(false);
    swapcheckBox->setEnabled(any);
    recalculate();
}

// Bit functions (0, 1, 4, 6) are rounded up to whole 16-bit words: 17 bits give 2 * ((17 + 15) /
// 16) = 4 bytes. Register functions take two bytes each, so 3 registers give 6, and free protocol
// lengths are already bytes.
QPair<int, int> mscomm_config::rowDataBytes(int row) const
{
    QSpinBox *inBox = spinAt(row, InputLength);
    QSpinBox *outBox = spinAt(row, OutputLength);
    const int in = inBox ? inBox->value() : 0;
    const int out = outBox ? outBox->value() : 0;
    switch (functionIndex(row)) {
    case 0: case 1: return {2 * ((in + 15) / 16), 0};
    case 2: case 3: return {2 * in, 0};
    case 4: case 6: return {0, 2 * ((out + 15) / 16)};
    case 5: case 7: return {0, 2 * out};
    case FreeProtocol: return {in, out};
    default: return {0, 0};
    }
}

// Example: a row reading 3 registers takes input bytes 1 to 6 and a free protocol row with 5 input
// bytes takes 7 to 11. With the status word on, 2 rows need one word at statusBase 11, the sum is
// 13, and the total shown is rounded up to 14.
void mscomm_config::recalculate()
{
    // While a BatchEdit is alive the offsets, totals and points stay as they were; the last one to
    // be destroyed makes the call that counts.
    if (batchDepth > 0)
        return;
    int offsets[2] = {0, 0};
    int lastStarts[2] = {0, 0};
    const int rows = tableWidget->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QPair<int, int> bytes = rowDataBytes(row);
        const int counts[2] = {bytes.first, bytes.second};
        for (int image = 0; image < 2; ++image) {
            QString text;
            if (counts[image] > 0) {
                // Offsets count from 0 but the cell text counts from 1. appendRowIoPoints reads
                // the start back from this text, so the text has to begin with that number
                // followed by a dot. A row without data in an image gets an empty cell.
                text = byteRangeText(offsets[image] + 1, counts[image]);
                lastStarts[image] = offsets[image] + 1;
                offsets[image] += counts[image];
            }
            const int column = image == 0 ? InputBytes : OutputBytes;
            if (!tableWidget->item(row, column)) {
                auto *item = new QTableWidgetItem;
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                tableWidget->setItem(row, column, item);
            }
            tableWidget->item(row, column)->setText(text);
        }
        tableWidget->setRowHeight(row, 4);
    }
    int inputTotal = offsets[0];
    int outputTotal = offsets[1];
    lineEdit_stateadd->clear();
    lineEdit_ctladd->clear();
    if (checkBox_state->isChecked()) {
        // Two bits per row, rounded up to 16-bit words: 8 rows give (15 >> 4) + 1 = 1 word and 9
        // rows give (17 >> 4) + 1 = 2.
        const int words = ((2 * rows - 1) >> 4) + 1;
        lineEdit_stateadd->setText(QStringLiteral("I(%1..%2)").arg(offsets[0]).arg(offsets[0] + 2 * words));
        statusBase = offsets[0];
        inputTotal += 2 * words;
    }
    if (checkBox_ctl->isChecked()) {
        // One bit per row: 16 rows fit in one word and the 17th starts a second. rebuildIoPoints
        // repeats this formula and the one for the status words, so they have to change together.
        const int words = ((rows - 1) >> 4) + 1;
        lineEdit_ctladd->setText(QStringLiteral("Q(%1..%2)").arg(offsets[1]).arg(offsets[1] + 2 * words));
        controlBase = offsets[1];
        outputTotal += 2 * words;
    }
    // Needs the cell texts, statusBase and controlBase written above, since the points take their
    // offsets from them.
    rebuildIoPoints();
    lineEdit_sumslots->setText(QString::number(rows));
    // Rounds an odd sum up to the next even number: 13 becomes 14 and 14 stays.
    lineEdit_suminsize->setText(QString::number((inputTotal + 1) & ~1));
    lineEdit_sumoutsize->setText(QString::number((outputTotal + 1) & ~1));
    if (offsets[0] > 0 && lastStarts[0] >= inputLimit)
        warn(tr("超出了输入数据长度"));
    if (offsets[1] > 0 && lastStarts[1] >= outputLimit)
        warn(tr("超出了输出数据长度"));
}

// Needs address texts from a finished recalculate and skips an image whose cell is empty. The new
// points are allocated here and handed over through the list, outputs before inputs.
void mscomm_config::appendRowIoPoints(int row, QList<IoPoint *> &points) const
{
    const QPair<int, int> bytes = rowDataBytes(row);
    const int index = functionIndex(row);
    const int slave = spinAt(row, Slave) ? spinAt(row, Slave)->value() : 0;
    const struct {
        int direction;
        int count;
        int column;
        bool binary;
    } images[] = {{1, bytes.second, OutputBytes, index == 4 || index == 6},
                  {0, bytes.first, InputBytes, index == 0}};
    for (const auto &image : images) {
        const QTableWidgetItem *item = tableWidget->item(row, image.column);
        if (image.count <= 0 || !item || item->text().isEmpty())
            continue;
        const int start = item->text().section(QLatin1Char('.'), 0, 0).toInt() - 1;
        // Free protocol gets one point per byte, other functions one per 16-bit word. rowDataBytes
        // gives those an even count, so 6 bytes starting at offset 10 become points at 10, 12 and
        // 14.
        const int step = index == FreeProtocol ? 1 : 2;
        for (int k = 0; k < image.count; k += step) {
            auto *point = new IoPoint;
            point->direction = image.direction;
            point->size = step;
            point->offset = start + k;
            point->dataType = step == 2 ? 1 : 0;
            point->displayFormat = step == 1 ? 0 : image.binary ? 2 : 1;
            point->address = IoPoint::addressFor(image.direction, step, point->offset);
            point->description = QStringLiteral("slave:%1_slot:%2_index:%3").arg(slave).arg(row).arg(k);
            points.append(point);
        }
    }
}

void mscomm_config::rebuildIoPoints()
{
    // The kind check is what permits the cast below: only an attached entry of kind 0 is treated
    // as a module, and for others there are no points to rebuild.
    if (!attachedModule || attachedModule->kind != 0)
        return;
    auto *station = static_cast<module *>(attachedModule);
    QList<IoPoint *> points;
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        appendRowIoPoints(row, points);
    const int rows = tableWidget->rowCount();
    const struct {
        bool on;
        int words;
        int base;
        int direction;
        const char *name;
    } areas[] = {{checkBox_state->isChecked(), ((2 * rows - 1) >> 4) + 1, statusBase, 0, "state_%1"},
                 {checkBox_ctl->isChecked(), ((rows - 1) >> 4) + 1, controlBase, 1, "Ctl_%1"}};
    for (const auto &area : areas) {
        for (int k = 0; area.on && k < 2 * area.words; k += 2) {
            auto *point = new IoPoint;
            point->direction = area.direction;
            point->size = 2;
            point->offset = area.base + k;
            point->dataType = 1;
            point->displayFormat = 2;
            point->address = IoPoint::addressFor(area.direction, 2, point->offset);
            point->description = QString::fromLatin1(area.name).arg(k);
            points.append(point);
        }
    }
    // The station owns its points, so the old ones are deleted before the list is replaced;
    // pointers to them held elsewhere are invalid from here on. The pages are notified only once
    // the new list is in place.
    qDeleteAll(station->ioPoints);
    station->ioPoints = points;
    // Kept only for comparison: activatePage compares the pointers with the station's list to see
    // whether it was replaced. The page does not own these points and must not dereference them,
    // as they may be gone by then.
    madePoints = points;
    station->notifyPagesShown();
}

void mscomm_config::activatePage()
{
    // The model rebuilds a coupler's points byte by byte when it loads one;
    // this page's table decides them.
    if (attachedModule && attachedModule->kind == 0 && static_cast<module *>(attachedModule)->ioPoints != madePoints)
        rebuildIoPoints();
}

// The size is read from the total's text, so it is as recent as the last recalculate and does not
// yet show edits made inside a BatchEdit.
int mscomm_config::inputSize() { return lineEdit_suminsize->text().toInt(); }

int mscomm_config::outputSize() { return lineEdit_sumoutsize->text().toInt(); }

// Record layout: port, row, slave, function code, input length, output length, trigger and swap at
// bytes 0 to 7, register address at 8, poll time at 10 and timeout at 14. A poll time of 300 is
// stored as 2C 01 00 00. showRecord reads the same offsets and isRowRecord tests some of them, so
// all three change together.
QByteArray mscomm_config::parameterData()
{
    QByteArray bytes;
    bytes.append(char(headerByte(checkBox_state, swapcheckBox))).append(char(headerByte(checkBox_ctl, swapcheckBox)));
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        const auto value = [&](int column) { return spinAt(row, column) ? spinAt(row, column)->value() : 0; };
        bytes.append(char(comboAt(row, Port) ? comboAt(row, Port)->currentIndex() : 0));
        bytes.append(char(row));
        bytes.append(char(value(Slave)));
        bytes.append(char(comboAt(row, Function) ? comboAt(row, Function)->currentData().toInt() : 0));
        bytes.append(char(value(InputLength))).append(char(value(OutputLength)));
        bytes.append(char(comboAt(row, Trigger) ? comboAt(row, Trigger)->currentIndex() : 0));
        bytes.append(char(swapAt(row) && swapAt(row)->isChecked() ? 1 : 0));
        LittleEndian::append(bytes, quint32(value(Register)), 2);
        LittleEndian::append(bytes, quint32(value(PollTime)), 4);
        LittleEndian::append(bytes, quint32(value(Timeout)), 4);
    }
    return bytes;
}

// Returns how many bytes from the front belong to this page, and leaves the page unchanged for
// empty input. The count covers records beyond slotLimit too, so those bytes are still consumed
// although their rows are not shown.
int mscomm_config::setParameterData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 0;
    const qint8 status = bytes.size() > 0 ? qint8(bytes.at(0)) : 0;
    const qint8 control = bytes.size() > 1 ? qint8(bytes.at(1)) : 0;
    {
        // Without the blockers each box would start a recalculation over the old rows. The swap
        // box is therefore enabled by hand below, and the BatchEdit that follows recalculates with
        // the new settings.
        const QSignalBlocker quietState(checkBox_state);
        const QSignalBlocker quietControl(checkBox_ctl);
        checkBox_state->setChecked(status > 0);
        checkBox_ctl->setChecked(control > 0);
    }
    swapcheckBox->setEnabled(status > 0 || control > 0);
    swapcheckBox->setChecked(status > 1 || control > 1);
    // Only complete, recognised records are counted, so showRecord can read all 18 bytes of each.
    // A share of 56 bytes holds (56 - 2) / 18 = 3 rows.
    const int end = tableShare(attachedModule, bytes);
    const int records = tableRecords(bytes.left(end));
    {
        const BatchEdit batch(*this);
        // The rows shown keep their editors: making and destroying a table's
        // thousands of cell editors is most of the time a read takes.
        int row = 0;
        for (int at = kHeaderSize; row < qMin(records, slotLimit); at += kRecordSize, ++row) {
            if (row >= tableWidget->rowCount())
                tableWidget->insertRow(row);
            showRecord(row, bytes, at);
        }
        while (tableWidget->rowCount() > row)
            tableWidget->removeRow(tableWidget->rowCount() - 1);
        if (row > 0)
            tableWidget->setCurrentCell(row - 1, 0);
    }
    // Reported after the batch has closed, so the table and totals are already current when the
    // user is told.
    if (records > slotLimit)
        tellRecordsLeftOut(records - slotLimit);
    return end;
}

// Needs a complete record at `at` and is meant to run inside a BatchEdit, as it does not
// recalculate itself. Existing editors are updated, missing ones created.
void mscomm_config::showRecord(int row, const QByteArray &bytes, int at)
{
    const auto byte = [&](int i) { return int(quint8(bytes.at(at + i))); };
    const int index = byte(3) == 0 ? FreeProtocol : qMax(0, modbusFunctionIndex(byte(3)));
    const bool free = index == FreeProtocol;
    // The editors are set as a table row reads after its edits; their
    // change signals would only redo that for the current row.
    if (QComboBox *port = comboAt(row, Port)) {
        const QSignalBlocker quiet(port);
        port->setCurrentIndex(qBound(0, byte(0), 1));
    } else {
        setPort(row, byte(0));
    }
    if (!spinAt(row, Slave))
        putInCell(row, Slave, newSpin(editorParent(), 1, 255));
    QSpinBox *slave = spinAt(row, Slave);
    {
        const QSignalBlocker quiet(slave);
        // Range before value: free protocol stores slave 0, which the normal range starting at 1
        // would change.
        slave->setRange(free ? 0 : 1, 255);
        slave->setValue(byte(2));
        slave->setEnabled(!free);
    }
    if (!comboAt(row, Function))
        createFunctionBox(row);
    {
        QComboBox *function = comboAt(row, Function);
        // An unblocked change would run functionChanged on the current row, which is usually not
        // the one being filled.
        const QSignalBlocker quiet(function);
        function->setCurrentIndex(index);
    }
    // Comes after the function is selected, because the range is taken from functionIndex. Only
    // then is the stored length set, as the previous range could clamp it.
    updateInputLengthCell(row);
    if (!isWrite(index)) {
        QSpinBox *box = spinAt(row, InputLength);
        const QSignalBlocker quiet(box);
        box->setValue(byte(4));
    }
    updateOutputLengthCell(row);
    if (!isRead(index)) {
        QSpinBox *box = spinAt(row, OutputLength);
        const QSignalBlocker quiet(box);
        box->setValue(index == 4 || index == 5 ? 1 : byte(5));
    }
    QComboBox *trigger = triggerBox(row, Trigger);
    const bool choosable = index > 3;
    trigger->setCurrentIndex(choosable ? qBound(0, byte(6) & 3, 1) : 0);
    trigger->setEnabled(choosable);
    if (!spinAt(row, Register))
        putInCell(row, Register, newSpin(editorParent(), 0, 65535));
    QSpinBox *address = spinAt(row, Register);
    {
        const QSignalBlocker quiet(address);
        address->setValue(int(LittleEndian::read(bytes, at + 8, 2)));
        address->setEnabled(!free);
    }
    const struct {
        int column;
        int minimum;
        int offset;
    } times[] = {{PollTime, 10, 10}, {Timeout, 100, 14}};
    for (const auto &time : times) {
        // Limited while still unsigned: 0xFFFFFFFF becomes 10000, whereas converting to int first
        // would give a negative number. Values that are too low are raised by the box's minimum,
        // so a poll time of 5 shows as 10.
        const int ms = int(qMin<quint32>(LittleEndian::read(bytes, at + time.offset, 4), 10000));
        if (QSpinBox *box = spinAt(row, time.column)) {
            const QSignalBlocker quiet(box);
            box->setRange(time.minimum, 10000);
            box->setValue(ms);
        } else {
            putSpin(row, time.column, time.minimum, 10000, ms);
        }
    }
    QCheckBox *swap = swapAt(row);
    if (swap)
        swap->setChecked(byte(7) & 1);
    else
        swap = putCheckBox(row, Swap, byte(7) & 1);
    swap->setEnabled(!free);
}

// Counts records until one does not fit or does not look like the record for its row. With two
// valid records followed by other data the result is 2 + 2 * 18 = 38. The final qMin covers input
// shorter than the header: one byte gives 1.
int mscomm_config::tableShare(const modulebase *, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return 0;
    int at = kHeaderSize;
    for (int row = 0; at + kRecordSize <= bytes.size() && isRowRecord(bytes, at, row); at += kRecordSize)
        ++row;
    return qMin(at, int(bytes.size()));
}

// Expects a share already measured by tableShare, as it only divides the length and does not look
// at the bytes. A share no longer than the header gives 0.
int mscomm_config::tableRecords(const QByteArray &share) { return qMax(0, (int(share.size()) - kHeaderSize) / kRecordSize); }

// exec runs its own event loop and returns once the menu closes, so the menu can live on the
// stack.
void mscomm_config::show_menu()
{
    QMenu menu(tableWidget);
    menu.addAction(tr("增加"), this, &mscomm_config::additem);
    menu.addAction(tr("删除"), this, &mscomm_config::delitem);
    menu.exec(QCursor::pos());
}
