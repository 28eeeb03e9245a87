/*
 * Finds controllers by a UDP broadcast and lists them in a table, from which their IP settings can
 * be changed or the PLC started, stopped or factory reset. There is one socket per bound endpoint,
 * and m_pendingKind, set with each send, decides which replies messageReceive accepts and which
 * handler gets them. A command takes its target from the current row; when the reply carries code
 * 10, the user is asked for a password and the command is sent again with its digest. Reply
 * handlers open their dialogs through zero-delay timers, so none runs inside the receive loop.
 */
#include "ScanDeviceDlg.h"

#include <foundation/widgets/NumberEntryRule.h>

#include "DeviceScan.h"
#include "ScanDeviceWidgets.h"

#include <app/DigestHelpers.h>
#include <app/WidgetHelpers.h>
#include <foundation/widgets/CustomHeaderView.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <online/link/PLCConnect.h>
#include <project/PasswordDialogs.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QUdpSocket>
#include <QtDebug>

namespace {

// These limits feed both the validator of the input field and the check in on_pushButton_clicked.
constexpr int kMinScanSeconds = 1;
constexpr int kMaxScanSeconds = 60;

// Four numbers from 0 to 255; leading zeros up to three digits pass, so 010 is accepted.
const char kIpPattern[] =
    "^((25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)$";
const char kMaskPattern[] =
    "^(254|252|248|240|224|192|128|0)\\.0\\.0\\.0$|^(255\\.(254|252|248|240|224|192|128|0))\\.0\\.0$|"
    "^(255\\.255\\.(254|252|248|240|224|192|128|0))\\.0$|^(255\\.255\\.255\\.(255|254|252|248|240|224|192|128|0))$";

QList<ScanDeviceDlg::Endpoint> interfaceEndpoints()
{
    QList<ScanDeviceDlg::Endpoint> endpoints;
    for (const QNetworkAddressEntry &entry : DeviceScan::localBroadcastEntries())
        endpoints.append({entry.ip(), QHostAddress(QHostAddress::Broadcast)});
    return endpoints;
}

// Reads four bytes with the highest first: 00 00 01 02 gives 258. The caller must make sure that
// offset + 4 lies within the array, since at() does not check it in release builds.
quint32 be32(const QByteArray &bytes, int offset)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | quint8(bytes.at(offset + i));
    return value;
}

} // namespace

ScanDeviceDlg::ScanDeviceDlg(QWidget *parent)
    : ScanDeviceDlg(parent, interfaceEndpoints(), DeviceScan::kLocalPort, DeviceScan::kDevicePort)
{
}

ScanDeviceDlg::ScanDeviceDlg(QWidget *parent, const QList<Endpoint> &endpoints, quint16 localPort, quint16 devicePort)
    : QDialog(parent), m_localPort(localPort), m_devicePort(devicePort)
{
    buildForm();
    // Created without a parent, so the destructor deletes it.
    m_timer = new QTimer;
    connect(m_timer, &QTimer::timeout, this, &ScanDeviceDlg::timerout);
    m_scanButton->setEnabled(true);
    // Needs the ports from the initialiser list. An endpoint that cannot be bound is left out, and
    // the dialog opens even with no socket at all.
    bindSockets(endpoints);
    QMetaObject::connectSlotsByName(this);
}

// The sockets and the timer have no parent and belong to the dialog through these members alone,
// so they are released by hand.
ScanDeviceDlg::~ScanDeviceDlg()
{
    for (QUdpSocket *socket : qAsConst(m_sockets)) {
        socket->close();
        delete socket;
    }
    m_timer->stop();
    delete m_timer;
}

