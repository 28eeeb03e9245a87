/*
 * Shows what one IO-Link port reports and asks for it again while the frame is visible. The
 * constructor builds the widgets in code; event() starts a timer on show and stops it on hide, and
 * requestInfo sends the port number through IoLink_Module. showPortInfo decodes a record of fixed
 * layout into the labels and the event list. The event texts and the time of the last timed
 * request are shared by all frames, and retranslateFrame must have filled the texts before
 * showPortInfo can list an event.
 */
#include "IoLinkInfoFrame_Ctrl.h"

#include "IoLink_Module.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// Empty until the first retranslateFrame, and replaced for all frames at once when one of them is
// retranslated.
QMap<quint16, QString> ioLinkEventTexts;
// Milliseconds since the epoch of the last timer-driven request of any frame; 0 lets the first
// tick through.
qint64 lastInfoRequestTime = 0;

struct EventText
{
    quint16 code;
    const char *chinese;
    const char *english;
};

const EventText kEventTexts[] = {
    {0x0000, "无故障", "No Fault"},
    {0x1000, "一般故障——未知错误", "General Fault — Unknown Error"},
    {0x4000, "温度故障——超载", "Temperature Fault — Overload"},
    {0x4210, "设备温度超限运行——清除热源", "Equipment Temperature Out of Range Operation — Remove Heat Source"},
    {0x4220, "设备温度低限运行——绝缘设备", "Equipment Temperature Lower Limit Operation — Insulate Equipment"},
    {0x5000, "设备硬件故障——设备更换", "Equipment Hardware Fault — Replace Equipment"},
    {0x5010, "元件故障——修理或更换", "Component Fault — Repair or Replace"},
    {0x5011, "非易失性内存丢失——检查电池", "Non-Volatile Memory Loss — Check Battery"},
    {0x5012, "电池电量低——更换电池", "Low Battery — Replace Battery"},
    {0x5100, "一般电源故障——检查可用性", "General Power Supply Fault — Check Availability"},
    {0x5101, "保险丝熔断/打开——更换保险丝", "Fuse Blown/Open — Replace Fuse"},
    {0x5110, "主电源电压超限运行——检查容差", "Main Power Supply Voltage Out of Range Operation — Check Tolerance"},
    {0x5111, "主电源电压低限运行——检查容差", "Main Power Supply Voltage Lower Limit Operation — Check Tolerance"},
    {0x5112, "次级电源电压故障(端口等级B)——检查容差",
     "Secondary Power Supply Voltage Fault (Port Level B) — Check Tolerance"},
    {0x6000, "设备软件故障——检查固件版本", "Equipment Software Fault — Check Firmware Version"},
    {0x6320, "参数错误——检查数据表和值", "Parameter Error — Check Data Table and Values"},
    {0x6321, "参数缺失——检查数据表", "Missing Parameter — Check Data Table"},
    {0x6350, "参数改变——检查配置", "Parameter Change — Check Configuration"},
    {0x7700, "从属设备断线——检查安装", "Slave Device Disconnection — Check Installation"},
    {0x7710, "短路——检查安装", "Short Circuit — Check Installation"},
    {0x7711, "接地故障——检查安装", "Grounding Fault — Check Installation"},
    {0x8C00, "技术特定应用程序故障——重置设备", "Technical-Specific Application Fault — Reset Equipment"},
    {0x8C01, "仿真激活——检查运行模式", "Simulation Activation — Check Operating Mode"},
    {0x8C10, "过程变量范围超限运行——PD不确定", "Process Variable Range Out of Limit Operation — PD Uncertain"},
    {0x8C20, "测量范围超限运行——检查应用程序", "Measurement Range Out of Limit Operation — Check Application"},
    {0x8C30, "过程变量范围低限运行——PD不确定", "Process Variable Range Lower Limit Operation — PD Uncertain"},
    {0x8C40, "要求维护——清洗", "Maintenance Required — Clean"},
    {0x8C41, "要求维护——重新填充", "Maintenance Required — Refill"},
    {0x8C42, "要求维护——更换磨损原件", "Maintenance Required — Replace Worn Parts"},
};

