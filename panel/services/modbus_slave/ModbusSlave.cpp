/*
 * Answers Modbus requests over TCP and a serial line from one worker object that lives on its own
 * thread. Incoming bytes are collected per TCP client or in one serial buffer, cut into frames,
 * checked for their unit id and handed to modbusProcessPdu, whose response goes back the way the
 * request came. TCP requests are cut by their header, serial ones by a pause on the line.
 * ModbusSlave starts and stops the worker through blocking calls into its thread, so sockets,
 * timers and the serial descriptor are created and released there. The two sides share the status
 * block, which is read and written under its mutex.
 */
#include "ModbusSlave.h"

#include "ModbusFraming.h"
#include "ModbusPdu.h"

#include <drivers/common/SerialPort.h>
#include <services/common/ListenAddress.h>
#include <services/common/PanelPorts.h>
#include <services/common/ServiceLog.h>

#include <foundation/modbus/MbapHeader.h>
#include <foundation/modbus/ModbusLine.h>
#include <foundation/link/PeerShares.h>

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QMetaObject>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace Hmi {

namespace {

// Above the largest request (260 bytes) and what a few pipelined ones take.
constexpr int kRequestBufferBytes = 1024;
// A client that asks again this soon after its answer is waited for awake rather than slept on: a loaded or
// virtual machine takes 10-25 microseconds to wake a sleeping thread, several times the answer's own work. One that
// does not comes through the event loop again until it does.
constexpr std::chrono::microseconds kBackToBackWait(100);
// How long one such client is served in a row before the other clients, new connections and the serial line's
// timers have their turn.
constexpr std::chrono::microseconds kBackToBackTurn(500);

// Wall-clock time for the idle ages of clients; the back-to-back timing uses the steady clock
// instead.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A dual-stack socket reports an IPv4 peer as a mapped IPv6 address. Unwrapped, it compares equal
// to the plain form in the allow list or on an interface.
QHostAddress plainAddress(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : address;
}

// The leading 1 is the start bit: 8 data bits, even parity and 1 stop bit make 1 + 8 + 1 + 1 = 11,
// without parity 10.
int bitsPerCharacter(int dataBits, const QString &parity, int stopBits)
{
    return 1 + dataBits + (parity == QLatin1String("none") ? 0 : 1) + stopBits;
}

// Reads errno, so it has to be called before another system call can overwrite it.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

int modbusFrameGapMs(int baudRate, int dataBits, const QString &parity, int stopBits)
{
    return ModbusWire::rtuFrameGapMs(baudRate, bitsPerCharacter(dataBits, parity, stopBits));
}

// Opens nothing: the constructor runs on the starter's thread, while notifiers and timers have to
// belong to the thread that startWork runs on.
ModbusWorker::ModbusWorker(const ModbusSlaveConfig &c, const ServiceHooks &h, const std::shared_ptr<MbSharedStatus> &s)
    : config(c), map(c.maps, h), hooks(h), status(s), shares(c.tcp.maxClients, c.tcp.maxClients)
{
}

// After stopWork this finds the serial line already closed, which closeSerial allows.
ModbusWorker::~ModbusWorker()
{
    closeSerial();
}

// Counts one request, and one error when ok is false. An empty text leaves lastError as it was, so
// a success does not wipe out the last failure.
void ModbusWorker::note(bool ok, const QString &text)
{
    QMutexLocker lock(&status->mutex);
    ++status->requests;
    if (!ok)
        ++status->errors;
    if (!text.isEmpty())
        status->lastError = text;
}

// Serial slaves share their line, so only the configured id and the broadcast id 0 pass. A TCP
// connection leads to one device, so 255 passes as well: with both unit ids set to 5, a request to
// 255 is taken over TCP and refused on the serial line.
bool ModbusWorker::acceptUnit(int unit, bool tcp) const
{
    if (tcp)
        return config.tcp.acceptAnyUnitId || unit == 0 || unit == 255 || unit == config.tcp.unitId;
    return unit == 0 || unit == config.rtu.unitId;
}

// TCP and serial are opened independently: when one fails, its reason goes to status->error and
// the other still serves. Either one is enough to set running.
void ModbusWorker::startWork()
{
    pinCurrentThreadOffCpu2();
    if (config.tcp.enabled) {
        server = new ModbusTcpListener(this);
        nicName = nicForPort(config.tcp.port);
        // Only the host's listen address: the protocol has no login, so the
        // host decides which network may reach the panel's tags.
        const QHostAddress address = listenAddressOf(config.tcp.listenAddress);
        // A null address counts as unparsed: it is reported with the configured text and not
        // passed to listen.
        const bool parsed = !address.isNull();
        if (!parsed || !server->listen(address, quint16(config.tcp.listenPort))) {
            const QString text = parsed ? server->errorString()
                                        : QStringLiteral("bad listen address %1").arg(config.tcp.listenAddress);
            logError(QStringLiteral("modbus tcp listen: %1").arg(text));
            {
                QMutexLocker lock(&status->mutex);
                status->error = text;
            }
            server->deleteLater();
            server = nullptr;
        } else {
            connect(server, &ModbusTcpListener::accepted, this, &ModbusWorker::onNewConnection);
            // Held to the end of this block, because the log line below reads status->listen
            // again.
            QMutexLocker lock(&status->mutex);
            const QString endpoint = listenEndpointText(server->serverAddress(), server->serverPort());
            status->listen = nicName.isEmpty() ? endpoint : nicName + QLatin1Char(':') + QString::number(server->serverPort());
            status->running = true;
            logInfo(QStringLiteral("modbus tcp %1").arg(status->listen));
            // The section from 0 to -2 cuts off only what follows the last colon, the port, so an
            // IPv6 address keeps its own colons.
            if (!server->serverAddress().isLoopback())
                logWarn(QStringLiteral("modbus tcp open to the network on %1: clients need no login; readOnly, "
                                       "allowIps and allowLevel protect the tags")
                            .arg(endpoint.section(QLatin1Char(':'), 0, -2)));
        }
    }
    // openSerial has already created the read notifier, but it cannot fire until this slot returns
    // to the event loop, so gapTimer exists by the first byte.
    if (config.rtu.enabled && openSerial()) {
        gapTimer = new QTimer(this);
        gapTimer->setSingleShot(true);
        connect(gapTimer, &QTimer::timeout, this, &ModbusWorker::onSerialGap);
        QMutexLocker lock(&status->mutex);
        status->running = true;
    }
    // With a tick each second, a silent client goes up to about a second after its timeout has run
    // out.
    idleTimer = new QTimer(this);
    idleTimer->setInterval(1000);
    connect(idleTimer, &QTimer::timeout, this, &ModbusWorker::onIdleTick);
    idleTimer->start();
}

// Has to run on the worker thread while its event loop still turns, which is why stop calls it
// before quitting the thread.
void ModbusWorker::stopWork()
{
    if (idleTimer)
        idleTimer->stop();
    if (gapTimer)
        gapTimer->stop();
    // Emptied before the sockets close, so that clients holds no entry for a link that is going
    // away.
    std::vector<MbClient> taken;
    taken.swap(clients);
    for (MbClient &c : taken) {
        c.socket->close();
        c.socket->deleteLater();
    }
    if (server) {
        server->close();
        server->deleteLater();
        server = nullptr;
    }
    closeSerial();
    QMutexLocker lock(&status->mutex);
    // The listen text, the errors and the counters stay readable after a stop; the next start
    // replaces the whole block.
    status->running = false;
    status->clients.clear();
}

// Takes the status mutex itself. The mutex is not recursive, so a caller must not hold it.
void ModbusWorker::setSerialError(const QString &text)
{
    QMutexLocker lock(&status->mutex);
    status->error = text;
}

// True means an open, configured descriptor with a notifier on it. On failure fd is -1 and the
// reason is in status->error.
bool ModbusWorker::openSerial()
{
    const QString device = serialDeviceForPort(config.rtu.port);
    if (device.isEmpty()) {
        setSerialError(QStringLiteral("unknown serial port"));
        return false;
    }
    const QByteArray path = device.toLocal8Bit();
    // O_NOCTTY keeps the port from becoming the process's controlling terminal. O_NONBLOCK keeps
    // open from waiting for a carrier and lets the read loop end when the line has no more bytes.
    fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const QString text = QStringLiteral("open %1: %2").arg(device, systemError());
        fd = -1;
        setSerialError(text);
        logError(QStringLiteral("modbus rtu %1").arg(text));
        return false;
    }
    // Closes the descriptor before reporting, so a setup that stops halfway does not leak it.
    const auto fail = [this](const QString &text) {
        closeSerial();
        setSerialError(text);
        return false;
    };
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return fail(QStringLiteral("tcgetattr failed"));
    hmi::SerialSettings settings;
    settings.path = path.toStdString();
    settings.baudRate = config.rtu.baudRate;
    settings.dataBits = config.rtu.dataBits;
    settings.stopBits = config.rtu.stopBits;
    settings.parity = config.rtu.parity == QLatin1String("even") ? 'E' : config.rtu.parity == QLatin1String("odd") ? 'O' : 'N';
    if (!hmi::SerialPort::configureLine(settings, &t))
        return fail(QStringLiteral("bad baudRate"));
    // Reads return at once with what is there; frames are cut by time.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &t) != 0)
        return fail(QStringLiteral("tcsetattr failed"));
    // Bytes received before the settings took effect would otherwise stand in front of the first
    // frame and spoil its CRC.
    tcflush(fd, TCIOFLUSH);
    // The driver raises RTS while it sends, which switches the transceiver to transmit. A refusal
    // is only a warning: the port stays open and the text stays in the status.
    if (portIsRs485(config.rtu.port)) {
        serial_rs485 rs485{};
        rs485.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
        if (ioctl(fd, TIOCSRS485, &rs485) != 0) {
            const QString text = QStringLiteral("TIOCSRS485 %1: %2").arg(device, systemError());
            logWarn(QStringLiteral("modbus rtu %1").arg(text));
            setSerialError(text);
        }
    }
    gapMs = modbusFrameGapMs(config.rtu.baudRate, config.rtu.dataBits, config.rtu.parity, config.rtu.stopBits);
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &ModbusWorker::onSerialReady);
    QMutexLocker lock(&status->mutex);
    // Goes behind the TCP endpoint if there is one, so listen can name both, separated by a space.
    status->listen += (status->listen.isEmpty() ? QString() : QStringLiteral(" ")) + device;
    return true;
}