void ScanDeviceDlg::buildForm()
{
    ensureAppResources();
    setWindowTitle(tr("Scan deivce"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(1291, 487);
    auto *grid = new QGridLayout(this);

    m_table = new QTableWidget(0, 8, this);
    m_table->setObjectName(QStringLiteral("tablewidget"));
    auto *header = new CustomHeaderView(m_table);
    header->setStyleSheet(QStringLiteral("QHeaderView::section {background-color: rgb(80, 80, 80);border-right: "
                                         "none;border-left: none;color: rgb(255, 255, 255);}"));
    m_table->setHorizontalHeader(header);
    m_table->setHorizontalHeaderLabels({tr("Module type"), tr("Module name"), tr("MAC"), tr("DHCP"), tr("IP address"),
                                        tr("Subnet mask"), tr("Gateway address"), QString()});
    m_table->verticalHeader()->hide();
    // Several rows can be selected, yet commands work on the current row, which
    // on_actionButton_clicked sets.
    m_table->setSelectionMode(QAbstractItemView::MultiSelection);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setStyleSheet(QStringLiteral("QTableWidget{background-color: rgb(204, 204, 204);}QTableWidget::item{height: 24px;}"
                                          "QTableView::item:selected{background-color: #E0E0E0;color: black;}"));
    // All columns share the width except DHCP, which keeps the fixed 100 pixels set below the
    // loop.
    for (int column = 0; column < 8; ++column)
        header->setSectionResizeMode(column, column == DhcpColumn ? QHeaderView::Fixed : QHeaderView::Stretch);
    header->resizeSection(DhcpColumn, 100);
    connect(header, &QHeaderView::sectionClicked, this, &ScanDeviceDlg::on_tablewidget_sectionClicked);
    grid->addWidget(m_table, 0, 0);

    auto *scanRow = new QHBoxLayout;
    scanRow->addWidget(new QLabel(tr("Scan time"), this));
    m_scanTime = new QLineEdit(QStringLiteral("5"), this);
    m_scanTime->setObjectName(QStringLiteral("lineEditScanTime"));
    m_scanTime->setMinimumWidth(30);
    m_scanTime->setMaximumWidth(50);
    m_scanTime->setAlignment(Qt::AlignRight);
    // A validator still lets unfinished input such as an empty field or 0 stand while typing,
    // which is why the scan slot checks the range again.
    m_scanTime->setValidator(new QIntValidator(kMinScanSeconds, kMaxScanSeconds, m_scanTime));
    scanRow->addWidget(m_scanTime);
    scanRow->addWidget(new QLabel(tr(":S"), this));
    scanRow->addStretch();
    m_scanButton = new QPushButton(tr("Global Scan"), this);
    m_scanButton->setObjectName(QStringLiteral("pushButton"));
    scanRow->addWidget(m_scanButton);
    grid->addLayout(scanRow, 1, 0);

    m_status = new QLabel(tr("Scanning:"), this);
    m_status->setObjectName(QStringLiteral("labelStatus"));
    grid->addWidget(m_status, 2, 0);
    m_progress = new QProgressBar(this);
    m_progress->setValue(0);
    grid->addWidget(m_progress, 3, 0);
    // The commands carry the password digest in the clear on the wire.
    auto *notice = new QLabel(tr("Device passwords protect these commands only on a trusted network."), this);
    notice->setObjectName(QStringLiteral("labelTrustedNetwork"));
    grid->addWidget(notice, 4, 0);
}

// m_sockets and m_broadcasts are filled together, so the same index means the same interface in
// both; broadcast() relies on that. Append to both or to neither.
void ScanDeviceDlg::bindSockets(const QList<Endpoint> &endpoints)
{
    for (const Endpoint &endpoint : endpoints) {
        auto *socket = new QUdpSocket;
        // The sockets ask for shared use of the port, since each endpoint binds the same local
        // port and another program may hold it too.
        if (!socket->bind(endpoint.local, m_localPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            delete socket;
            continue;
        }
        connect(socket, &QUdpSocket::readyRead, this, &ScanDeviceDlg::messageReceive);
        m_sockets.append(socket);
        m_broadcasts.append(endpoint.broadcast);
    }
}

// Starts a new scan: the old rows go at once, even when the scan time then turns out to be
// invalid, and the table stays disabled until timerout has counted the scan time down.
void ScanDeviceDlg::on_pushButton_clicked()
{
    m_table->setRowCount(0);
    m_table->setEnabled(false);
    m_progress->setValue(0);
    m_status->setText(tr("Scanning:"));
    bool ok = false;
    const int seconds = m_scanTime->text().toInt(&ok, 10);
    if (!ok || seconds < kMinScanSeconds || seconds > kMaxScanSeconds) {
        m_status->setText(tr("Scan time must be %1 to %2 seconds.").arg(kMinScanSeconds).arg(kMaxScanSeconds));
        m_table->setEnabled(true);
        return;
    }
    m_scanSeconds = seconds;
    // One step is one timer tick of 100 ms, so 5 seconds make a range of 50.
    m_progress->setRange(0, seconds * 10);
    m_progress->setValue(0);
    m_lastFrame = DeviceScan::buildFrame(DeviceScan::Scan, QByteArray(), QByteArray());
    broadcast(m_lastFrame);
    // Setting this after the send loses no reply, because datagrams are read only once control is
    // back in the event loop.
    m_pendingKind = DeviceScan::Scan;
    m_timer->start(100);
}

// The progress bar itself is the tick counter. Its end enables the table again but leaves
// m_pendingKind alone, so a late scan reply still adds a row.
void ScanDeviceDlg::timerout()
{
    m_progress->setValue(m_progress->value() + 1);
    if (m_progress->value() >= m_scanSeconds * 10) {
        m_timer->stop();
        m_scanButton->setEnabled(true);
        m_table->setEnabled(true);
    }
}

void ScanDeviceDlg::broadcast(const QByteArray &frame)
{
    for (int i = 0; i < m_sockets.size(); ++i) {
        m_sockets[i]->writeDatagram(frame, m_broadcasts.at(i), m_devicePort);
        m_sockets[i]->flush();
    }
}

void ScanDeviceDlg::sendToController(const QByteArray &frame)
{
    // A command for a known controller goes to the address it reported, so
    // its digest does not reach every host on the segment.
    if (m_targetAddress.isNull() || m_targetSocket < 0 || m_targetSocket >= m_sockets.size()) {
        // Taken when the reported address did not parse or the stored index fits no socket; every
        // controller then sees the frame, and the MAC in the payload names the one that is meant.
        broadcast(frame);
        return;
    }
    QUdpSocket *socket = m_sockets.at(m_targetSocket);
    socket->writeDatagram(frame, m_targetAddress, m_devicePort);
    socket->flush();
}

void ScanDeviceDlg::messageReceive()
{
    // Goes through all the sockets whichever one signalled, and empties each one: readyRead is not
    // emitted again for a socket while a datagram is left unread.
    for (int index = 0; index < m_sockets.size(); ++index) {
        QUdpSocket *socket = m_sockets.at(index);
        while (socket->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket->receiveDatagram();
            const QByteArray data = datagram.data();
            // Anything that does not answer the latest kind of request is dropped, so sending a
            // new command gives up on late replies to the one before.
            if (!DeviceScan::isReplyTo(data, quint16(m_pendingKind)))
                continue;
            switch (m_pendingKind) {
            case DeviceScan::Scan:
                handleScanReply(data, index);
                break;
            case DeviceScan::ModifyIp:
                handleModifyIpReply(data);
                break;
            case DeviceScan::StartPlc:
            case DeviceScan::StopPlc:
            case DeviceScan::FactoryReset:
                handleResultReply(data, datagram.senderAddress(), quint16(datagram.senderPort()));
                break;
            default:
                break;
            }
        }
    }
}

// Adds one row for a controller. The MAC cell also stores where to send commands, and the other
// cells hold the widgets that modifyIp later reads back.
void ScanDeviceDlg::handleScanReply(const QByteArray &datagram, int socketIndex)
{
    const QStringList keys{QStringLiteral("ID:"), QStringLiteral("plcname:"), QStringLiteral("MAC:"),
                           QStringLiteral("IP:"),  QStringLiteral("MK:"),       QStringLiteral("GW:"),
                           QStringLiteral("SW:"),  QStringLiteral("HW:"),       QStringLiteral("dhcp:")};
    const QMap<QString, QString> fields = DeviceScan::replyFields(DeviceScan::replyText(datagram), keys);
    // A reply lacking any of the nine fields is ignored, so the code below can take each value
    // without testing for its presence.
    if (fields.size() != keys.size())
        return;
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    auto readOnly = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setTextAlignment(Qt::AlignCenter);
        return item;
    };
    QTableWidgetItem *macItem = readOnly(fields.value(QStringLiteral("MAC:")));
    // Where the controller answered: its commands go back there.
    macItem->setData(Qt::UserRole, fields.value(QStringLiteral("IP:")));
    // An index into m_sockets, so that commands leave by the interface the reply came in on.
    // takeTarget reads both roles back; typing another address into the row does not change them.
    macItem->setData(Qt::UserRole + 1, socketIndex);
    m_table->setItem(row, MacColumn, macItem);
    auto *dhcp = new DHCPCombox;
    connect(dhcp, &DHCPCombox::DHCPChanged, this, &ScanDeviceDlg::dhcpIndexChanged);
    // Must be settled before the editors are made, because their enabled state is taken from the
    // text shown here.
    if (fields.value(QStringLiteral("dhcp:")).startsWith(QLatin1String("Disable")))
        dhcp->setConfirmedText(QStringLiteral("Disable"));
    m_table->setCellWidget(row, DhcpColumn, dhcp);
    m_table->setItem(row, NameColumn, readOnly(fields.value(QStringLiteral("plcname:"))));
    const QString address = tr("an IPv4 address of four numbers from 0 to 255, such as 192.168.0.10");
    // Binds each address column to its reply key, its pattern and the wording that describes
    // accepted input, so the three editors are set up in one loop.
    const struct {
        int column;
        const char *key;
        const char *pattern;
        QString accepted;
    } editors[] = {{IpColumn, "IP:", kIpPattern, address},
                   {MaskColumn, "MK:", kMaskPattern, tr("a network mask, such as 255.255.255.0")},
                   {GatewayColumn, "GW:", kIpPattern, address}};
    for (const auto &e : editors) {
        auto *edit = new IPLineEdit;
        edit->setAddressValidator(NumberEntryRule::patternValidator(QLatin1String(e.pattern), e.accepted, edit),
                                  e.accepted);
        edit->setConfirmedText(fields.value(QLatin1String(e.key)));
        // With DHCP enabled the addresses are not the user's to set, so the fields are locked.
        edit->setEnabled(dhcp->currentText() != QLatin1String("Enable"));
        m_table->setCellWidget(row, e.column, edit);
    }
    auto *actions = new ActionSelectWidget;
    // The action ids are the DeviceScan command codes themselves, so on_actionButton_clicked can
    // hand the selected id straight to sendCommand.
    actions->addAction(tr("Modify IP"), QIcon(QStringLiteral(":/ambrel/images/net.png")), DeviceScan::ModifyIp);
    actions->addAction(tr("Factory Reset"), QIcon(QStringLiteral(":/ambrel/images/factoryReset.png")),
                       DeviceScan::FactoryReset);
    actions->addAction(tr("Start PLC"), QIcon(QStringLiteral(":/ambrel/images/run.png")), DeviceScan::StartPlc);
    actions->addAction(tr("Stop PLC"), QIcon(QStringLiteral(":/ambrel/images/stop.png")), DeviceScan::StopPlc);
    connect(actions->actionButton(), &QPushButton::clicked, this, &ScanDeviceDlg::on_actionButton_clicked);
    m_table->setCellWidget(row, ActionColumn, actions);
}

// Locks or frees the address fields of the current row. The action widget is the last one put into
// a row, so its absence marks a row still being built, which is left alone.
void ScanDeviceDlg::dhcpIndexChanged(const QString &text)
{
    const int row = m_table->currentRow();
    if (row < 0 || !qobject_cast<ActionSelectWidget *>(m_table->cellWidget(row, ActionColumn)))
        return;
    // The editors are collected first, so either all three change or, if one is missing, none
    // does.
    QList<IPLineEdit *> editors;
    for (int column : {IpColumn, MaskColumn, GatewayColumn}) {
        auto *edit = qobject_cast<IPLineEdit *>(m_table->cellWidget(row, column));
        if (!edit)
            return;
        editors.append(edit);
    }
    for (IPLineEdit *edit : editors)
        edit->setEnabled(!text.startsWith(QLatin1String("Enable")));
}

// Works back from the clicked button to its cell widget and from there to the row, comparing
// pointers because the widget does not carry a row number.
void ScanDeviceDlg::on_actionButton_clicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    auto *widget = button ? qobject_cast<ActionSelectWidget *>(button->parentWidget()) : nullptr;
    if (!widget)
        return;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (m_table->cellWidget(row, ActionColumn) == widget) {
            // sendCommand and modifyIp both read the current row, so it has to be moved to the
            // clicked one before either runs.
            m_table->setCurrentCell(row, ActionColumn);
            break;
        }
    }
    const QString text = widget->selectedText();
    const int id = widget->selectedId();
    const bool reset = id == DeviceScan::FactoryReset;
    const QString title = reset ? tr("Factory Reset") : tr("Confirmation");
    const QString question =
        reset ? tr(" Factory Reset will set the current PLC to stop before performing.\n Are you sure you want to "
                   "perform: %1 \n Continue?")
                    .arg(text)
              : tr(" Are you sure you want to perform: %1  \n Continue?").arg(text);
    // The first attempt goes out without a key; a password is asked for only when the controller
    // answers with code 10.
    if (ModernMessageBox::question(this, title, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        sendCommand(id, QByteArray());
}

void ScanDeviceDlg::on_tablewidget_sectionClicked(int) {}

// Builds and sends one command for the current row. It is entered from the action button with an
// empty key and from askPasswordAndResend with a 16-byte digest.
void ScanDeviceDlg::sendCommand(int command, const QByteArray &key)
{
    if (command == DeviceScan::ModifyIp) {
        modifyIp(key);
        return;
    }
    // ModifyIp was handled above, so just these three remain; other ids, a scan included, are
    // ignored.
    if (command != DeviceScan::StartPlc && command != DeviceScan::StopPlc && command != DeviceScan::FactoryReset)
        return;
    const int row = m_table->currentRow();
    const QTableWidgetItem *macItem = row < 0 ? nullptr : m_table->item(row, MacColumn);
    if (!macItem)
        return;
    // The frame needs a digest field of 16 bytes, so a key of another length, such as the empty
    // one of the first attempt, is replaced by filler of that size.
    const QByteArray digest = key.size() == 16 ? key : QByteArray(16, '\0');
    QByteArray payload = QStringLiteral("MAC:%1").arg(macItem->text()).toLatin1();
    // Stop carries the digest a second time, directly after the MAC text; start and factory reset
    // have it only in the frame's own field.
    if (command == DeviceScan::StopPlc)
        payload += digest;
    m_lastFrame = DeviceScan::buildFrame(quint16(command), digest, payload);
    // Target and pending kind must both be in place before control returns to the event loop:
    // sendToController reads the target, and the reply handlers compare against both.
    takeTarget(macItem);
    m_pendingKind = command;
    sendToController(m_lastFrame);
}

// Sends the address settings of the current row. The table is disabled meanwhile, so the row
// cannot be edited while its values are gathered and sent.
void ScanDeviceDlg::modifyIp(const QByteArray &key)
{
    m_table->setEnabled(false);
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *macItem = m_table->item(row, MacColumn);
    auto *dhcp = qobject_cast<DHCPCombox *>(m_table->cellWidget(row, DhcpColumn));
    auto *ip = qobject_cast<IPLineEdit *>(m_table->cellWidget(row, IpColumn));
    auto *mask = qobject_cast<IPLineEdit *>(m_table->cellWidget(row, MaskColumn));
    auto *gateway = qobject_cast<IPLineEdit *>(m_table->cellWidget(row, GatewayColumn));
    if (!macItem || !dhcp || !ip || !mask || !gateway) {
        m_table->setEnabled(true);
        return;
    }
    const int flag = dhcp->currentText().startsWith(QLatin1String("Enable")) ? 1 : 0;
    const QString ipText = normalizeIpText(ip->getIP());
    const QString gatewayText = normalizeIpText(gateway->getIP());
    const QString maskText = normalizeIpText(mask->getIP());
    // Incomplete input ends here before anything is sent, and the table is enabled again first so
    // the user can correct the row.
    if (!ip->isComplete() || !gateway->isComplete() || !mask->isComplete()) {
        m_table->setEnabled(true);
        ModernMessageBox::warning(this, tr("Modify IP"), tr("Enter the IP address, the mask and the gateway."));
        return;
    }
    const QByteArray payload = QStringLiteral("MAC:%1,DHCP%2,IP%3,MK%4,GT%5")
                                   .arg(macItem->text())
                                   .arg(flag)
                                   .arg(ipText, maskText, gatewayText)
                                   .toLatin1();
    m_lastFrame = DeviceScan::buildFrame(DeviceScan::ModifyIp, key, payload);
    takeTarget(macItem);
    m_pendingKind = DeviceScan::ModifyIp;
    sendToController(m_lastFrame);
    // The table comes back after 100 ms whether or not a reply has arrived; the result is shown
    // separately by handleModifyIpReply.
    QTimer::singleShot(100, this, [this] { m_table->setEnabled(true); });
}

QString ScanDeviceDlg::normalizeIpText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        qWarning("Invalid IP address format: %s", qPrintable(text));
        return text;
    }
    QStringList padded;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (!ok || value > 255) {
            qWarning("Invalid part in IP address: %s", qPrintable(part));
            return text;
        }
        padded.append(QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')));
    }
    return padded.join(QLatin1Char('.'));
}

