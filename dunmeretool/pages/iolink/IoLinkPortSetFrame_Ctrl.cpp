/*
 * Edits one port's configuration, its input and output settings and single ISDU values, and trades
 * them with the module as byte records. The click handlers read the fields, stop at the first bad
 * one with a warning, and otherwise pass a record to send; the show methods fill the fields from
 * records that come back. The selected function drives the form: it decides which fields are
 * enabled and how the process lengths are worked out. Widgets are built first, then given their
 * texts, then connected by object name, and the later steps rely on that order.
 */
#include "IoLinkPortSetFrame_Ctrl.h"

#include <foundation/widgets/NumberEntryRule.h>

#include "IoLink_Module.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextEdit>

namespace {

// The position in this list is the function number sent to and received from the module. Code
// below also tests these positions as plain numbers, so reordering the list changes behaviour.
const QStringList kFunctions{"INACTIVE", "SDCI", "DI", "DO_NPN", "DO_PNP"};

// Appends the lowest byte first: 0x0310 with two bytes becomes 10 03. Bits above the given byte
// count are dropped.
void appendLittleEndian(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The field's trimmed text as a number of that base; false when empty or not a number.
bool readNumber(const QLineEdit *field, int base, uint *value)
{
    const QString text = field->text().trimmed();
    bool ok = false;
    *value = text.toUInt(&ok, base);
    return !text.isEmpty() && ok;
}

// Gives the form that the ISDU write accepts, such as "01 A0", so data that was read can be edited
// and sent back.
QString hexList(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

QLineEdit *lineEdit(const char *name, const char *pattern, const QString &accepted, QWidget *parent)
{
    auto *edit = new QLineEdit(QStringLiteral("0"), parent);
    // The name is what connectSlotsByName matches, so renaming a field here cuts it off from its
    // on_..._textChanged slot.
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(NumberEntryRule::patternValidator(QLatin1String(pattern), accepted, edit));
    return edit;
}

QComboBox *comboBox(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton *button(const char *name, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

IoLinkPortSetFrame_Ctrl::IoLinkPortSetFrame_Ctrl(QWidget *parent) : Channel_Ctrl(parent)
{
    buildForm();
    // Hidden but still in use: showIoParams stores the received value in it and
    // on_pushButtonSetInput_clicked sends it back.
    lineEditPin2->hide();
    // With a block limit set, the document drops its oldest lines as new ones arrive, so the log
    // cannot grow without end.
    textEditInfo->document()->setMaximumBlockCount(kInfoLines);
    textEditInfo->setStyleSheet(QStringLiteral("background-color: transparent"));
    // Fills the combo boxes while no slot is connected yet, so the filling triggers nothing.
    retranslateFrame();
    QMetaObject::connectSlotsByName(this);
    // No signal has reported the initial selection, so the slot is run by hand to disable the
    // fields that INACTIVE does not use.
    on_comboBox_Fun_currentIndexChanged(0);
}

// The order of the group() and caption() calls matters: retranslateFrame pairs the 5 boxes and 15
// captions with its text tables by position. Adding or moving one here means changing the table in
// the same place.
void IoLinkPortSetFrame_Ctrl::buildForm()
{
    resize(1308, 570);
    setMinimumWidth(150);
    const auto group = [this](const char *name, int x, int y, int w, int h) {
        auto *box = new QGroupBox(this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(x, y, w, h);
        boxes.append(box);
        return box;
    };
    const auto caption = [this](QWidget *box) {
        auto *label = new QLabel(box);
        captions.append(label);
        return label;
    };

    QGroupBox *port = group("groupBox_5", 32, 10, 301, 308);
    comboBox_Fun = comboBox("comboBox_Fun", port);
    lineEditVID = lineEdit("lineEditVID", "^[0-9a-fA-F]{1,4}$", tr("1到4位十六进制数"), port);
    lineEditDevID = lineEdit("lineEditDevID", "^[0-9a-fA-F]{1,8}$", tr("1到8位十六进制数"), port);
    // Accepts 0 to 255, leading zeros included: "007" passes, "256" does not.
    lineEditIoCircle = lineEdit("lineEditIoCircle", "^([01]?[0-9]{1,2}|2[0-4][0-9]|25[0-5])$", tr("0到255的数"), port);
    comboBoxValidate = comboBox("comboBoxValidate", port);
    // Accepts 0 to 32 without leading zeros: "5" and "32" pass, "05" and "33" do not.
    lineEditInputLength = lineEdit("lineEditInputLength", "^(0{1,1}|[1-9]|[1-2][0-9]|3[0-2])$", tr("0到32的数"), port);
    lineEditOutputLength = lineEdit("lineEditOutputLength", "^(0{1,1}|[1-9]|[1-2][0-9]|3[0-2])$", tr("0到32的数"), port);
    comboBox_Enable = comboBox("comboBox_Enable", port);
    auto *portGrid = new QGridLayout(port);
    // This order must match the first eight caption texts, since each field gets the caption
    // created in the same pass of the loop.
    const QList<QWidget *> portFields{comboBox_Fun,        lineEditVID,          lineEditDevID,  lineEditIoCircle,
                                      comboBoxValidate,    lineEditInputLength, lineEditOutputLength, comboBox_Enable};
    for (int row = 0; row < portFields.size(); ++row) {
        // The captions keep their width in the narrow box; the fields give way.
        portFields.at(row)->setMinimumWidth(60);
        portFields.at(row)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        portGrid->addWidget(caption(port), row, 0);
        portGrid->addWidget(portFields.at(row), row, 1, 1, 2);
    }
    btnSetLinkPort = button("btnSetLinkPort", port);
    pushButtonRefreshLinkPort = button("pushButtonRefreshLinkPort", port);
    for (QPushButton *b : {btnSetLinkPort, pushButtonRefreshLinkPort}) {
        b->setMinimumWidth(50);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // Row 8 is the first free row below the eight fields in rows 0 to 7.
    portGrid->addWidget(btnSetLinkPort, 8, 1);
    portGrid->addWidget(pushButtonRefreshLinkPort, 8, 2);

    QGroupBox *isdu = group("groupBox_2", 340, 10, 571, 308);
    lineEditIndex = lineEdit("lineEditIndex", "^[0-9a-fA-F]{1,4}$", tr("1到4位十六进制数"), isdu);
    lineEditSubIndex = lineEdit("lineEditSubIndex", "^[0-9a-fA-F]{1,2}$", tr("1到2位十六进制数"), isdu);
    textEditData = new QTextEdit(isdu);
    textEditData->setObjectName(QStringLiteral("textEditData"));
    // Pasted text loses its formatting.
    textEditData->setAcceptRichText(false);
    auto *isduGrid = new QGridLayout(isdu);
    isduGrid->addWidget(caption(isdu), 0, 0);
    isduGrid->addWidget(lineEditIndex, 0, 1);
    isduGrid->addWidget(caption(isdu), 1, 0);
    isduGrid->addWidget(lineEditSubIndex, 1, 1);
    isduGrid->addWidget(caption(isdu), 2, 0, Qt::AlignTop);
    isduGrid->addWidget(textEditData, 2, 1);
    auto *isduButtons = new QHBoxLayout;
    isduButtons->addStretch();
    btnIsDURead = button("btnIsDURead", isdu);
    btnIsDUWrite = button("btnIsDUWrite", isdu);
    isduButtons->addWidget(btnIsDURead);
    isduButtons->addWidget(btnIsDUWrite);
    isduGrid->addLayout(isduButtons, 3, 0, 1, 2);

    QGroupBox *io = group("groupBox", 920, 10, 346, 128);
    comboBoxSafeMode = comboBox("comboBoxSafeMode", io);
    lineEditPin4 = lineEdit("lineEditPin4", "^[0-9a-fA-F]{1,2}$", tr("1到2位十六进制数"), io);
    lineEditPin4->setMaxLength(128);
    auto *ioGrid = new QGridLayout(io);
    ioGrid->addWidget(caption(io), 0, 0);
    ioGrid->addWidget(comboBoxSafeMode, 0, 1, 1, 2);
    ioGrid->addWidget(caption(io), 1, 0);
    ioGrid->addWidget(lineEditPin4, 1, 1, 1, 2);
    pushButtonSetInput = button("pushButtonSetInput", io);
    pushButtonRefresInput = button("pushButtonRefresInput", io);
    ioGrid->addWidget(pushButtonSetInput, 2, 1);
    ioGrid->addWidget(pushButtonRefresInput, 2, 2);

    QGroupBox *process = group("groupBox_6", 920, 150, 351, 91);
    labelInputLenth = new QLabel(process);
    labelInputLenth->setObjectName(QStringLiteral("labelInputLenth"));
    labelOutputLenth = new QLabel(process);
    labelOutputLenth->setObjectName(QStringLiteral("labelOutputLenth"));
    auto *processGrid = new QGridLayout(process);
    processGrid->addWidget(caption(process), 0, 0);
    processGrid->addWidget(labelInputLenth, 0, 1);
    processGrid->addWidget(caption(process), 1, 0);
    processGrid->addWidget(labelOutputLenth, 1, 1);

    QGroupBox *info = group("groupBox_4", 30, 330, 1241, 160);
    textEditInfo = new QTextEdit(info);
    textEditInfo->setObjectName(QStringLiteral("textEditInfo"));
    textEditInfo->setReadOnly(true);
    (new QGridLayout(info))->addWidget(textEditInfo);

    // A direct child of the frame with no caption, so it does not shift the caption positions.
    lineEditPin2 = lineEdit("lineEditPin2", "^[0-9a-fA-F]{1,2}$", tr("1到2位十六进制数"), this);
    lineEditPin2->setMaxLength(128);
    lineEditPin2->setGeometry(1050, 510, 167, 25);
}

void IoLinkPortSetFrame_Ctrl::retranslateFrame()
{
    // QT_TR_NOOP only marks a text for extraction; the lookup happens in the tr() calls below. A
    // text without a translation is shown as it stands.
    static const char *const groupTitles[] = {QT_TR_NOOP("IoLink端口设置"), "ISDU", QT_TR_NOOP("输入输出参数"),
                                              QT_TR_NOOP("过程数据"), QT_TR_NOOP("信息")};
    static const char *const captionTexts[] = {
        "Function：", "Vendor ID(HEX)：", "Device ID(HEX)：", "IOLink Cycle：  ", "Validation：",
        "Input len(byte)：", "Output len(byte)：", "Swap：", QT_TR_NOOP("索引(HEX):"), QT_TR_NOOP("子索引(HEX):"),
        QT_TR_NOOP("数据(HEX):"), QT_TR_NOOP("<html><head/><body><p>输出安全模式:</p></body></html>"),
        QT_TR_NOOP("Pin4输入滤波(ms):"), "Data Input len (byte)：", "Data Output len (byte)："};
    setWindowTitle(QStringLiteral("Frame"));
    for (int i = 0; i < boxes.size(); ++i)
        static_cast<QGroupBox *>(boxes.at(i))->setTitle(tr(groupTitles[i]));
    for (int i = 0; i < captions.size(); ++i)
        captions.at(i)->setText(tr(captionTexts[i]));
    btnSetLinkPort->setText(tr("设置"));
    pushButtonRefreshLinkPort->setText(tr("刷新"));
    btnIsDURead->setText(tr("读取"));
    btnIsDUWrite->setText(tr("写入"));
    pushButtonSetInput->setText(tr("设置"));
    pushButtonRefresInput->setText(tr("刷新"));

    // Clearing and refilling changes the current index, which would run the function slot halfway
    // through, with no valid selection. The old index is restored below, so the enabled state of
    // the fields still fits it.
    const QSignalBlocker blockFunction(comboBox_Fun);
    // A box that is still empty reports -1, so the first fill selects entry 0.
    const int function = qMax(0, comboBox_Fun->currentIndex());
    comboBox_Fun->clear();
    comboBox_Fun->addItems(kFunctions);
    comboBox_Fun->setCurrentIndex(function);
    // clear() loses the selection, so it is remembered and set again. This works as long as the
    // items keep their order in every language.
    const auto refill = [](QComboBox *box, const QStringList &items) {
        const int current = qMax(0, box->currentIndex());
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(current);
    };
    refill(comboBoxValidate, {tr("不校验"), tr("兼容")});
    refill(comboBox_Enable, {QStringLiteral("DISABLE"), QStringLiteral("ENABLE")});
    refill(comboBoxSafeMode, {tr("保持"), QStringLiteral("1"), QStringLiteral("0")});
    // Unlike the combo selections, the numbers are not kept: each call puts them back to 0.
    for (QLineEdit *edit : {lineEditVID, lineEditDevID, lineEditIoCircle, lineEditInputLength, lineEditOutputLength,
                            lineEditPin4, lineEditPin2, lineEditIndex, lineEditSubIndex})
        edit->setText(QStringLiteral("0"));
    labelInputLenth->setText(QStringLiteral("0"));
    labelOutputLenth->setText(QStringLiteral("0"));
    // Setting a text that is already "0" emits no textChanged, so the labels are worked out
    // explicitly. With SDCI selected they go to 2 and 0, not 0 and 0.
    updateProcessLengths();
}

// Shows the message, then selects the field's text so that the next typing replaces it. The result
// is false in every case.
bool IoLinkPortSetFrame_Ctrl::warn(QWidget *field, const QString &text)
{
    QMessageBox::warning(this, tr("错误"), text, QMessageBox::Ok);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else if (auto *box = qobject_cast<QTextEdit *>(field))
        box->selectAll();
    return false;
}

void IoLinkPortSetFrame_Ctrl::send(quint8 command, const QByteArray &payload)
{
    IoLink_Module::instance()->sendRequest(command, payload);
}

void IoLinkPortSetFrame_Ctrl::on_comboBox_Fun_currentIndexChanged(int index)
{
    {
        // The blockers keep the resets below from starting a recalculation each. They end with
        // this inner block, and the one call after it does the work for the final state.
        const QSignalBlocker blockInput(lineEditInputLength);
        const QSignalBlocker blockOutput(lineEditOutputLength);
        // Position 1 in kFunctions is SDCI, the one function for which these fields are enabled.
        const bool sdci = index == 1;
        for (QWidget *field : std::initializer_list<QWidget *>{lineEditVID, lineEditDevID, lineEditIoCircle,
                                                               comboBoxValidate, lineEditInputLength,
                                                               lineEditOutputLength, comboBox_Enable})
            field->setEnabled(sdci);
        // Leaving SDCI discards the entries, so switching back to it starts from zeros and not
        // from the earlier values.
        if (!sdci) {
            for (QLineEdit *edit : {lineEditVID, lineEditDevID, lineEditIoCircle, lineEditInputLength, lineEditOutputLength})
                edit->setText(QStringLiteral("0"));
            comboBoxValidate->setCurrentIndex(0);
            comboBox_Enable->setCurrentIndex(0);
        }
    }
    updateProcessLengths();
}

void IoLinkPortSetFrame_Ctrl::on_lineEditInputLength_textChanged(const QString &) { updateProcessLengths(); }

void IoLinkPortSetFrame_Ctrl::on_lineEditOutputLength_textChanged(const QString &) { updateProcessLengths(); }

// SDCI and DI add 2 to the input length, the two DO functions add 2 to the output length, and
// INACTIVE or no selection shows 0 for both. SDCI with 4 in and 8 out shows 6 and 8; DO_NPN with
// both lengths at 0 shows 0 and 2. An empty field counts as 0, because toInt returns 0 when it
// fails.
void IoLinkPortSetFrame_Ctrl::updateProcessLengths()
{
    const int input = lineEditInputLength->text().trimmed().toInt();
    const int output = lineEditOutputLength->text().trimmed().toInt();
    int shownInput = 0;
    int shownOutput = 0;
    switch (comboBox_Fun->currentIndex()) {
    case 1:
    case 2:
        shownInput = input + 2;
        shownOutput = output;
        break;
    case 3:
    case 4:
        shownInput = input;
        shownOutput = output + 2;
        break;
    default:
        break;
    }
    labelInputLenth->setText(QString::number(shownInput));
    labelOutputLenth->setText(QString::number(shownOutput));
}

void IoLinkPortSetFrame_Ctrl::on_pushButtonSetInput_clicked()
{
    uint pin2 = 0;
    uint pin4 = 0;
    if (!readNumber(lineEditPin2, 10, &pin2)) {
        warn(lineEditPin2, tr("输入错误，输入不能为空且10进制!"));
        return;
    }
    if (!readNumber(lineEditPin4, 10, &pin4)) {
        warn(lineEditPin4, tr("输入错误，输入不能为空且为10进制!"));
        return;
    }
    // Four bytes: port, safe mode index, Pin4 value, Pin2 value. showIoParams reads the same
    // positions, so the two must change together.
    QByteArray record;
    record.append(char(port));
    record.append(char(comboBoxSafeMode->currentIndex()));
    record.append(char(pin4 & 0xFF));
    record.append(char(pin2 & 0xFF));
    send(SetIoParams, record);
}

// The port alone makes the request; the fields do not change until showIoParams gets a record.
void IoLinkPortSetFrame_Ctrl::on_pushButtonRefresInput_clicked() { send(ReadIoParams, QByteArray(1, char(port))); }

// Sends 13 bytes: port, function, vendor (2), device (4), cycle, validation, input length, output
// length, swap. showPortConfig reads the same offsets. Each failed check returns at once, so
// nothing is sent unless every field is good.
void IoLinkPortSetFrame_Ctrl::on_btnSetLinkPort_clicked()
{
    uint vendor = 0, device = 0, cycle = 0, input = 0, output = 0;
    if (!readNumber(lineEditVID, 16, &vendor)) {
        warn(lineEditVID, tr("Vendor_ID输入错误，输入不能为空且为16进制!"));
        return;
    }
    if (!readNumber(lineEditDevID, 16, &device)) {
        warn(lineEditDevID, tr("DevID输入错误，输入不能为空且为16进制!"));
        return;
    }
    if (!readNumber(lineEditIoCircle, 10, &cycle)) {
        warn(lineEditIoCircle, tr("IoCircle输入错误，需要0到255的10进制数!"));
        return;
    }
    // The limit is tested again because showPortConfig puts the received byte into the field with
    // setText, which skips the validator; a received 40 is stopped here.
    if (!readNumber(lineEditInputLength, 10, &input) || input > 32) {
        warn(lineEditInputLength, tr("InputLength输入错误，需要0到32的10进制数!"));
        return;
    }
    if (!readNumber(lineEditOutputLength, 10, &output) || output > 32) {
        warn(lineEditOutputLength, tr("OutputLength输入错误，需要0到32的10进制数!"));
        return;
    }
    QByteArray record;
    record.append(char(port));
    record.append(char(comboBox_Fun->currentIndex()));
    // Vendor "0310" goes out as 10 03, and the device number likewise with its lowest byte first.
    appendLittleEndian(record, vendor, 2);
    appendLittleEndian(record, device, 4);
    record.append(char(cycle & 0xFF));
    record.append(char(comboBoxValidate->currentIndex()));
    record.append(char(input));
    record.append(char(output));
    record.append(char(comboBox_Enable->currentIndex()));
    send(SetPortConfig, record);
}

void IoLinkPortSetFrame_Ctrl::on_pushButtonRefreshLinkPort_clicked() { send(ReadPortConfig, QByteArray(1, char(port))); }

void IoLinkPortSetFrame_Ctrl::on_btnIsDURead_clicked()
{
    uint index = 0, subIndex = 0;
    if (!readNumber(lineEditIndex, 16, &index)) {
        warn(lineEditIndex, tr("索引输入错误，输入不能为空且为16进制!"));
        return;
    }
    // An empty sub-index is refused here, whereas the write fills in "00".
    if (!readNumber(lineEditSubIndex, 16, &subIndex)) {
        warn(lineEditSubIndex, tr("子索引输入错误，输入不能为空且为16进制!"));
        return;
    }
    // Port 1, index 0010 and sub-index 00 give the request 01 10 00 00.
    QByteArray request(1, char(port));
    appendLittleEndian(request, index, 2);
    request.append(char(subIndex & 0xFF));
    send(ReadIsdu, request);
}

void IoLinkPortSetFrame_Ctrl::on_btnIsDUWrite_clicked()
{
    uint index = 0, subIndex = 0;
    if (!readNumber(lineEditIndex, 16, &index)) {
        warn(lineEditIndex, tr("索引输入错误，输入不能为空且为16进制!"));
        return;
    }
    // Blank sub-index and data are replaced by "00" in the form itself, so the user sees what is
    // written.
    if (lineEditSubIndex->text().trimmed().isEmpty())
        lineEditSubIndex->setText(QStringLiteral("00"));
    if (!readNumber(lineEditSubIndex, 16, &subIndex)) {
        warn(lineEditSubIndex, tr("子索引输入错误，为16进制!"));
        return;
    }
    QString data = textEditData->toPlainText().trimmed();
    if (data.isEmpty()) {
        data = QStringLiteral("00");
        textEditData->setPlainText(data);
    }
    // Only single spaces may separate the bytes, so data spread over several lines is refused.
    static const QRegularExpression bytesPattern(QStringLiteral("^(?:[0-9A-Fa-f]{2} )*[0-9A-Fa-f]{2}$"));
    if (!bytesPattern.match(data).hasMatch()) {
        warn(textEditData, tr("输入数据格式不对! 请按字节输入16进制中间用空格隔开,且不能为空!"));
        return;
    }
    const QByteArray bytes = QByteArray::fromHex(data.toLatin1());
    if (bytes.size() > kIsduDataMax) {
        warn(textEditData, tr("输入数据不能超过%1个").arg(kIsduDataMax));
        return;
    }
    // Layout: port, index low and high byte, sub-index, data length, data. Zeros pad the data to
    // kIsduDataMax, so the record always has the same size and the length byte tells how much of
    // it counts. The size check above keeps the padding count from going below zero.
    QByteArray record(1, char(port));
    appendLittleEndian(record, index, 2);
    record.append(char(subIndex & 0xFF));
    record.append(char(bytes.size()));
    record.append(bytes);
    record.append(QByteArray(kIsduDataMax - bytes.size(), '\0'));
    send(WriteIsdu, record);
}

void IoLinkPortSetFrame_Ctrl::appendInfo(const QString &text, bool failed)
{
    // The colour applies to text added afterwards, so it has to be set before append().
    textEditInfo->setTextColor(failed ? Qt::red : Qt::black);
    textEditInfo->append(QDateTime::currentDateTime().toString(QStringLiteral("MM-dd hh:mm:ss  ")) + text);
    // Scrolls to the end so that the newest line is in view.
    textEditInfo->verticalScrollBar()->setValue(textEditInfo->verticalScrollBar()->maximum());
}

// Needs a record of at least four bytes; byte 0 is not read.
void IoLinkPortSetFrame_Ctrl::showIoParams(const QByteArray &record)
{
    const int safeMode = quint8(record.at(1));
    // A mode without an entry in the box falls back to entry 0 instead of leaving nothing
    // selected.
    comboBoxSafeMode->setCurrentIndex(safeMode < comboBoxSafeMode->count() ? safeMode : 0);
    lineEditPin4->setText(QString::number(quint8(record.at(2))));
    lineEditPin2->setText(QString::number(quint8(record.at(3))));
}

void IoLinkPortSetFrame_Ctrl::showPortConfig(const QByteArray &record)
{
    const auto byte = [&record](int offset) { return quint8(record.at(offset)); };
    const auto choose = [](QComboBox *box, int value, int count) { box->setCurrentIndex(value < count ? value : 0); };
    // The function has to be set first. Changing it runs on_comboBox_Fun_currentIndexChanged,
    // which zeroes the other fields for everything but SDCI and would wipe values filled in
    // earlier. Set in this order, the received values remain visible even in disabled fields.
    choose(comboBox_Fun, byte(1), kFunctions.size());
    choose(comboBoxValidate, byte(9), 2);
    choose(comboBox_Enable, byte(12), 2);
    const quint32 vendor = byte(2) | (byte(3) << 8);
    // The top byte is widened to quint32 before the shift, since 0x80 or more shifted by 24 does
    // not fit a signed int. Bytes 78 56 34 12 are shown as "12345678".
    const quint32 device = byte(4) | (byte(5) << 8) | (byte(6) << 16) | (quint32(byte(7)) << 24);
    lineEditVID->setText(QStringLiteral("%1").arg(vendor, 4, 16, QLatin1Char('0')).toUpper());
    lineEditDevID->setText(QStringLiteral("%1").arg(device, 8, 16, QLatin1Char('0')).toUpper());
    lineEditIoCircle->setText(QString::number(byte(8)));
    lineEditInputLength->setText(QString::number(byte(10)));
    lineEditOutputLength->setText(QString::number(byte(11)));
    // Called explicitly because a length equal to the one already shown emits no textChanged.
    updateProcessLengths();
}

void IoLinkPortSetFrame_Ctrl::showIsduData(const QByteArray &reply)
{
    // The status sits at the fixed offsets 236 and 237, low byte first, whatever the data length,
    // so the reply must hold at least 238 bytes.
    const quint16 status = quint16(quint8(reply.at(236)) | (quint8(reply.at(237)) << 8));
    if (status != 0) {
        // Old data is removed on failure so that it is not taken for the answer. The status is
        // logged in hex: bytes 05 80 appear as "8005".
        textEditData->clear();
        appendInfo(tr("读取ISDU数据失败 ") + QStringLiteral("%1").arg(status, 4, 16, QLatin1Char('0')).toUpper(), true);
        return;
    }
    // Byte 1 holds the data length and the data starts at byte 2; the length is capped at
    // kIsduDataMax, the limit that writing uses too.
    const int length = qMin<int>(quint8(reply.at(1)), kIsduDataMax);
    textEditData->setPlainText(hexList(reply.mid(2, length)));
    appendInfo(tr("读取ISDU数据成功"), false);
}
