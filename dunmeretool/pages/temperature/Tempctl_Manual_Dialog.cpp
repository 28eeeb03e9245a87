/*
 * Shows the live state of a temperature controller's channels and lets the user override their
 * parameters for a test. While connected, a timer drives all traffic: each tick either sends the
 * pending debug block or reads the status block into the monitor table. Edits never send anything
 * themselves; they change the channel's entry in records and set debugChanged, which the next tick
 * picks up. The first status received also fills the debug table, so editing starts from the
 * module's own values. Disconnecting, by button, by repeated read failures or by closing, clears
 * the enable words and writes them out.
 */
#include "Tempctl_Manual_Dialog.h"

#include "TempRegisterWidgets.h"

#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/model/modulebase.h>
#include <dunmeretool/pages/modbus/LittleEndian.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Both blocks belong to the same plug: the status block is only read and the debug block only
// written. A status record of 24 bytes holds twelve 16-bit words.
constexpr int kPlug = 19;
constexpr int kStatusBlock = 19;
constexpr int kDebugBlock = 20;
constexpr int kStatusRecord = 24;
constexpr int kDebugRecord = 16;

const char *const kHeaderStyle =
    "QHeaderView::section  {background-color: rgb(80, 80, 80);border-right: none;border-left: none;color: rgb(255, "
    "255, 255);}QTreeWidget::item{border-right: 1px solid black;border-bottom: 1px solid black;}QTreeWidget::item::"
    "select{color: black; border-right: 1px solid black;border-bottom: 1px solid black; }";

// A row's number is also the index of its word in the status record, and showStatus relies on
// that. Moving a row here would change which word is decoded for it.
enum StatusRow { ModeRow, StateRow, ControlRow, PRow, IRow, DRow, TargetRow, ValueRow, TuneRow, TunedPRow, TunedIRow, OutputRow };
enum DebugRow { DebugModeRow, DebugControlRow, DebugPRow, DebugIRow, DebugDRow, DebugTargetRow, DebugOutputRow };
// Words of a debug record in sending order. EnableWord has no row of its own, so each row of
// DebugRow lies one below its word: DebugPRow is 2 and PWord is 3.
enum DebugWord { EnableWord, ModeWord, ControlWord, PWord, IWord, DWord, TargetWord, OutputWord };

// The position is the register value: 0 automatic, 1 ON/OFF, 2 manual. The same list fills the
// debug combo, whose index is sent as the mode, and modechanged tests for 2.
QStringList modeNames()
{
    return {QObject::tr("自动模式"), QStringLiteral("ON/OFF"), QObject::tr("手动模式")};
}

// Indexed by the low four bits of the tuning word, so the order must not change.
QStringList tuneNames()
{
    return {QObject::tr("空闲"), QObject::tr("启动"), QObject::tr("获取响应延时"), QObject::tr("获取变化量最大值"),
            QObject::tr("完成")};
}

void setUpTable(QTableWidget *table, const char *name, const QString &firstHeader, const QStringList &rows)
{
    table->setObjectName(QLatin1String(name));
    table->verticalHeader()->setVisible(false);
    table->setStyleSheet(QLatin1String(kHeaderStyle));
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setColumnCount(Tempctl_Manual_Dialog::kChannels + 1);
    table->setRowCount(rows.size());
    QStringList headers{firstHeader};
    for (int channel = 1; channel <= Tempctl_Manual_Dialog::kChannels; ++channel)
        headers.append(QObject::tr("通道") + QString::number(channel));
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    table->setColumnWidth(0, 100);
    for (int channel = 1; channel <= Tempctl_Manual_Dialog::kChannels; ++channel)
        table->horizontalHeader()->setSectionResizeMode(channel, QHeaderView::Stretch);
    for (int row = 0; row < rows.size(); ++row) {
        auto *item = new QTableWidgetItem(rows.at(row));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setBackground(QColor(80, 80, 80));
        item->setForeground(Qt::white);
        table->setItem(row, 0, item);
    }
}

// A debug word's value of a box: the box's limit keeps it within 16 bits.
quint16 scaledWord(double value, int factor)
{
    // Rounds instead of truncating, because 0.29 * 100 falls just below 29 in floating point. The
    // top values 655.35 with factor 100 and 6553.5 with factor 10 both give 65535.
    return quint16(std::lround(value * factor));
}

} // namespace