// May be called repeatedly or with nothing open. The notifier is switched off before the
// descriptor closes, since the event loop would otherwise watch a number that the system may give
// to another file.
void ModbusWorker::closeSerial()
{
    if (notifier) {
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    rtuBuffer.clear();
}

// Each arrival restarts the gap timer, so onSerialGap runs only once the line has been quiet for
// the whole pause.
void ModbusWorker::onSerialReady()
{
    if (fd < 0)
        return;
    char chunk[256];
    // Only the first bytes of a request set this time; later parts must not move it, because
    // onSerialGap passes it on as the request's beginning.
    if (rtuBuffer.isEmpty())
        rtuFirstByte = std::chrono::steady_clock::now();
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        rtuBuffer.append(chunk, int(n));
    }
    // An RTU frame has at most 256 bytes, so more than 512 without a pause cannot be one request.
    if (rtuBuffer.size() > 512) {
        rtuBuffer.clear();
        note(false, QStringLiteral("rtu overrun"));
    }
    // A request that came in part waits for its rest as long as a serial adapter may hold it back.
    if (!rtuBuffer.isEmpty() && gapTimer)
        gapTimer->start(ModbusWire::rtuRequestIncomplete(reinterpret_cast<const uint8_t *>(rtuBuffer.constData()),
                                                         size_t(rtuBuffer.size()))
                            ? ModbusWire::kRtuRequestPartPauseMs
                            : gapMs);
}