// Record offsets of the port information.
constexpr int kVendorName = 7;
// The text fields follow each other without gaps: 7 + 65 = 72, 72 + 65 = 137, 137 + 65 = 202, 202
// + 65 = 267 and 267 + 35 = 302. A changed width moves all later offsets.
constexpr int kProductId = 72;
constexpr int kProductText = 137;
constexpr int kFirmware = 202;
constexpr int kTag = 267;
constexpr int kInputLength = 302;
// The input part before it is one length byte and 32 data bytes: 302 + 33 = 335, and likewise 335
// + 33 = 368 for the event count.
constexpr int kOutputLength = 335;
constexpr int kEventCount = 368;
constexpr int kProcessDataMax = 32;
constexpr int kEventsMax = 6;

// UTF-8 up to the first zero byte, never beyond the field.
QString fieldText(const QByteArray &record, int offset, int width)
{
    // mid() shortens the field where the record ends, and a field without a zero byte is used in
    // full.
    QByteArray field = record.mid(offset, width);
    const int zero = field.indexOf('\0');
    if (zero >= 0)
        field.truncate(zero);
    return QString::fromUtf8(field);
}

QLabel *valueLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(25);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

IoLinkInfoFrame_Ctrl::IoLinkInfoFrame_Ctrl(QWidget *parent) : Channel_Ctrl(parent)
{
    // Has to come first: the lines below need textEditEvent, and connectSlotsByName finds the copy
    // buttons by object name, so renaming a button cuts it off from its clicked slot.
    buildForm();
    textEditEvent->setStyleSheet(QStringLiteral("background-color: transparent"));
    textEditEvent->setReadOnly(true);
    QMetaObject::connectSlotsByName(this);
}

