/*
 * Polls the module for curve values and plots the answers. The combo boxes in the table choose the
 * curves: ModeChanged rebuilds the enabled list, requestFrame turns it into a request, and
 * processFrame checks answers against it. Monitoring opens a serial port or a UDP socket; both
 * feed receiveBytes, which cuts the bytes into frames. The sample timer sends the UDP requests and
 * also acts as timeout, as ticks raise silentTicks and arriving bytes reset it. stopMonitoring
 * releases the link, whether the button, the timeout or the destructor calls it.
 */
#include "TempCurveDialog.h"

#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/link/uartthread.h>
#include <dunmeretool/model/modulebase.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSerialPort>
#include <QTableWidget>
#include <QTimer>
#include <QUdpSocket>

namespace {

const char *const kHeaderStyle =
    "QHeaderView::section  {background-color: rgb(80, 80, 80);border-right: none;border-left: none;color: rgb(255, "
    "255, 255);}QTreeWidget::item{border-right: 1px solid black;border-bottom: 1px solid black;}QTreeWidget::item::"
    "select{color: black; border-right: 1px solid black;border-bottom: 1px solid black; }";
// The casts to char matter: QByteArray::at returns char, and where char is signed a plain 0xA5
// would never compare equal to it.
constexpr char kFrameStart = char(0xA5);
constexpr char kFrameEnd = char(0x5A);
// One answer entry is a curve index byte followed by a four-byte value. An answer for 16 curves
// thus has 2 + 16 * 5 = 82 bytes before the end marker.
constexpr int kEntryBytes = 5;
// Far more than a frame of every curve.
constexpr int kMaxPendingBytes = 4096;
constexpr int kWriteWaitMs = 10;

// Row numbers of the table; their order has to match rowNames in the constructor.
enum TableRow { ColourRow, ChannelRow, ModeRow };

// One colour per curve. The constructor indexes this list up to kCurves - 1, so it may not be
// shorter than kCurves.
QVector<QColor> curveColours()
{
    return {Qt::blue,           Qt::black,          Qt::gray,            Qt::yellow,          Qt::red,
            Qt::green,          QColor(255, 0, 255), QColor(153, 0, 211), QColor(139, 69, 19), QColor(32, 178, 170),
            QColor(0, 191, 255), QColor(112, 128, 144), QColor(255, 182, 192), QColor(204, 221, 255),
            QColor(255, 136, 0), QColor(102, 134, 192)};
}

} // namespace

