#include "ModbusMonitor.h"

#include <foundation/widgets/NumberEntryRule.h>

#include <dunmeretool/link/ModuleLink.h>
#include <dunmeretool/link/uartthread.h>
#include <dunmeretool/model/modulebase.h>
#include <dunmeretool/shell/ExportFile.h>

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

namespace {

const char kKeepAliveText[] = "IAMOK";
const char kEndOfMessage = '#';

QPushButton *sideButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(40);
    button->setMaximumWidth(100);
    button->setAutoDefault(false);
    button->setFlat(false);
    return button;
}

// The slot a filter entry or a message names: text that is no number is 0.
uint slotNumber(const QString &text)
{
    return text.toUInt();
}

} // namespace

ModbusMonitor::ModbusMonitor(QWidget *parent)
    : menubase(parent),
      textEdit(new QTextEdit),
      open_pushButton(sideButton("open_pushButton", this)),
      clean_pushButton(sideButton("clean_pushButton", this)),
      slave_pushButton(sideButton("slave_pushButton", this)),
      label_2(new QLabel(this)),
      lineEdit_fiter(new QLineEdit(this)),
      keepAlive(new QTimer(this))
{
    setObjectName(QStringLiteral("ModbusMonitor"));
    resize(700, 680);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setReadOnly(true);
    textEdit->setUndoRedoEnabled(false);
    textEdit->setPlaceholderText(QString());
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(textEdit);
    open_pushButton->setCheckable(true);
    label_2->setObjectName(QStringLiteral("label_2"));
    lineEdit_fiter->setObjectName(QStringLiteral("lineEdit_fiter"));
    lineEdit_fiter->setValidator(NumberEntryRule::patternValidator(
        QStringLiteral("\\d{1,3}(,\\d{1,3})*"), tr("以逗号分开的站号，如 1,2,3"), lineEdit_fiter));

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(open_pushButton);
    buttons->addWidget(clean_pushButton);
    buttons->addWidget(slave_pushButton);
    buttons->addStretch();
    auto *filter = new QHBoxLayout;
    filter->addWidget(label_2);
    filter->addWidget(lineEdit_fiter);
    auto *grid = new QGridLayout(this);
    grid->addWidget(scroll, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addLayout(filter, 1, 0);

    keepAlive->setInterval(kKeepAliveMs);
    connect(keepAlive, &QTimer::timeout, this, &ModbusMonitor::Sendmonitorudpwdt);
    retranslatePage(0);
    QMetaObject::connectSlotsByName(this);
}

ModbusMonitor::~ModbusMonitor()
{
    stop();
}

void ModbusMonitor::retranslatePage(int)
{
    title = tr("通讯监控");
    open_pushButton->setText(tr("打开"));
    clean_pushButton->setText(tr("清空数据"));
    slave_pushButton->setText(tr("保存数据"));
    label_2->setText(tr("过滤设置(不显示slot=):"));
}

void ModbusMonitor::hideEvent(QHideEvent *event)
{
    menubase::hideEvent(event);
    deactivatePage();
}

void ModbusMonitor::deactivatePage()
{
    if (!monitoring)
        return;
    on_open_pushButton_clicked(false);
    open_pushButton->setChecked(false);
}

void ModbusMonitor::on_open_pushButton_clicked(bool checked)
{
    if (checked) {
        start();
        open_pushButton->setText(tr("关闭"));
    } else {
        stop();
        open_pushButton->setText(tr("打开"));
    }
    slave_pushButton->setEnabled(!checked);
    monitoring = checked;
}

bool ModbusMonitor::overSerial() const
{
    return attachedModule && attachedModule->connesttype == modulebase::CONNEST_UART;
}

QString ModbusMonitor::moduleAddress() const
{
    return attachedModule ? QString(attachedModule->connAddr).replace(QLatin1Char(':'), QLatin1Char('.')) : QString();
}

void ModbusMonitor::start()
{
    if (overSerial()) {
        serial = new uartthread(attachedModule->uartcom);
        serial->sendMonitorRequest();
        connect(serial->serialPort, &QSerialPort::readyRead, this, &ModbusMonitor::com_messageReceive);
        serialBuffer.clear();
        droppingMessage = false;
    } else if (attachedModule) {
        socket = new QUdpSocket(this);
        if (socket->bind(QHostAddress::AnyIPv4, moduleLinkPorts().modbusMonitorLocal))
            connect(socket, &QUdpSocket::readyRead, this, &ModbusMonitor::messageReceive);
        Sendmonitorudpwdt();
    }
    keepAlive->start();
}

void ModbusMonitor::stop()
{
    keepAlive->stop();
    if (serial) {
        serial->stopMonitor();
        disconnect(serial->serialPort, nullptr, this, nullptr);
        delete serial;
        serial = nullptr;
    }
    if (socket) {
        socket->close();
        disconnect(socket, nullptr, this, nullptr);
        delete socket;
        socket = nullptr;
    }
}

void ModbusMonitor::Sendmonitorudpwdt()
{
    if (serial) {
        serial->sendMonitorRequest();
        return;
    }
    const QHostAddress module(moduleAddress());
    if (socket && !module.isNull())
        socket->writeDatagram(kKeepAliveText, sizeof kKeepAliveText - 1, module, moduleLinkPorts().modbusMonitorModule);
}

// Only the module's own log port is listened to: any other sender is dropped.
void ModbusMonitor::messageReceive()
{
    const QHostAddress module(moduleAddress());
    while (socket && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!isFromModule(datagram, module, moduleLinkPorts().modbusMonitorModule))
            continue;
        showMessage(datagram.data());
    }
}