void IoLinkInfoFrame_Ctrl::buildForm()
{
    resize(1519, 722);
    QFont groupFont;
    groupFont.setPointSize(11);
    groupFont.setBold(true);
    // The order of the group() calls is the order of boxes, which must match groupTitles in
    // retranslateFrame.
    const auto group = [&](const char *name, int x, int y, int w, int h) {
        auto *box = new QGroupBox(this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(x, y, w, h);
        box->setFont(groupFont);
        boxes.append(box);
        return box;
    };
    // Captions get their texts by position from captionTexts in retranslateFrame, so a caption
    // added or moved here needs the same change there. The twelve calls run as 7 for
    // identification, 3 for process data and events, 2 for lengths.
    const auto caption = [this](int width) {
        auto *label = new QLabel;
        QFont font = label->font();
        font.setPointSize(9);
        font.setBold(false);
        label->setFont(font);
        label->setMaximumWidth(width);
        label->setMinimumWidth(qMin(width, 100));
        captions.append(label);
        return label;
    };
    const auto copyButton = [](const char *name) {
        auto *b = new QPushButton;
        b->setObjectName(QLatin1String(name));
        b->setFixedWidth(45);
        b->setMinimumHeight(32);
        return b;
    };

    QGroupBox *identification = group("groupBox", 20, 10, 381, 291);
    auto *rows = new QVBoxLayout(identification);
    rows->setSpacing(2);
    labelvendorid = valueLabel("labelvendorid");
    labeldeviceid = valueLabel("labeldeviceid");
    labelVendor_Name = valueLabel("labelVendor_Name");
    labelProduct_ID = valueLabel("labelProduct_ID");
    labelProduct_Text = valueLabel("labelProduct_Text");
    labelFirmware_Revision = valueLabel("labelFirmware_Revision");
    labelApplication_specific_tag = valueLabel("labelApplication_specific_tag");
    btnCopyVendorid = copyButton("btnCopyVendorid");
    btnCopyDeviceID = copyButton("btnCopyDeviceID");
    const QList<QLabel *> values{labelvendorid,   labeldeviceid,          labelVendor_Name,
                                 labelProduct_ID, labelProduct_Text,      labelFirmware_Revision,
                                 labelApplication_specific_tag};
    for (int i = 0; i < values.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->addWidget(caption(i == values.size() - 1 ? 135 : 100));
        row->addWidget(values.at(i), 1);
        if (i == 0)
            row->addWidget(btnCopyVendorid);
        if (i == 1)
            row->addWidget(btnCopyDeviceID);
        // The widgets in row have no parent until the row joins the group's layout, which hands
        // them to the group box.
        rows->addLayout(row);
    }

    QGroupBox *process = group("groupBox_2", 410, 10, 892, 411);
    auto *grid = new QGridLayout(process);
    labelInput = valueLabel("labelInput");
    labeloutput = valueLabel("labeloutput");
    auto *inputRow = new QHBoxLayout;
    inputRow->addWidget(caption(120));
    inputRow->addWidget(labelInput, 1);
    grid->addLayout(inputRow, 0, 0, 1, 2);
    auto *outputRow = new QHBoxLayout;
    outputRow->addWidget(caption(120));
    outputRow->addWidget(labeloutput, 1);
    grid->addLayout(outputRow, 1, 0, 1, 2);
    auto *eventCaption = new QVBoxLayout;
    eventCaption->addWidget(caption(200));
    eventCaption->addStretch(1);
    grid->addLayout(eventCaption, 2, 0);
    textEditEvent = new QTextEdit;
    textEditEvent->setObjectName(QStringLiteral("textEditEvent"));
    textEditEvent->setMinimumWidth(762);
    textEditEvent->setFrameShape(QFrame::NoFrame);
    grid->addWidget(textEditEvent, 2, 1);

    QGroupBox *lengths = group("groupBox_5", 20, 310, 381, 113);
    auto *lengthRows = new QVBoxLayout(lengths);
    labelin_len = valueLabel("labelin_len");
    labelout_len = valueLabel("labelout_len");
    for (QLabel *value : {labelin_len, labelout_len}) {
        auto *row = new QHBoxLayout;
        row->addWidget(caption(100));
        row->addWidget(value, 1);
        lengthRows->addLayout(row);
    }
    // Children inherit the groups' 11 point bold font, so it is set back to 9 point normal here.
    // This has to run last, as widgets added later would be missed.
    for (QWidget *box : boxes)
        for (QWidget *child : box->findChildren<QWidget *>()) {
            QFont font = child->font();
            font.setPointSize(9);
            font.setBold(false);
            child->setFont(font);
        }
}

QMap<quint16, QString> IoLinkInfoFrame_Ctrl::eventTexts(int language)
{
    QMap<quint16, QString> texts;
    // Only the digits are upper-cased, since the prefix is added outside: 0x8c10 becomes 0x8C10,
    // followed by a space and the text. If a code stood in the table twice, the later row would
    // win.
    for (const EventText &entry : kEventTexts)
        texts.insert(entry.code, QStringLiteral("0x") + QStringLiteral("%1").arg(entry.code, 4, 16, QLatin1Char('0')).toUpper()
                                     + QLatin1Char(' ') + QString::fromUtf8(language == 0 ? entry.chinese : entry.english));
    return texts;
}

void IoLinkInfoFrame_Ctrl::retranslateFrame(int language)
{
    static const char *const groupTitles[] = {QT_TR_NOOP("标识数据"), QT_TR_NOOP("调试数据"),
                                              QT_TR_NOOP("IoLink过程数据")};
    static const char *const captionTexts[] = {
        QT_TR_NOOP("供应商ID(Hex):"), QT_TR_NOOP("设备ID(Hex):"), QT_TR_NOOP("厂商名称:"), QT_TR_NOOP("产品ID:"),
        QT_TR_NOOP("产品文本:"), QT_TR_NOOP("固件版本:"), QT_TR_NOOP("特定于应用程序的标记:"),
        QT_TR_NOOP("输入数据 (Hex):"), QT_TR_NOOP("输出数据 (Hex):"), QT_TR_NOOP("事件代码 (Hex):"), QT_TR_NOOP("输入长度:"),
        QT_TR_NOOP("输出长度:")};
    setWindowTitle(QStringLiteral("Frame"));
    // The cast holds because only group() fills boxes. Neither boxes nor captions may grow longer
    // than its text array, which is indexed without a check.
    for (int i = 0; i < boxes.size(); ++i)
        static_cast<QGroupBox *>(boxes.at(i))->setTitle(tr(groupTitles[i]));
    for (int i = 0; i < captions.size(); ++i)
        captions.at(i)->setText(tr(captionTexts[i]));
    btnCopyVendorid->setText(tr("复制"));
    btnCopyDeviceID->setText(tr("复制"));
    // The values are emptied along with the language change and come back with the next record.
    for (QLabel *value : {labelvendorid, labeldeviceid, labelVendor_Name, labelProduct_ID, labelProduct_Text,
                          labelFirmware_Revision, labelApplication_specific_tag, labelInput, labeloutput, labelin_len,
                          labelout_len})
        value->clear();
    textEditEvent->clear();
    ioLinkEventTexts = eventTexts(language);
}

void IoLinkInfoFrame_Ctrl::requestInfo()
{
    IoLink_Module::instance()->sendRequest(ReadPortInfo, QByteArray(1, char(port)));
}

bool IoLinkInfoFrame_Ctrl::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        // Asks at once instead of waiting 2 s for the first tick. This request neither checks nor
        // updates lastInfoRequestTime.
        requestInfo();
        // A second show without a hide in between would otherwise leave the old timer running with
        // its id lost.
        if (refreshTimer)
            killTimer(refreshTimer);
        refreshTimer = startTimer(kRefreshMs, Qt::CoarseTimer);
        break;
    case QEvent::Hide:
        if (refreshTimer)
            killTimer(refreshTimer);
        refreshTimer = 0;
        break;
    case QEvent::Timer:
        if (static_cast<QTimerEvent *>(event)->timerId() == refreshTimer) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // Ticks of all visible frames share one limit: after a request at 8000, a tick at 9500
            // sends nothing and one at 10000 sends the next.
            if (now - lastInfoRequestTime >= kRefreshMs) {
                requestInfo();
                lastInfoRequestTime = now;
            }
            // The tick ends here; timers with another id, as well as show and hide, go on to the
            // base class.
            return true;
        }
        break;
    default:
        break;
    }
    return Channel_Ctrl::event(event);
}