// Remembers the receiver of the command about to be sent. The MAC and the address are later
// matched against replies; a stored text that is no valid address gives a null one, which makes
// sendToController broadcast.
void ScanDeviceDlg::takeTarget(const QTableWidgetItem *macItem)
{
    m_targetMac = macItem->text();
    m_targetAddress = QHostAddress(macItem->data(Qt::UserRole).toString());
    m_targetSocket = macItem->data(Qt::UserRole + 1).toInt();
}

// Returns the first row with this MAC, or -1 if the table has been cleared or filled anew since
// the command went out.
int ScanDeviceDlg::rowOfMac(const QString &mac) const
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (m_table->item(row, MacColumn) && m_table->item(row, MacColumn)->text() == mac)
            return row;
    }
    return -1;
}

// Expects a text length at byte 4, the text from byte 8, an optional result code of four bytes
// after it, and two closing bytes that are not read.
void ScanDeviceDlg::handleModifyIpReply(const QByteArray &datagram)
{
    if (datagram.size() < 14 || m_table->rowCount() == 0)
        return;
    const quint32 length = be32(datagram, 4);
    // The sum is made in 64 bits, so a huge length field cannot wrap round and pass the test.
    if (quint64(length) + 10 > quint64(datagram.size()))
        return;
    const QString text = QString::fromLatin1(datagram.mid(8, int(length)));
    if (!text.startsWith(QLatin1String("MAC:")))
        return;
    const QString mac = text.mid(4);
    // Only the controller the command went to answers it.
    if (mac != m_targetMac)
        return;
    const int codeAt = 8 + int(length);
    // For a text of 21 bytes the code starts at byte 29 and is read if the datagram has at least
    // 35 bytes. A shorter reply carries no code and counts as success.
    const quint32 code = codeAt + 4 <= datagram.size() - 2 ? be32(datagram, codeAt) : 0;
    if (code == 10) {
        // Waits until messageReceive has returned: the prompt runs its own event loop, in which
        // the receive code would otherwise be entered again halfway through its work.
        QTimer::singleShot(0, this, [this] { askPasswordAndResend(DeviceScan::ModifyIp); });
        return;
    }
    if (code != 0) {
        showLater(tr("Modify IP"), tr("Modify IP Failed : %1").arg(PLCConnect::resultText(int(code))));
        return;
    }
    showLater(tr("Modify IP"), tr("Modify IP Success"));
    // From here on the controller has accepted the values, so what the row shows becomes its
    // confirmed state. After a failure the confirmed values stay as they were.
    const int row = rowOfMac(mac);
    if (row < 0)
        return;
    for (int column : {IpColumn, MaskColumn, GatewayColumn}) {
        if (auto *edit = qobject_cast<IPLineEdit *>(m_table->cellWidget(row, column)))
            edit->commit();
    }
    if (auto *dhcp = qobject_cast<DHCPCombox *>(m_table->cellWidget(row, DhcpColumn)))
        dhcp->setConfirmedText(dhcp->currentText());
}