Tempctl_Manual_Dialog::Tempctl_Manual_Dialog(modulebase *module, QWidget *parent)
    : QDialog(parent),
      tableWidget(new QTableWidget(this)),
      tableWidget_modfiy(new QTableWidget(this)),
      comboBox(new QComboBox(this)),
      label(new QLabel(this)),
      pushButton(new QPushButton(tr("连接"), this)),
      targetModule(module),
      records(kChannels),
      pollTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("Tempctl_Manual_Dialog"));
    resize(709, 409);
    setWindowTitle(tr("调试页面"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setUpTable(tableWidget, "tableWidget", tr("监控参数名称"),
               {tr("控制方式"), tr("状态寄存器"), tr("控制寄存器"), tr("当前P"), tr("当前I"), tr("当前D"), tr("目标值"),
                tr("实时值"), tr("自动识别状态"), tr("识别参数P"), tr("识别参数I"), tr("当前输出量")});
    setUpTable(tableWidget_modfiy, "tableWidget_modfiy", tr("调试参数名称"),
               {tr("控制方式"), tr("控制寄存器"), tr("设置P"), tr("设置I"), tr("设置D"), tr("修改目标值"),
                tr("手动设置输出量")});
    for (int channel = 1; channel <= kChannels; ++channel) {
        for (int row : {ModeRow, PRow, IRow, DRow, TargetRow, ValueRow, TuneRow, TunedPRow, TunedIRow, OutputRow}) {
            auto *item = new QTableWidgetItem;
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            tableWidget->setItem(row, channel, item);
        }
        auto *state = new Regshowline;
        state->setValue(15);
        tableWidget->setCellWidget(StateRow, channel, state);
        auto *control = new Ctrlshowline(true);
        control->setValue(15);
        tableWidget->setCellWidget(ControlRow, channel, control);

        auto *mode = new QComboBox;
        mode->addItems(modeNames());
        // The activated signal comes only from a choice by the user, so setting the index in
        // showStatus does not count as an edit.
        connect(mode, qOverload<int>(&QComboBox::activated), this, &Tempctl_Manual_Dialog::modechanged);
        tableWidget_modfiy->setCellWidget(DebugModeRow, channel, mode);
        auto *editable = new Ctrlshowline(false);
        editable->setValue(0);
        connect(editable, &Ctrlshowline::modfiyvalue, this, &Tempctl_Manual_Dialog::modfiyctrlreg);
        tableWidget_modfiy->setCellWidget(DebugControlRow, channel, editable);
        for (int row = DebugPRow; row <= DebugOutputRow; ++row) {
            auto *box = new QDoubleSpinBox;
            const bool hundredths = row <= DebugDRow;
            box->setDecimals(hundredths ? 2 : 1);
            box->setSingleStep(hundredths ? 0.01 : 1);
            box->setRange(0, hundredths ? 655.35 : 6553.5);
            connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Tempctl_Manual_Dialog::ModfiyValue);
            tableWidget_modfiy->setCellWidget(row, channel, box);
        }
        // Opened by modechanged when the user picks manual mode.
        debugBox(DebugOutputRow, channel)->setEnabled(false);
    }
    // Editing takes two steps: connecting enables the mode combo, and its second entry enables
    // this table.
    tableWidget_modfiy->setEnabled(false);

    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->addItems({tr("监控模式"), tr("调试模式")});
    comboBox->setMinimumHeight(40);
    comboBox->setEnabled(false);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumHeight(46);
    QFont small = label->font();
    small.setPointSize(7);
    label->setFont(small);
    label->setText(tr("Tip: 写入界面可以修改数据，但是数据不保存，临时调试使用"));
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setCheckable(true);
    pushButton->setMinimumHeight(40);
    pushButton->setFocusPolicy(Qt::NoFocus);
    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    bottom->addWidget(comboBox);
    bottom->addWidget(label);
    bottom->addStretch();
    bottom->addWidget(pushButton);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->addWidget(tableWidget);
    layout->addWidget(tableWidget_modfiy);
    layout->addLayout(bottom);

    pollTimer->setInterval(kPollMs);
    connect(pollTimer, &QTimer::timeout, this, &Tempctl_Manual_Dialog::tick);
    // Connects slots such as on_pushButton_clicked through the object names set above, so renaming
    // an object cuts its slot off. It runs after the combo has been filled, so adding the items
    // does not trigger on_comboBox_currentIndexChanged.
    QMetaObject::connectSlotsByName(this);
}

QDoubleSpinBox *Tempctl_Manual_Dialog::debugBox(int row, int channel) const
{
    return qobject_cast<QDoubleSpinBox *>(tableWidget_modfiy->cellWidget(row, channel));
}

