/*
 * Builds the two settings grids of a temperature controller, one widget per channel cell, and
 * converts what they show to and from fixed-size binary records, one per channel in channel order.
 * The cells themselves hold the settings: saving reads the widgets and loading writes them, with
 * no separate model in between. In the input and output form, fillChannelOptions has to run before
 * a block is applied or saved, since it creates the combos whose item data are the codes in the
 * record. In the PID form, the mode and fuzzy combos also decide which other cells of their
 * channel can be edited.
 */
#include "TempTables.h"

#include <dunmeretool/model/module.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/pages/modbus/LittleEndian.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>

#include <cmath>

namespace {

const char *const kHeaderStyle =
    "QHeaderView::section  {background-color: rgb(80, 80, 80);border-right: none;border-left: none;color: rgb(255, "
    "255, 255);}QTreeWidget::item{border-right: 1px solid black;border-bottom: 1px solid black;}QTreeWidget::item::"
    "select{color: black; border-right: 1px solid black;border-bottom: 1px solid black; }";
const char *const kHiddenArrows = "QDoubleSpinBox::up-button,QDoubleSpinBox::down-button{width:0px;}";
const char *const kInvalid = "Invalid";

// Pads with zeros to at least three digits: 7 gives 007. A number of 1000 or more keeps all its
// digits, which would make a code longer than kCodeSize.
QString threeDigits(int number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

// One module's word inputs and its outputs (each bit of a bit output), counted from 000.
void addChoices(const QList<DataItem> &items, int slot, const QString &prefix, TempChannelChoices *choices)
{
    // Inputs and outputs are numbered apart. A skipped input takes no number, but an output takes
    // one whether it is a word or made of bits, so the number in a code need not be the item's
    // place in the list. Names repeated under one prefix share a map key, so the later entry
    // replaces the earlier one although both were counted.
    int inputs = 0;
    int outputs = 0;
    for (const DataItem &item : items) {
        if (item.direction == 0) {
            if (item.valueType != 1)
                continue;
            choices->inputs.insert(prefix + item.name,
                                   QStringLiteral("I#%1#%2#000").arg(threeDigits(slot), threeDigits(inputs++)));
            continue;
        }
        const QString base = QStringLiteral("Q#%1#%2").arg(threeDigits(slot), threeDigits(outputs++));
        if (item.valueType == 1) {
            choices->outputs.insert(prefix + item.name, base + QStringLiteral("#000"));
            continue;
        }
        // A bit output DO with bitLen 8 that is the first output of slot 2 gives slot2>DO:0 to
        // slot2>DO:7, with the codes Q#002#000#000 to Q#002#000#007.
        for (int bit = 0; bit < item.bitLen; ++bit)
            choices->outputs.insert(prefix + item.name + QLatin1Char(':') + QString::number(bit),
                                    base + QLatin1Char('#') + threeDigits(bit));
    }
}

// Stores the low byte first: 0x1234 with size 2 becomes 34 12. The record must already reach at +
// size, which is why callers create it at its full, zeroed length.
void putLittle(QByteArray *record, int at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        (*record)[at + i] = char(value >> (8 * i));
}

// The block's whole units of a box shown with decimals: 0.29 is 29 hundredths, not 28.
int scaled(const QDoubleSpinBox *box, int factor)
{
    return int(std::lround(box->value() * factor));
}

} // namespace

// The coupler's own points are slot 0. A submodule's slotText goes unchanged into the display text
// but is parsed for the code, so slot 2 reads slot2> and is coded 002. As the maps sort by text,
// slot10> comes before slot2>.
TempChannelChoices TempChannelChoices::of(const module &coupler)
{
    TempChannelChoices choices;
    addChoices(coupler.dataPoints, 0, QStringLiteral("slot0>"), &choices);
    for (const submodule *sub : coupler.submodules)
        addChoices(sub->dataPoints, int(sub->slotText.toUInt()), QStringLiteral("slot%1>").arg(sub->slotText), &choices);
    return choices;
}

// Fills only the headers and the name column. The channel cells stay without widgets until a
// derived form adds them, and cellWidget returns null for them up to then.
TempSettingsTable::TempSettingsTable(const char *objectName, const QStringList &rowNames, QWidget *parent)
    : QWidget(parent), tableWidget(new QTableWidget(this))
{
    setObjectName(QLatin1String(objectName));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(tableWidget);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->setStyleSheet(QLatin1String(kHeaderStyle));
    tableWidget->setColumnCount(kChannels + 1);
    QStringList headers{tr("参数名称")};
    for (int channel = 1; channel <= kChannels; ++channel)
        headers.append(tr("通道") + QString::number(channel));
    tableWidget->setHorizontalHeaderLabels(headers);
    tableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    tableWidget->setColumnWidth(0, 100);
    for (int channel = 1; channel <= kChannels; ++channel)
        tableWidget->horizontalHeader()->setSectionResizeMode(channel, QHeaderView::Stretch);
    tableWidget->setRowCount(rowNames.size());
    for (int row = 0; row < rowNames.size(); ++row) {
        auto *name = new QTableWidgetItem(rowNames.at(row));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        name->setBackground(QColor(80, 80, 80));
        name->setForeground(Qt::white);
        tableWidget->setItem(row, 0, name);
    }
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
}

QDoubleSpinBox *TempSettingsTable::addNumberBox(int row, int channel, double minimum, double maximum, double value,
                                                int decimals)
{
    // The order of the setters matters: a new box has two decimals and ends at 99.99, and it
    // rounds and clamps what it is given. Setting the value before the range would turn 32767 into
    // 99.99.
    auto *box = new QDoubleSpinBox;
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setStyleSheet(QLatin1String(kHiddenArrows));
    tableWidget->setCellWidget(row, channel, box);
    return box;
}

QComboBox *TempSettingsTable::addCombo(int row, int channel, const QStringList &items)
{
    auto *combo = new QComboBox;
    combo->addItems(items);
    // The table takes ownership of the cell widget and deletes the one it replaces, so a pointer
    // to an earlier combo of this cell must not be kept.
    tableWidget->setCellWidget(row, channel, combo);
    return combo;
}

QDoubleSpinBox *TempSettingsTable::numberAt(int row, int channel) const
{
    // Gives null for an empty cell and for a widget of another type, so a row has to be read with
    // the accessor that matches how it was filled.
    return qobject_cast<QDoubleSpinBox *>(tableWidget->cellWidget(row, channel));
}

QComboBox *TempSettingsTable::comboAt(int row, int channel) const
{
    return qobject_cast<QComboBox *>(tableWidget->cellWidget(row, channel));
}

int TempSettingsTable::channelOf(const QWidget *cell, int row) const
{
    for (int channel = 1; channel <= kChannels; ++channel)
        if (tableWidget->cellWidget(row, channel) == cell)
            return channel;
    return 0;
}

// ---- input and output settings

namespace {
// The order is part of the format. InputRow and OutputRow also serve as index into the choice
// lists and as position of the code in the record (0 and 1 times kCodeSize), and the four limit
// rows follow in the order of their words.
enum IoRow { InputRow, OutputRow, InputUpperRow, InputLowerRow, OutputUpperRow, OutputLowerRow };
}

Tempctl_input_Form::Tempctl_input_Form(modulebase *, QWidget *parent)
    : TempSettingsTable("Tempctl_input_Form",
                        {tr("控制输入通道"), tr("控制输出通道"), tr("输入有效上限"), tr("输入有效下限"), tr("输出上限"),
                         tr("输出下限")},
                        parent)
{
    for (int channel = 1; channel <= kChannels; ++channel) {
        addNumberBox(InputUpperRow, channel, -32767, 32767, 32767, 0);
        addNumberBox(InputLowerRow, channel, -32767, 32767, 0, 0);
        addNumberBox(OutputUpperRow, channel, 0, 32767, 100, 0);
        addNumberBox(OutputLowerRow, channel, 0, 100, 0, 0);
    }
}

void Tempctl_input_Form::fillChannelOptions(const module &coupler)
{
    // Each call replaces both combos of every channel, so an earlier selection is lost and saved
    // settings have to be applied again afterwards.
    const TempChannelChoices choices = TempChannelChoices::of(coupler);
    for (int channel = 1; channel <= kChannels; ++channel) {
        const QMap<QString, QString> *lists[] = {&choices.inputs, &choices.outputs};
        for (int row : {InputRow, OutputRow}) {
            QComboBox *combo = addCombo(row, channel, {});
            const QMap<QString, QString> &list = *lists[row];
            for (auto it = list.constBegin(); it != list.constEnd(); ++it)
                combo->addItem(it.key(), it.value());
            // Channel n starts on the n-th entry. With three entries, channels 4 to 8 stay on the
            // first one, which Qt selects when an item enters an empty combo.
            if (list.size() >= channel)
                combo->setCurrentIndex(channel - 1);
        }
    }
}

QByteArray Tempctl_input_Form::settingsData() const
{
    QByteArray block;
    for (int channel = 1; channel <= kChannels; ++channel) {
        QByteArray record(kRecordSize, '\0');
        for (int row : {InputRow, OutputRow}) {
            const QComboBox *combo = comboAt(row, channel);
            // Without a usable selection the 13 bytes of the code stay zero. This covers the
            // Invalid entry too, so a code that could not be matched on loading is not written
            // back.
            if (!combo || combo->currentIndex() < 0 || combo->currentText() == QLatin1String(kInvalid))
                continue;
            const QByteArray code = combo->currentData().toString().toLatin1().left(kCodeSize);
            record.replace(row * kCodeSize, code.size(), code);
        }
        // The two codes take bytes 0 to 25 and the four limits the 16-bit words from 26 to 33,
        // which makes 34 bytes. Going through qint16 keeps negative input limits in two's
        // complement: -2 is stored as FE FF.
        const int offsets[] = {26, 28, 30, 32};
        for (int i = 0; i < 4; ++i)
            putLittle(&record, offsets[i], quint16(qint16(numberAt(InputUpperRow + i, channel)->value())), 2);
        block += record;
    }
    return block;
}

// Selects the entry whose item data equal the code, not its display text. A code that the present
// modules do not offer gets an Invalid entry at the end, so the user sees that the stored channel
// is gone instead of finding another one selected.
void Tempctl_input_Form::selectCode(QComboBox *combo, const QByteArray &code)
{
    if (!combo)
        return;
    const int found = combo->findData(QString::fromLatin1(code), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        combo->setCurrentIndex(found);
        return;
    }
    combo->addItem(QLatin1String(kInvalid));
    combo->setCurrentIndex(combo->count() - 1);
}

void Tempctl_input_Form::applySettingsData(const QByteArray &block)
{
    for (int channel = 1; channel <= kChannels; ++channel) {
        const int at = kRecordSize * (channel - 1);
        if (block.size() < at + kRecordSize)
            return;
        selectCode(comboAt(InputRow, channel), block.mid(at, kCodeSize));
        selectCode(comboAt(OutputRow, channel), block.mid(at + kCodeSize, kCodeSize));
        // Input limits are signed, so FE FF must come back as -2 and not as 65534; output limits
        // are read unsigned. The boxes clamp whatever lies outside their range.
        numberAt(InputUpperRow, channel)->setValue(qint16(LittleEndian::read(block, at + 26, 2)));
        numberAt(InputLowerRow, channel)->setValue(qint16(LittleEndian::read(block, at + 28, 2)));
        numberAt(OutputUpperRow, channel)->setValue(LittleEndian::read(block, at + 30, 2));
        numberAt(OutputLowerRow, channel)->setValue(LittleEndian::read(block, at + 32, 2));
    }
}

// ---- PID parameters

namespace {

// Rows in display order. The record has an order of its own, with the dead band after the period
// for instance, so the tables below map each row to its offset.
enum PidRow {
    ModeRow, UpperRow, LowerRow, PeriodRow, DeadBandRow, BandRow, IntegralRow, DerivativeRow, IdentifyRow, FuzzyRow,
    FuzzyPRow, FuzzyIRow, FuzzyDRow
};

// A decimal row: its place in the record and the factor of its whole units.
struct ScaledField
{
    int row;
    int offset;
    int factor;
};
// Each field is a 16-bit word. A factor of 10 keeps one decimal and 100 keeps two, matching the
// decimals of the boxes: an upper limit of 55.5 is stored as 555, a band of 1.25 as 125.
const ScaledField kScaledFields[] = {{UpperRow, 1, 10},      {LowerRow, 3, 10},      {BandRow, 5, 100},
                                     {IntegralRow, 7, 100}, {DerivativeRow, 9, 100}, {DeadBandRow, 15, 10}};
const int kPeriodOffset = 11;
const int kPercentOffsets[] = {19, 20, 21};
const int kPercentRows[] = {FuzzyPRow, FuzzyIRow, FuzzyDRow};
// Rows that ON/OFF control disables. Period, dead band and identification stay editable in both
// modes.
const int kPidOnlyRows[] = {UpperRow, LowerRow, BandRow, IntegralRow, DerivativeRow, FuzzyRow};

} // namespace

Tempctl_PID_Form::Tempctl_PID_Form(modulebase *, QWidget *parent)
    : TempSettingsTable("Tempctl_PID_Form",
                        {tr("控制方式"), tr("过程控制上限"), tr("过程控制下限"), tr("控制周期(ms)"), tr("死区宽度"),
                         tr("比例带"), tr("积分时间"), tr("微分时间"), tr("参数识别使能"), tr("模糊pid使能"),
                         tr("模糊比例调整度"), tr("模糊积分调整度"), tr("模糊微分调整度")},
                        parent)
{
    for (int channel = 1; channel <= kChannels; ++channel) {
        // addCombo has filled the combo before the connection is made, so the index change caused
        // by the first item does not reach the slot.
        connect(addCombo(ModeRow, channel, {QStringLiteral("PID"), QStringLiteral("ON/OFF")}),
                qOverload<int>(&QComboBox::currentIndexChanged), this, &Tempctl_PID_Form::CtlModeChanged);
        addNumberBox(UpperRow, channel, 0, 100, 100, 1);
        addNumberBox(LowerRow, channel, 0, 100, 1.0, 1);
        // The upper bound is the largest 32-bit unsigned number, as the period takes four bytes in
        // the record.
        QDoubleSpinBox *period = addNumberBox(PeriodRow, channel, 500, 4294967295.0, 1000, 0);
        period->setSuffix(QStringLiteral("ms"));
        addNumberBox(DeadBandRow, channel, 0, 100, 0.5, 1);
        for (int row : {BandRow, IntegralRow, DerivativeRow}) {
            QDoubleSpinBox *box = addNumberBox(row, channel, 0, 99.99, row == IntegralRow ? 0.01 : 0, 2);
            box->setSingleStep(0.01);
            if (row != BandRow)
                box->setSuffix(QStringLiteral("s"));
        }
        addCombo(IdentifyRow, channel, {tr("使用设置参数"), tr("使用识别参数")})
            ->setToolTip(tr("如果模块没有进行过PID识别，模块启动PID参数识别"));
        connect(addCombo(FuzzyRow, channel, {tr("关闭"), tr("打开")}), qOverload<int>(&QComboBox::currentIndexChanged),
                this, &Tempctl_PID_Form::FuzzyEnableChanged);
        for (int row : kPercentRows) {
            QDoubleSpinBox *box = addNumberBox(row, channel, 0, 100, 10, 0);
            box->setSuffix(QStringLiteral("%"));
            // Matches the fuzzy combo, which starts on its first entry, off.
            box->setEnabled(false);
        }
    }
}

int Tempctl_PID_Form::channelOfSender() const
{
    // Works only inside a slot called by a signal. Both combos share it, so the mode row is
    // searched first and then the fuzzy row; 0 means no channel, and the slots then do nothing.
    const auto *cell = qobject_cast<const QWidget *>(sender());
    const int channel = channelOf(cell, ModeRow);
    return channel ? channel : channelOf(cell, FuzzyRow);
}

void Tempctl_PID_Form::CtlModeChanged(int)
{
    if (const int channel = channelOfSender())
        applyControlMode(channel);
}

void Tempctl_PID_Form::FuzzyEnableChanged(int)
{
    if (const int channel = channelOfSender())
        updateFuzzyRows(channel);
}

void Tempctl_PID_Form::applyControlMode(int channel)
{
    const bool pid = comboAt(ModeRow, channel)->currentIndex() == 0;
    for (int row : kPidOnlyRows)
        tableWidget->cellWidget(row, channel)->setEnabled(pid);
    // Has to come after the loop, because updateFuzzyRows looks at whether the fuzzy combo was
    // just enabled or disabled.
    updateFuzzyRows(channel);
}

void Tempctl_PID_Form::updateFuzzyRows(int channel)
{
    const QComboBox *fuzzy = comboAt(FuzzyRow, channel);
    // Under ON/OFF control the fuzzy combo keeps its choice but is disabled, so the percentages
    // are locked as well and open again on return to PID.
    const bool on = fuzzy->currentIndex() == 1 && fuzzy->isEnabled();
    for (int row : kPercentRows)
        tableWidget->cellWidget(row, channel)->setEnabled(on);
}

QByteArray Tempctl_PID_Form::pidData() const
{
    // Disabled cells are saved like the others, so values hidden by the present mode survive a
    // save and load. Bytes 22 and 23 of each record stay zero.
    QByteArray block;
    for (int channel = 1; channel <= kChannels; ++channel) {
        QByteArray record(kRecordSize, '\0');
        record[0] = char(comboAt(ModeRow, channel)->currentIndex());
        for (const ScaledField &field : kScaledFields)
            putLittle(&record, field.offset, quint16(scaled(numberAt(field.row, channel), field.factor)), 2);
        // Needs llround and quint32, since a period can exceed the int that scaled returns.
        putLittle(&record, kPeriodOffset, quint32(std::llround(numberAt(PeriodRow, channel)->value())), 4);
        record[17] = char(comboAt(IdentifyRow, channel)->currentIndex());
        record[18] = char(comboAt(FuzzyRow, channel)->currentIndex());
        for (int i = 0; i < 3; ++i)
            record[kPercentOffsets[i]] = char(scaled(numberAt(kPercentRows[i], channel), 1));
        block += record;
    }
    return block;
}

// Every loaded channel's rows follow its own mode and fuzzy switch.
void Tempctl_PID_Form::applyPidData(const QByteArray &block)
{
    for (int channel = 1; channel <= kChannels; ++channel) {
        const int at = kRecordSize * (channel - 1);
        if (block.size() < at + kRecordSize)
            return;
        const QByteArray record = block.mid(at, kRecordSize);
        comboAt(ModeRow, channel)->setCurrentIndex(quint8(record[0]));
        comboAt(IdentifyRow, channel)->setCurrentIndex(quint8(record[17]));
        comboAt(FuzzyRow, channel)->setCurrentIndex(quint8(record[18]));
        // The factor is made a double so that decimals survive: a stored 5 with factor 10 shows
        // 0.5, where integer division would give 0.
        for (const ScaledField &field : kScaledFields)
            numberAt(field.row, channel)->setValue(LittleEndian::read(record, field.offset, 2) / double(field.factor));
        numberAt(PeriodRow, channel)->setValue(LittleEndian::read(record, kPeriodOffset, 4));
        for (int i = 0; i < 3; ++i)
            numberAt(kPercentRows[i], channel)->setValue(quint8(record[kPercentOffsets[i]]));
        // The combos signal only when their index changes, and may do so while the channel is half
        // loaded. This call settles the enabled rows once all its values are in place.
        applyControlMode(channel);
    }
}