// Handles the replies to start, stop and factory reset, which carry text such as RET:0. The sender
// is checked by address and port, as this reply is not matched by MAC; after a broadcast fallback
// there is no address to compare, so that check is skipped.
void ScanDeviceDlg::handleResultReply(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort)
{
    if (datagram.size() < 10)
        return;
    // Only the controller the command went to answers it.
    if (!m_targetAddress.isNull() && (!sender.isEqual(m_targetAddress) || senderPort != m_devicePort))
        return;
    // Eight leading and two closing bytes surround the text, so a datagram of 15 bytes leaves five
    // characters, enough for RET:0.
    const QString text = QString::fromLatin1(datagram.mid(8, datagram.size() - 10));
    if (!text.startsWith(QLatin1String("RET:")))
        return;
    bool ok = false;
    const int code = text.mid(4).toInt(&ok, 10);
    if (!ok)
        return;
    // Copied now because the prompt opens later, when m_pendingKind may already belong to another
    // command.
    const int command = m_pendingKind;
    if (code == 10) {
        QTimer::singleShot(0, this, [this, command] { askPasswordAndResend(command); });
        return;
    }
    // Only marked for translation here; tr(title) translates it when the message is put together.
    const char *title = command == DeviceScan::StartPlc  ? QT_TR_NOOP("Start PLC")
                        : command == DeviceScan::StopPlc ? QT_TR_NOOP("Stop PLC")
                                                         : QT_TR_NOOP("Factory Reset");
    showLater(tr(title), code == 0 ? tr("%1 Success").arg(tr(title))
                                   : tr("%1 Failed : %2").arg(tr(title), PLCConnect::resultText(code)));
}

// Queues the message for the next turn of the event loop, so the reply handlers finish before a
// modal box opens. It is dropped if the dialog is destroyed first.
void ScanDeviceDlg::showLater(const QString &title, const QString &text)
{
    QTimer::singleShot(0, this, [this, title, text] { ModernMessageBox::information(this, title, text); });
}

// Second half of the password exchange. Cancelling the prompt ends the command; if the controller
// answers the new attempt with code 10 again, the reply handler brings the user back here.
void ScanDeviceDlg::askPasswordAndResend(int command)
{
    if (m_targetMac.isEmpty())
        return;
    unEncryptDlg prompt(this);
    if (prompt.exec() != QDialog::Accepted)
        return;
    const QString digestHex = md5Hex(prompt.password());
    // An empty password hashes to the same text as an empty string, so it is recognised by that
    // and nothing is sent.
    if (digestHex.isEmpty() || digestHex == md5Hex(QString()))
        return;
    // The 32 hex digits of an MD5 become 16 raw bytes, the length sendCommand expects of a key.
    const QByteArray digest = QByteArray::fromHex(digestHex.toLatin1());
    if (digest.size() == 16)
        sendCommand(command, digest);
}