QByteArray Tempctl_Manual_Dialog::debugBlock() const
{
    // Always carries every channel, so one write covers all edits made since the last, and a
    // channel that was not touched sends its stored words again.
    QByteArray block;
    for (const DebugRecord &record : records)
        for (quint16 word : record.words)
            LittleEndian::append(block, word, 2);
    return block;
}

void Tempctl_Manual_Dialog::on_pushButton_clicked(bool checked)
{
    if (!checked) {
        disconnectDevice();
        return;
    }
    // Reads at once so that values appear before the first poll interval has passed. The result is
    // not checked: a failure here still starts polling, and tick decides when to give up.
    readStatus();
    failedReads = 0;
    pollTimer->start();
    pushButton->setText(tr("断开连接"));
    connected = true;
    comboBox->setEnabled(true);
}

void Tempctl_Manual_Dialog::disconnectDevice()
{
    // Makes repeated calls harmless: closing a dialog that was never connected, or is disconnected
    // already, sends nothing.
    if (!connected)
        return;
    pollTimer->stop();
    // setChecked does not emit clicked, so this does not call on_pushButton_clicked again.
    pushButton->setChecked(false);
    pushButton->setText(tr("重新连接"));
    connected = false;
    comboBox->setEnabled(false);
    // If debug mode was on, this runs on_comboBox_currentIndexChanged, which locks the debug
    // table.
    comboBox->setCurrentIndex(0);
    for (DebugRecord &record : records)
        record.words[EnableWord] = 0;
    // Sent directly, since the stopped timer can no longer do it. Only the enable words are
    // cleared; the other debug values stay in records for a later connection.
    writeDebugBlock();
}

void Tempctl_Manual_Dialog::tick()
{
    // A pending edit takes the whole tick and the status read waits for the next one. Edits made
    // between two ticks go out together, with the last value of each word.
    if (debugChanged) {
        writeDebugBlock();
        debugChanged = false;
        return;
    }
    if (readStatus() > 0) {
        failedReads = 0;
        return;
    }
    // Counts failed reads in a row: one successful read starts the count again, and ticks spent on
    // writing leave it unchanged.
    if (++failedReads >= kFailureLimit)
        disconnectDevice();
}

int Tempctl_Manual_Dialog::readStatus()
{
    // Only modules connected over the network can be polled. Any other kind, or no module, counts
    // as a failed read, so polling ends after kFailureLimit ticks.
    if (!targetModule || targetModule->connesttype != modulebase::CONNEST_NET)
        return -1;
    QByteArray block;
    if (TCPThread().udp_UploadPlugConfig(targetModule->connAddr, kPlug, kStatusBlock, block) < 0)
        return -1;
    showStatus(block);
    return 1;
}

int Tempctl_Manual_Dialog::writeDebugBlock()
{
    if (!targetModule || targetModule->connesttype != modulebase::CONNEST_NET)
        return -1;
    return TCPThread().udp_DownPlugConfig(targetModule->connAddr, kPlug, kDebugBlock, debugBlock()) > 0 ? 1 : -1;
}

void Tempctl_Manual_Dialog::showStatus(const QByteArray &block)
{
    // A block too short for all channels is ignored as a whole, so the tables never mix old and
    // new channels.
    if (block.size() < kChannels * kStatusRecord)
        return;
    const QStringList modes = modeNames();
    const QStringList tunes = tuneNames();
    for (int channel = 1; channel <= kChannels; ++channel) {
        const int at = kStatusRecord * (channel - 1);
        // Word 7 of channel 2 lies at 24 + 2 * 7 = 38.
        const auto word = [&](int index) { return quint16(LittleEndian::read(block, at + 2 * index, 2)); };
        // Only the low four bits select the name: 0x0012 gives 2, manual mode. A number without a
        // name leaves the previous text in the cell.
        if (word(0) % 16 < modes.size())
            tableWidget->item(ModeRow, channel)->setText(modes.at(word(0) % 16));
        if (word(8) % 16 < tunes.size())
            tableWidget->item(TuneRow, channel)->setText(tunes.at(word(8) % 16));
        static_cast<Regshowline *>(tableWidget->cellWidget(StateRow, channel))->setValue(word(1));
        static_cast<Ctrlshowline *>(tableWidget->cellWidget(ControlRow, channel))->setValue(word(2));
        for (int row : {PRow, IRow, DRow, TunedPRow, TunedIRow})
            tableWidget->item(row, channel)->setText(QString::number(word(row) / 100.0, 'f', 2));
        for (int row : {TargetRow, ValueRow, OutputRow})
            tableWidget->item(row, channel)->setText(QString::number(word(row) / 10.0, 'f', 1));
        // From here on the debug side is filled, on the first status only. Later reads must not
        // overwrite what the user is editing, and a reconnection does not fill it again.
        if (statusShownOnce)
            continue;
        DebugRecord &record = records[channel - 1];
        record.words[ModeWord] = word(0) % 16;
        record.words[ControlWord] = word(2) % 16;
        record.words[PWord] = word(3);
        record.words[IWord] = word(4);
        record.words[DWord] = word(5);
        record.words[TargetWord] = word(6);
        // Blocking the table does not silence the widgets in its cells, so each number box below
        // has its own blocker. They keep ModfiyValue from taking these values for edits by the
        // user.
        const QSignalBlocker quiet(tableWidget_modfiy);
        qobject_cast<QComboBox *>(tableWidget_modfiy->cellWidget(DebugModeRow, channel))->setCurrentIndex(record.words[ModeWord]);
        static_cast<Ctrlshowline *>(tableWidget_modfiy->cellWidget(DebugControlRow, channel))->setValue(word(2));
        for (int row = DebugPRow; row <= DebugDRow; ++row) {
            const QSignalBlocker quietBox(debugBox(row, channel));
            debugBox(row, channel)->setValue(word(row + 1) / 100.0);
        }
        const QSignalBlocker quietTarget(debugBox(DebugTargetRow, channel));
        debugBox(DebugTargetRow, channel)->setValue(word(6) / 10.0);
    }
    statusShownOnce = true;
}