void ModbusMonitor::com_messageReceive()
{
    if (!serial)
        return;
    const QByteArray bytes = serial->serialPort->readAll();
    if (bytes.isEmpty())
        return;
    serialBuffer += bytes;
    QList<QByteArray> pieces = serialBuffer.split(kEndOfMessage);
    serialBuffer = pieces.takeLast();
    // The rest of a message that outgrew the buffer is dropped with it.
    if (droppingMessage && !pieces.isEmpty()) {
        pieces.removeFirst();
        droppingMessage = false;
    }
    if (droppingMessage || serialBuffer.size() > kMaxMessageBytes) {
        serialBuffer.clear();
        droppingMessage = true;
    }
    for (const QByteArray &piece : qAsConst(pieces))
        showMessage(piece);
}

bool ModbusMonitor::filteredOut(const QString &filter, const QByteArray &message)
{
    if (filter.isEmpty())
        return false;
    static const QRegularExpression slotMark(QStringLiteral("=[0-9]{1,3}"));
    const QString text = QString::fromUtf8(message);
    const QRegularExpressionMatch match = slotMark.match(text);
    if (!match.hasMatch())
        return false;
    static const QRegularExpression slotEnd(QStringLiteral("[,=]"));
    const int from = match.capturedStart() + 1;
    const int end = text.indexOf(slotEnd, from);
    const uint slot = slotNumber(text.mid(from, end < 0 ? -1 : end - from));
    for (const QString &entry : filter.split(QLatin1Char(',')))
        if (slotNumber(entry) == slot)
            return true;
    return false;
}

QColor ModbusMonitor::colourOf(const QByteArray &message)
{
    if (message.contains("Rx"))
        return QColor(60, 179, 113);
    if (message.contains("Tx"))
        return QColor(0, 128, 128);
    if (message.contains("Err"))
        return Qt::red;
    if (message.contains("Disable"))
        return Qt::gray;
    return Qt::black;
}

// Messages wait for the end of the event loop's turn and go in together, one
// layout pass for a burst; of a burst only the newest 200 can be seen, so only
// they are kept. Each message is one plain paragraph: markup in it is shown, not applied.
void ModbusMonitor::showMessage(const QByteArray &message)
{
    if (message.isEmpty() || filteredOut(lineEdit_fiter->text(), message))
        return;
    if (pendingLines.size() == kMaxLines)
        pendingLines.removeFirst();
    pendingLines.append({QString::fromUtf8(message), colourOf(message)});
    if (pendingLines.size() == 1)
        QTimer::singleShot(0, this, &ModbusMonitor::appendPendingLines);
}

void ModbusMonitor::appendPendingLines()
{
    if (pendingLines.isEmpty())
        return;
    QTextDocument *document = textEdit->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (const PendingLine &line : qAsConst(pendingLines)) {
        if (!document->isEmpty())
            cursor.insertBlock();
        QTextCharFormat format;
        format.setForeground(line.colour);
        cursor.insertText(line.text, format);
    }
    const int surplus = document->blockCount() - kMaxLines;
    if (surplus > 0) {
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, surplus);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    if (pendingLines.last().colour == QColor(Qt::black))
        textEdit->setTextColor(Qt::black);
    pendingLines.clear();
    textEdit->moveCursor(QTextCursor::End);
    textEdit->ensureCursorVisible();
}

void ModbusMonitor::on_clean_pushButton_clicked()
{
    pendingLines.clear();
    textEdit->clear();
}

void ModbusMonitor::on_slave_pushButton_clicked()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save File"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/ktw738x.txt",
        tr("Text Files (*.txt)"));
    if (path.isEmpty())
        return;
    saveExportFile(this, path, textEdit->toPlainText().toUtf8());
}