// Takes all that came since the last pause as one frame: unit id, PDU and two CRC bytes.
void ModbusWorker::onSerialGap()
{
    // Taken off before the checks, so a rejected frame cannot run into the next one.
    const QByteArray frame = rtuBuffer;
    rtuBuffer.clear();
    // Unit id, function code and CRC need four bytes; anything shorter is dropped without being
    // counted.
    if (frame.size() < 4)
        return;
    if (!modbusCrcOk(frame)) {
        note(false, QStringLiteral("crc"));
        return;
    }
    const int unit = quint8(frame[0]);
    // Requests to other slaves on the same line also end here, unanswered, since a reply would
    // collide with theirs.
    if (!acceptUnit(unit, false)) {
        note(false, QStringLiteral("unit id"));
        return;
    }
    // Cuts off the unit id in front and the CRC behind: an 8-byte read request leaves a 5-byte
    // PDU.
    const ModbusPduResult result =
        modbusProcessPdu(config, map, frame.mid(1, frame.size() - 3), hooks, QStringLiteral("rtu"), unit == 0);
    note(result.status != 2, result.status == 2 ? result.error : QString());
    // A broadcast is carried out but not answered, as each slave on the line would reply at once.
    if (unit == 0 || result.response.isEmpty() || fd < 0)
        return;
    const QByteArray reply = modbusAppendCrc(QByteArray(1, char(unit)) + result.response);
    ModbusWire::awaitRequestCrossed(rtuFirstByte, frame.size(), config.rtu.baudRate,
                                    bitsPerCharacter(config.rtu.dataBits, config.rtu.parity, config.rtu.stopBits));
    int done = 0;
    while (done < reply.size()) {
        const ssize_t n = ::write(fd, reply.constData() + done, size_t(reply.size() - done));
        if (n <= 0)
            return;
        done += int(n);
    }
    // Waits until the reply has left the port, so the next request is not read before this answer
    // is out.
    tcdrain(fd);
}