void Tempctl_Manual_Dialog::on_comboBox_currentIndexChanged(int index)
{
    // The switch applies to all channels at once. The new enable words are not sent here but on
    // the next tick.
    tableWidget_modfiy->setEnabled(index == 1);
    for (DebugRecord &record : records)
        record.words[EnableWord] = index == 1 ? 1 : 0;
    debugChanged = true;
}

// Edits act on the channel of the widget that changed, not on the focused column.
int Tempctl_Manual_Dialog::senderChannel(int *row) const
{
    // Compares the signal's sender with every cell widget. It returns 0 and leaves row untouched
    // when the sender is no cell of the debug table, and callers then drop the edit.
    const QObject *source = sender();
    for (int r = 0; r < tableWidget_modfiy->rowCount(); ++r)
        for (int channel = 1; channel <= kChannels; ++channel)
            if (tableWidget_modfiy->cellWidget(r, channel) == source) {
                if (row)
                    *row = r;
                return channel;
            }
    return 0;
}

void Tempctl_Manual_Dialog::modechanged(int index)
{
    const int channel = senderChannel();
    if (!channel)
        return;
    DebugRecord &record = records[channel - 1];
    if (record.words[ModeWord] != index) {
        record.words[ModeWord] = quint16(index);
        debugChanged = true;
    }
    // Set on every choice, even when the stored mode already matches, so the output box always
    // follows the mode the user picked.
    debugBox(DebugOutputRow, channel)->setEnabled(index == 2);
}

void Tempctl_Manual_Dialog::modfiyctrlreg(uint16_t value)
{
    const int channel = senderChannel();
    if (!channel)
        return;
    DebugRecord &record = records[channel - 1];
    // Confirming the same register value again causes no write.
    if (record.words[ControlWord] != value) {
        record.words[ControlWord] = value;
        debugChanged = true;
    }
}

void Tempctl_Manual_Dialog::ModfiyValue(double value)
{
    int row = 0;
    const int channel = senderChannel(&row);
    // Rows above DebugPRow hold the mode and the control register, which have slots of their own.
    if (!channel || row < DebugPRow)
        return;
    const quint16 word = scaledWord(value, row <= DebugDRow ? 100 : 10);
    // P, I, D, target and output lie in the same order in rows and words. A target of 12.5 comes
    // from row 5, so 125 is stored in word 3 + 5 - 2 = 6, TargetWord.
    quint16 &stored = records[channel - 1].words[PWord + row - DebugPRow];
    if (stored != word) {
        stored = word;
        debugChanged = true;
    }
}

void Tempctl_Manual_Dialog::on_tableWidget_cellActivated(int row, int column)
{
    qDebug() << "Activated" << row << column;
}

void Tempctl_Manual_Dialog::closeEvent(QCloseEvent *event)
{
    // Done before the base class handles the event, so the module leaves debug mode when the
    // window is closed while connected. closeDialog goes out last, when the connection has already
    // ended.
    disconnectDevice();
    QDialog::closeEvent(event);
    emit closeDialog();
}