TempCurveDialog::TempCurveDialog(modulebase *module, QWidget *parent)
    : QDialog(parent),
      tableWidget(new QTableWidget(this)),
      widget(new dunmere::MultiCurvesPlot(this)),
      widget_show(new CurveReadoutPanel(this)),
      groupBox(new CurveSettingsBox(this)),
      comboBox_sampletime(new QComboBox(groupBox)),
      lineEdit_YMIN(groupBox->lineEdit_YMIN),
      lineEdit_Y(groupBox->lineEdit_Y),
      checkBox(groupBox->checkBox),
      pushButton(new QPushButton(tr("开始监控"), groupBox)),
      targetModule(module),
      sampleTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("TempCurveDialog"));
    resize(953, 631);
    setWindowTitle(tr("温度曲线"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    widget->setObjectName(QStringLiteral("widget"));
    comboBox_sampletime->setObjectName(QStringLiteral("comboBox_sampletime"));
    // The item data is the period in milliseconds for the timer, while the item's index is what
    // switchTemperatureCurve receives. Reordering the list therefore changes the index sent for a
    // period.
    for (int seconds : {1, 2, 5, 10, 20, 30, 50})
        comboBox_sampletime->addItem(QStringLiteral("%1S").arg(seconds), seconds * 1000);
    for (QLineEdit *entry : {lineEdit_YMIN, lineEdit_Y})
        entry->setValidator(new QIntValidator(0, 500, entry));
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setCheckable(true);
    pushButton->setMinimumSize(75, 35);

    groupBox->row->insertWidget(0, new QLabel(tr("采集周期"), groupBox));
    groupBox->row->insertWidget(1, comboBox_sampletime);
    groupBox->row->addWidget(pushButton);

    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setMaximumHeight(117);
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableWidget->setStyleSheet(QLatin1String(kHeaderStyle));
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget->setRowCount(3);
    // Column 0 holds the row names, so curve n, counted from 0, lives in column n + 1.
    tableWidget->setColumnCount(kCurves + 1);
    QStringList headers{QStringLiteral(" ")};
    for (int column = 1; column <= kCurves; ++column)
        headers.append(tr("曲线") + QString::number(column));
    tableWidget->setHorizontalHeaderLabels(headers);
    tableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    tableWidget->setColumnWidth(0, 50);
    const QStringList rowNames{tr("颜色"), tr("通道"), tr("监控值")};
    const QVector<QColor> colours = curveColours();
    for (int row = 0; row < 3; ++row) {
        auto *name = new QTableWidgetItem(rowNames.at(row));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        name->setBackground(QColor(80, 80, 80));
        name->setForeground(Qt::white);
        tableWidget->setItem(row, 0, name);
    }
    for (int column = 1; column <= kCurves; ++column) {
        tableWidget->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
        auto *colour = new QTableWidgetItem;
        colour->setFlags(colour->flags() & ~Qt::ItemIsEditable);
        colour->setBackground(colours.at(column - 1));
        tableWidget->setItem(ColourRow, column, colour);
        tableWidget->setCellWidget(ChannelRow, column, new QComboBox);
        auto *mode = new QComboBox;
        // The index of the entry is what requestFrame sends as mode, and index 0 means that the
        // curve is off, so the order is fixed.
        mode->addItems({tr("不使能"), tr("PV值"), tr("SV值"), tr("输出值")});
        tableWidget->setCellWidget(ModeRow, column, mode);
        // Connected only after addItems, because filling an empty combo box already changes its
        // index. ModeChanged reads the boxes of every column, and the later ones do not exist yet.
        connect(mode, qOverload<int>(&QComboBox::currentIndexChanged), this, &TempCurveDialog::ModeChanged);
    }

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_3"));
    grid->addWidget(tableWidget, 0, 0, 1, 2);
    grid->addWidget(widget, 1, 0);
    grid->addWidget(widget_show, 1, 1);
    grid->addWidget(groupBox, 2, 0, 1, 2);

    widget->setColors(colours);
    widget->yAxis->setRange(0, 1000);
    connect(widget, &dunmere::MultiCurvesPlot::sendTracer_Data, this, &TempCurveDialog::getTracer_Data);
    connect(checkBox, &QCheckBox::stateChanged, this, &TempCurveDialog::showdiffvaule);
    connect(sampleTimer, &QTimer::timeout, this, &TempCurveDialog::udpsend_data);
    QMetaObject::connectSlotsByName(this);
    // Comes last because it ends in ModeChanged, which needs the complete table and both display
    // widgets.
    fillChannelLists();
}

TempCurveDialog::~TempCurveDialog()
{
    // A window destroyed while monitoring still has to release its link. Over UDP the stop command
    // takes the address from targetModule, so the module must still exist at this point.
    stopMonitoring();
}

QComboBox *TempCurveDialog::channelCombo(int curve) const
{
    return qobject_cast<QComboBox *>(tableWidget->cellWidget(ChannelRow, curve + 1));
}

QComboBox *TempCurveDialog::modeCombo(int curve) const
{
    return qobject_cast<QComboBox *>(tableWidget->cellWidget(ModeRow, curve + 1));
}

void TempCurveDialog::fillChannelLists()
{
    QStringList names;
    for (int channel = 1; channel <= 9; ++channel)
        names.append(QStringLiteral("CH%1").arg(channel));
    for (int curve = 0; curve < kCurves; ++curve) {
        QComboBox *channel = channelCombo(curve);
        channel->addItems(names);
        // Curves start in pairs on a channel: 0 and 1 on CH1, 2 and 3 on CH2, up to 14 and 15 on
        // CH8.
        channel->setCurrentIndex(curve / 2);
        // Connecting after the index is set avoids a rebuild per curve; the single call below
        // covers them together.
        connect(channel, qOverload<int>(&QComboBox::currentIndexChanged), this, &TempCurveDialog::ModeChanged);
    }
    ModeChanged(0);
}

void TempCurveDialog::ModeChanged(int)
{
    // Rebuilt from scratch in ascending curve order, whichever box changed. That order is used in
    // the request and expected in the answer.
    enabled.clear();
    for (int curve = 0; curve < kCurves; ++curve) {
        if (modeCombo(curve)->currentIndex() == 0)
            continue;
        enabled.append(uint16_t(curve));
        // The legend name joins channel and mode, for example CH3_PV值.
        widget->setCurveName(curve, channelCombo(curve)->currentText() + QLatin1Char('_') + modeCombo(curve)->currentText());
    }
    widget->showCurves(enabled);
    widget_show->setCurves(enabled, *widget);
}

// With only curve 2 enabled on CH2 in mode 1, the frame is A5 02 01 01 00 5A: the channel goes out
// as its index, so CH2 is 01. With no curve enabled just the two markers remain.
QByteArray TempCurveDialog::requestFrame() const
{
    QByteArray frame(1, kFrameStart);
    for (uint16_t curve : enabled)
        frame.append(char(curve)).append(char(channelCombo(curve)->currentIndex()))
            .append(char(modeCombo(curve)->currentIndex())).append('\0');
    return frame.append(kFrameEnd);
}

QString TempCurveDialog::moduleAddress() const
{
    // Colons become dots because QHostAddress does not parse a colon-separated IPv4 address. The
    // replacement works on a copy, so the module's own text stays unchanged.
    return targetModule ? QString(targetModule->connAddr).replace(QLatin1Char(':'), QLatin1Char('.')) : QString();
}

void TempCurveDialog::on_pushButton_clicked(bool checked)
{
    if (!checked) {
        stopMonitoring();
        return;
    }
    if (!targetModule)
        return;
    if (targetModule->connesttype == modulebase::CONNEST_UART) {
        // The serial stream is listened to as it comes; the port is opened for it.
        serial = new uartthread(targetModule->uartcom);
        serial->serialPort->open(QIODevice::ReadWrite);
        connect(serial->serialPort, &QSerialPort::readyRead, this, &TempCurveDialog::com_messageReceive);
    } else {
        socket = new QUdpSocket(this);
        if (!socket->bind(QHostAddress::AnyIPv4, moduleLinkPorts().temperatureCurveLocal)) {
            delete socket;
            socket = nullptr;
            return;
        }
        connect(socket, &QUdpSocket::readyRead, this, &TempCurveDialog::eth_messageReceive);
        // The module is switched on only after the socket is bound and connected, so its first
        // frames already find a receiver.
        TCPThread().switchTemperatureCurve(moduleAddress(), comboBox_sampletime->currentIndex(), 1);
    }
    comboBox_sampletime->setEditable(false);
    running = true;
    silentTicks = 0;
    // Drops the unfinished tail of an earlier run, which would otherwise be glued to the first new
    // frame.
    received.clear();
    // The first request goes out after one full period, not at once.
    sampleTimer->start(comboBox_sampletime->currentData().toInt());
    pushButton->setText(tr("停止"));
}

void TempCurveDialog::stopMonitoring()
{
    // Makes repeated calls harmless: the destructor calls this even when the button or the timeout
    // has already stopped the run.
    if (!running)
        return;
    sampleTimer->stop();
    running = false;
    if (serial) {
        serial->closePort();
        disconnect(serial->serialPort, nullptr, this, nullptr);
        delete serial;
        serial = nullptr;
    }
    if (socket) {
        // The stop command is sent while the socket pointer is still set, since that pointer tells
        // a network run from a serial one.
        TCPThread().switchTemperatureCurve(moduleAddress(), comboBox_sampletime->currentIndex(), 0);
        socket->close();
        delete socket;
        socket = nullptr;
    }
    pushButton->setText(tr("打开"));
}

void TempCurveDialog::udpsend_data()
{
    // Only a network run sends requests; on a serial run the tick serves the timeout alone.
    if (socket) {
        socket->writeDatagram(requestFrame(), QHostAddress(moduleAddress()), moduleLinkPorts().temperatureCurveModule);
        socket->waitForBytesWritten(kWriteWaitMs);
    }
    // With a 2S period and no bytes at all, the ticks at 2, 4 and 6 seconds count to 3 and the
    // last one stops the run.
    if (++silentTicks >= kSilentTickLimit)
        stopMonitoring();
}

// Only the module's own curve port is listened to: any other sender is dropped.
void TempCurveDialog::eth_messageReceive()
{
    const QHostAddress module(moduleAddress());
    // One readyRead can stand for several datagrams, so the queue is drained here.
    while (socket && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (datagram.data().isEmpty())
            break;
        if (!isFromModule(datagram, module, moduleLinkPorts().temperatureCurveModule))
            continue;
        receiveBytes(datagram.data());
    }
}

void TempCurveDialog::com_messageReceive()
{
    if (!serial)
        return;
    const QByteArray bytes = serial->serialPort->readAll();
    if (!bytes.isEmpty())
        receiveBytes(bytes);
}

void TempCurveDialog::receiveBytes(const QByteArray &bytes)
{
    // A chunk may end in the middle of a frame. The piece after the last end marker stays in
    // received until more bytes come; if the chunk ends exactly on a marker, that piece is empty.
    received += bytes;
    QList<QByteArray> frames = received.split(kFrameEnd);
    received = frames.takeLast();
    // Bytes past the cap without an end are older than any frame that can still end.
    if (received.size() > kMaxPendingBytes) {
        // Keeps the tail from the first start marker within the last 4096 bytes, or nothing if
        // there is none. With 5000 bytes pending, the search begins at offset 904.
        const int start = received.indexOf(kFrameStart, received.size() - kMaxPendingBytes);
        received.remove(0, start < 0 ? received.size() : start);
    }
    for (const QByteArray &frame : qAsConst(frames))
        processFrame(frame);
    // Bytes of any content count as a sign of life, even if processFrame discards them.
    silentTicks = 0;
}

// Expects a frame without its end marker, which the split removed: start marker, count, then the
// entries.
void TempCurveDialog::processFrame(const QByteArray &frame)
{
    if (frame.size() < 2 || frame.at(0) != kFrameStart)
        return;
    const int count = qint8(frame.at(1));
    // An answer to an earlier selection usually differs in count and is dropped whole. For two
    // curves at least 2 + 10 = 12 bytes are needed, which keeps the reads below inside the frame.
    if (count != enabled.size() || frame.size() - 2 < kEntryBytes * count)
        return;
    // The values of a frame share one time key, the arrival time on this computer in seconds.
    const double key = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    for (int k = 0; k < count; ++k) {
        const int at = 2 + kEntryBytes * k;
        const int curve = qint8(frame.at(at));
        // Entries must come in the order of the enabled list; one that names another curve is
        // skipped and the rest are still plotted.
        if (curve != enabled.at(k))
            continue;
        qint32 tenths = 0;
        // The value is a signed number of tenths, lowest byte first, so it is assembled from the
        // highest byte down. D2 00 00 00 gives 210 and plots as 21.0; F6 FF FF FF gives -10 and
        // plots as -1.0. The unsigned casts prevent sign extension of single bytes.
        for (int i = 3; i >= 0; --i)
            tenths = qint32(quint32(tenths) << 8 | quint8(frame.at(at + 1 + i)));
        widget->addData(curve, key, tenths / 10.0);
    }
    // A queued replot lets QCustomPlot merge several frames handled in one pass into one redraw.
    widget->replot(QCustomPlot::rpQueuedRefresh);
}

void TempCurveDialog::showdiffvaule(int check)
{
    widget->setCursorVisible(check != 0);
    widget_show->setEnabled(check != 0);
}

void TempCurveDialog::getTracer_Data(dunmere::Tracer_Data data)
{
    widget_show->showTracer(data);
}

void TempCurveDialog::on_lineEdit_Y_textChanged(const QString &text)
{
    CurveAxisEntries::applyRange(widget, lineEdit_Y, text);
}

void TempCurveDialog::on_lineEdit_YMIN_textChanged(const QString &text)
{
    CurveAxisEntries::applyMinimum(widget, text);
}

void TempCurveDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Tells the page to drop its pointer and enable its button again. Merely hiding the window
    // does not come through here, so monitoring goes on.
    emit closeDialog();
}