// Checks the address the client connected to against those of the configured interface, because
// the listener itself is bound by address. No configured port lets each connection pass; a port
// that resolved to no interface refuses them.
bool ModbusWorker::fromConfiguredNic(const ModbusTcpLink &link) const
{
    if (config.tcp.port.trimmed().isEmpty())
        return true;
    if (nicName.isEmpty())
        return false;
    // Looked up per connection, so an address the interface received after the start counts too.
    const QNetworkInterface nic = QNetworkInterface::interfaceFromName(nicName);
    if (!nic.isValid())
        return false;
    const QHostAddress local = plainAddress(link.localAddress());
    for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
        if (plainAddress(entry.ip()) == local)
            return true;
    }
    return false;
}

// The link takes over the descriptor. The connection then has to pass the interface, the allow
// list and the client shares, in that order, before it is entered in clients.
void ModbusWorker::onNewConnection(qintptr descriptor)
{
    auto *link = new ModbusTcpLink(descriptor, this);
    // A refusal counts as a failed request in the status, although no request was read.
    const auto refuse = [this, link](const QString &error) {
        note(false, error);
        link->close();
        link->deleteLater();
    };
    // A connection reset before it was taken names no peer to count it under, and there is nothing to serve.
    if (link->peerAddress().isNull()) {
        link->close();
        link->deleteLater();
        return;
    }
    const QHostAddress peer = plainAddress(link->peerAddress());
    if (!fromConfiguredNic(*link))
        return refuse(QStringLiteral("wrong nic"));
    // An empty list admits each address.
    if (!config.allowIps.isEmpty()) {
        bool allowed = false;
        for (const QString &ip : qAsConst(config.allowIps))
            allowed = allowed || plainAddress(QHostAddress(ip)) == peer;
        if (!allowed)
            return refuse(QStringLiteral("ip rejected"));
    }
    // Each peer has its share of the clients and the runtime's own account a place: another account's
    // connections do not keep its reads out. One quiet for half the idle time gives way first.
    const PeerShares::Peer from =
        PeerShares::peerOf(link->peerAddress(), link->peerPort(), link->localAddress(), link->localPort());
    const qint64 now = nowMs();
    // Built in the order of clients, because the verdict names the one to give way by its index
    // here. With an idle timeout of 60000 ms, a client silent for more than 30000 ms is marked as
    // quiet.
    QVector<PeerShares::Place> places;
    quint64 order = 0;
    for (const MbClient &c : clients)
        places.append({c.from.key, c.from.own, now - c.lastActivityMs > config.tcp.idleTimeoutMs / 2, c.lastActivityMs,
                       ++order});
    const PeerShares::Verdict verdict = shares.admit(places, from, now);
    if (!verdict.admitted)
        return refuse(QStringLiteral("max clients"));
    // Has to come before the new client is added and while both lists still match, as the index is
    // only good until clients changes.
    if (verdict.givesWay >= 0)
        dropClient(clients.at(size_t(verdict.givesWay)).socket);
    MbClient client;
    client.from = from;
    client.socket = link;
    client.lastActivityMs = now;
    // Reserved, so that taking the last frame off keeps the array for the next request.
    client.rxBuffer.reserve(kRequestBufferBytes);
    client.peer = peer.toString() + QLatin1Char(':') + QString::number(link->peerPort());
    client.origin = from.account.isEmpty() ? client.peer : QStringLiteral("%1 (%2)").arg(client.peer, from.account);
    // Adding may move the entries in memory, so the handlers below keep the link and look the
    // entry up by it.
    clients.push_back(client);
    // The link itself is captured: no sender() look-up per request.
    connect(link, &ModbusTcpLink::readable, this, [this, link]() { onClientReady(link); });
    connect(link, &ModbusTcpLink::broken, this, [this, link]() { dropUnanswerable(link); });
    publishClients();
}