// Byte 0 is not read. The record must reach offset 368, and two bytes further for each listed
// event, up to 380 with six, since at() needs an offset inside the array; the text and data fields
// tolerate a short record.
void IoLinkInfoFrame_Ctrl::showPortInfo(const QByteArray &record)
{
    // Goes through quint8 first, as a char of 0x80 or more can be negative and would then fill the
    // upper bits of the combined value.
    const auto byte = [&record](int offset) { return quint32(quint8(record.at(offset))); };
    const quint32 vendor = byte(1) | (byte(2) << 8);
    // Least significant byte first: 56 34 12 00 gives 0x123456, shown padded as 00123456.
    const quint32 device = byte(3) | (byte(4) << 8) | (byte(5) << 16) | (byte(6) << 24);
    labelvendorid->setText(QStringLiteral("%1").arg(vendor, 4, 16, QLatin1Char('0')).toUpper());
    labeldeviceid->setText(QStringLiteral("%1").arg(device, 8, 16, QLatin1Char('0')).toUpper());
    labelVendor_Name->setText(fieldText(record, kVendorName, 65));
    labelProduct_ID->setText(fieldText(record, kProductId, 65));
    labelProduct_Text->setText(fieldText(record, kProductText, 65));
    labelFirmware_Revision->setText(fieldText(record, kFirmware, 65));
    labelApplication_specific_tag->setText(fieldText(record, kTag, 35));

    // A length byte above 32 is cut to 32, so the dump cannot run into the next field: 40 still
    // shows just the bytes at 303 to 334.
    const int inputs = qMin<int>(byte(kInputLength), kProcessDataMax);
    const int outputs = qMin<int>(byte(kOutputLength), kProcessDataMax);
    labelin_len->setText(QString::number(inputs));
    labelout_len->setText(QString::number(outputs));
    labelInput->setText(QString::fromLatin1(record.mid(kInputLength + 1, inputs).toHex(' ').toUpper()));
    labeloutput->setText(QString::fromLatin1(record.mid(kOutputLength + 1, outputs).toHex(' ').toUpper()));

    textEditEvent->clear();
    const int events = qMin<int>(byte(kEventCount), kEventsMax);
    for (int i = 0; i < events; ++i) {
        // Codes are two bytes, low byte first: for i = 1 the offsets are 371 and 372, and 10 77
        // there gives 0x7710.
        const quint16 code = quint16(byte(kEventCount + 1 + 2 * i) | (byte(kEventCount + 2 + 2 * i) << 8));
        const auto text = ioLinkEventTexts.constFind(code);
        // A code without an entry in the map is left out, so the list can be shorter than the
        // count.
        if (text == ioLinkEventTexts.constEnd())
            continue;
        textEditEvent->setTextColor(code == 0 ? Qt::red : Qt::black);
        textEditEvent->append(*text);
    }
}

void IoLinkInfoFrame_Ctrl::on_btnCopyVendorid_clicked()
{
    // Copies the digits as shown, without a 0x prefix, or an empty text if no record has arrived
    // since the last language change.
    QApplication::clipboard()->setText(labelvendorid->text(), QClipboard::Clipboard);
}

void IoLinkInfoFrame_Ctrl::on_btnCopyDeviceID_clicked()
{
    QApplication::clipboard()->setText(labeldeviceid->text(), QClipboard::Clipboard);
}