// One turn of a client: receive, answer, and perhaps wait awake for its next request. The turn
// ends when the client falls silent or is dropped, another client has asked, or the time is up.
void ModbusWorker::onClientReady(ModbusTcpLink *link)
{
    // The iterator serves the whole turn. dropClient erases the entry, so each path that drops the
    // client returns at once.
    auto it = std::find_if(clients.begin(), clients.end(), [link](const MbClient &c) { return c.socket == link; });
    if (it == clients.end())
        return;
    const auto came = std::chrono::steady_clock::now();
    // Switches the awake waiting back on for a client that had lost it: a request 60 microseconds
    // after the last answer does so, one after 400 does not.
    if (!it->asksBackToBack)
        it->asksBackToBack = came - it->answeredAt < kBackToBackWait;
    const auto turnEnds = came + kBackToBackTurn;
    ModbusTcpLink::Received received = link->receive(&it->rxBuffer);
    for (;;) {
        if (received == ModbusTcpLink::Received::Closed) {
            dropClient(link);
            return;
        }
        it->lastActivityMs = nowMs();
        if (!answerWholeRequests(link, &*it))
            return;
        it->answeredAt = std::chrono::steady_clock::now();
        // An answer finished 520 microseconds into the turn ends it with the flag still set, so
        // the client's next turn waits awake again.
        if (!it->asksBackToBack || it->answeredAt >= turnEnds)
            return;
        // Its next request is waited for awake: the thread's sleep and wake-up would cost more than the answer. Not
        // while another client has asked: one client's turn holds no other.
        const auto othersAsked = [this, link]() { return othersHaveAsked(link); };
        if (othersAsked())
            return;
        received = link->receiveWithin(&it->rxBuffer, kBackToBackWait, othersAsked);
        if (received == ModbusTcpLink::Received::Nothing) {
            // Nothing stands for both a wait that ran out and one that gave way. Asking again
            // tells them apart: a client that was interrupted keeps its flag, a silent one loses
            // it.
            it->asksBackToBack = othersAsked();
            return;
        }
    }
}

// A zero timeout makes poll a mere look. Hang-ups and errors count as well, since poll reports
// them unasked, and they too need the event loop.
bool ModbusWorker::othersHaveAsked(const ModbusTcpLink *link) const
{
    std::vector<pollfd> others;
    others.reserve(clients.size());
    for (const MbClient &client : clients) {
        if (client.socket != link)
            others.push_back(pollfd{client.socket->descriptor(), POLLIN, 0});
    }
    return !others.empty() && ::poll(others.data(), nfds_t(others.size()), 0) > 0;
}

// Works through pipelined requests in their order, so the answers leave in that order too.
bool ModbusWorker::answerWholeRequests(ModbusTcpLink *link, MbClient *client)
{
    for (;;) {
        quint16 transaction = 0;
        quint8 unit = 0;
        QByteArray pdu;
        QString error;
        // Zero ends the batch, and what is left in the buffer waits for more bytes. A negative
        // result drops the client, as the start of the next request can no longer be told.
        const int pulled = modbusPullTcp(&client->rxBuffer, &transaction, &unit, &pdu, &error);
        if (pulled == 0)
            return true;
        if (pulled < 0) {
            note(false, error);
            dropClient(link);
            return false;
        }
        // Only this request is skipped, without an answer; the connection and the requests behind
        // it go on.
        if (!acceptUnit(unit, true)) {
            note(false, QStringLiteral("unit id"));
            continue;
        }
        // The last argument is false even for unit 0, which on TCP is answered like another id.
        const ModbusPduResult result = modbusProcessPdu(config, map, pdu, hooks, client->origin, false);
        // Status 1 is neither answered nor counted.
        if (result.status == 1)
            continue;
        // The answer goes out before it is counted, its header beside it rather than copied in front.
        char header[ModbusWire::kMbapSize];
        modbusTcpHeader(transaction, unit, result.response.size(), header);
        const bool sent = result.response.isEmpty() || link->send(header, int(sizeof header), result.response);
        note(result.status == 0, result.status == 2 ? result.error : QString());
        if (!sent) {
            dropUnanswerable(link);
            return false;
        }
    }
}

// The links are collected first because dropClient erases from clients, which would break a loop
// over it.
void ModbusWorker::onIdleTick()
{
    const qint64 now = nowMs();
    std::vector<ModbusTcpLink *> idle;
    for (const MbClient &c : clients) {
        if (now - c.lastActivityMs > config.tcp.idleTimeoutMs)
            idle.push_back(c.socket);
    }
    for (ModbusTcpLink *link : idle)
        dropClient(link);
    publishClients();
}

// The list is built before the lock is taken, so a status reader waits only for the assignment.
void ModbusWorker::publishClients()
{
    QStringList peers;
    for (const MbClient &c : clients)
        peers.append(c.peer);
    QMutexLocker lock(&status->mutex);
    status->clients = peers;
}

// Logs first, because the peer's text goes with the entry that dropClient erases.
void ModbusWorker::dropUnanswerable(ModbusTcpLink *link)
{
    auto it = std::find_if(clients.begin(), clients.end(), [link](const MbClient &c) { return c.socket == link; });
    if (it != clients.end())
        logWarn(QStringLiteral("modbus tcp %1: answers not taken (connection failed or not read), dropped").arg(it->peer));
    dropClient(link);
}

// Does nothing for a link already dropped. The link is deleted later rather than here, as this may
// run inside a signal that the link itself is still emitting.
void ModbusWorker::dropClient(ModbusTcpLink *link)
{
    auto it = std::find_if(clients.begin(), clients.end(), [link](const MbClient &c) { return c.socket == link; });
    if (it == clients.end())
        return;
    clients.erase(it);
    link->close();
    link->deleteLater();
    publishClients();
}

// The thread has to end first, since a QThread must not be destroyed while it runs.
ModbusSlave::~ModbusSlave()
{
    stop();
}

// Replaces a running worker. It returns after startWork has finished, so statusJson shows at once
// whether the service came up.
void ModbusSlave::start(const ModbusSlaveConfig &config, const ServiceHooks &hooks)
{
    stop();
    status = std::make_shared<MbSharedStatus>();
    thread.setObjectName(QStringLiteral("HmiModbus"));
    worker = new ModbusWorker(config, hooks, status);
    // Possible only because the worker has no parent; Qt does not move an object that has one.
    worker->moveToThread(&thread);
    // The worker is deleted on its own thread as that thread ends, so stop only forgets the
    // pointer.
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start(QThread::InheritPriority);
    QMetaObject::invokeMethod(worker, "startWork", Qt::BlockingQueuedConnection);
}

// stopWork needs the event loop, so it comes before quit, and wait then covers the worker's
// deletion. Called from the worker's own thread, the blocking call would deadlock.
void ModbusSlave::stop()
{
    if (thread.isRunning() && worker) {
        QMetaObject::invokeMethod(worker, "stopWork", Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    worker = nullptr;
}

// Empty before the first start; after a stop it still reports the last run.
QJsonObject ModbusSlave::statusJson() const
{
    if (!status)
        return QJsonObject();
    QMutexLocker lock(&status->mutex);
    return QJsonObject{
        {QStringLiteral("running"), status->running},
        {QStringLiteral("listen"), status->listen},
        {QStringLiteral("error"), status->error},
        {QStringLiteral("lastError"), status->lastError},
        {QStringLiteral("requests"), status->requests},
        {QStringLiteral("errors"), status->errors},
        {QStringLiteral("clients"), QJsonArray::fromStringList(status->clients)},
    };
}

} // namespace Hmi
