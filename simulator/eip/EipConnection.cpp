/*
 * Opens cyclic I/O connections over the explicit session, exchanges their data by UDP and closes
 * them. forwardOpen builds an IOConnection from the adapter's reply and files it under its T2O id;
 * handleConnections, called again and again, delivers received datagrams and then lets each
 * connection send or time out. A connection that timed out leaves a ForwardCloseRecord, which
 * takePendingClose hands out for sendForwardClose. m_lock guards the maps and that queue, and it
 * is released during explicit requests and while connection callbacks run.
 */
#include "EipConnection.h"

#include <arpa/inet.h>

#include <atomic>
#include <random>

namespace eipScanner {

namespace {

// Guards the counters and the seed flag below. They belong to the process, not to a manager, so
// several managers draw from one series of numbers.
std::mutex g_counterMutex;
quint32 g_serialCounter = 0;
quint16 g_o2tCounter = 0;
quint32 g_t2oCounter = 0;
bool g_t2oSeeded = false;

// One throttle for each kind of message, shared by all connections, so a suppressed count can
// include events of other connections.
Throttle g_recvFailed, g_malformed, g_unknown, g_fixedIn, g_timeout, g_fixedOut, g_sendFailed, g_foreign;

// The type sits in bits 13 and 14: 0x4802 shifted right by 13 gives 2, point to point.
int connectionType(quint32 params)
{
    return int((params >> 13) & 3);
}

} // namespace

// The order of the lines is the order on the wire. connectionPathSize must already hold the path's
// length in words, as forwardOpen sets it.
QByteArray forwardOpenRequestData(const ConnectionParameters &p)
{
    QByteArray d;
    d.append(char(p.priorityTimeTick));
    d.append(char(p.timeoutTicks));
    putU32(d, p.o2tNetworkConnectionId);
    putU32(d, p.t2oNetworkConnectionId);
    putU16(d, p.connectionSerialNumber);
    putU16(d, p.originatorVendorId);
    putU32(d, p.originatorSerialNumber);
    d.append(char(p.connectionTimeoutMultiplier));
    d.append(QByteArray(3, '\0'));
    putU32(d, p.o2tRPI);
    putU16(d, quint16(p.o2tNetworkConnectionParams));
    putU32(d, p.t2oRPI);
    putU16(d, quint16(p.t2oNetworkConnectionParams));
    d.append(char(p.transportTypeTrigger));
    d.append(char(p.connectionPathSize));
    return d + p.connectionPath;
}

// ---- connection --------------------------------------------------------------------

IOConnection::IOConnection()
{
    // Both clocks start at creation, so the first timeout and the first send interval are measured
    // from here and not from zero.
    lastSendMs = lastReceiveMs = steadyMs();
}

QByteArray IOConnection::sendSocketHost() const
{
    return sendSocket ? sendSocket->endPoint().host() : QByteArray();
}

// Must run before notifyReceiveData. Its state changes only when a datagram is accepted, so a
// rejected one can't push the sequence forward.
bool IOConnection::acceptsDatagram(const sockaddr_in &sender, quint32 sequence)
{
    // Input counts only from the adapter itself and only when newer than the last.
    if (sender.sin_addr.s_addr != adapterAddress.s_addr)
        return false;
    // The signed difference survives the wrap of the counter: after 0xFFFFFFFF, sequence 0 gives 1
    // and is accepted, while a repeat gives 0 and is dropped. The first datagram passes with
    // whatever number it has.
    if (m_inputSeen && qint32(sequence - m_lastInputSequence) <= 0)
        return false;
    m_inputSeen = true;
    m_lastInputSequence = sequence;
    return true;
}

// Strips the optional headers, two bytes of sequence count and four of run/idle, and passes on the
// rest: 38 bytes with both headers leave 32 of data. A payload dropped here doesn't count as a
// sign of life, so an adapter that sends only wrong sizes still times out.
void IOConnection::notifyReceiveData(const QByteArray &payload)
{
    ByteReader r(payload);
    quint16 sequence = 0;
    quint32 runIdle = 0;
    if (hasSequenceCount())
        sequence = r.u16();
    if (t2oRealTimeFormat)
        runIdle = r.u32();
    if (r.failed())
        return;
    const QByteArray data = r.bytes(r.remaining());
    if (t2oFixed && data.size() != t2oDataSize) {
        quint32 suppressed = 0;
        if (g_fixedIn.pass(&suppressed))
            eipLogDiag(2,
                       "Connection T2O_ID=%u has fixed size %u bytes but %u bytes were received. Ignore this data. "
                       "[suppressed=%u]",
                       t2oId, unsigned(t2oDataSize), unsigned(data.size()), suppressed);
        return;
    }
    silence = 0;
    lastReceiveMs = steadyMs();
    if (m_receive)
        m_receive(runIdle, sequence, data);
}

// Returns false only for a timeout, which tells handleConnections to remove the connection. A
// frame held back or a failed send returns true.
bool IOConnection::notifyTime()
{
    const quint32 now = steadyMs();
    silence = (now - lastReceiveMs) * 1000u;
    // Intervals are in microseconds: a t2oApi of 10000 with a multiplier of 16 allows 160 ms of
    // silence, and 161 ms closes the connection.
    const quint32 limit = quint32(multiplierValue) * t2oApi;
    if (silence > limit) {
        quint32 suppressed = 0;
        if (g_timeout.pass(&suppressed))
            eipLog(2,
                   "Connection SerialNumber=%u closed by timeout: silent %ums > limit %ums (t2oAPI=%uus x%u) "
                   "[suppressed=%u]",
                   serialNumber, now - lastReceiveMs, limit / 1000, t2oApi, unsigned(multiplierValue), suppressed);
        // Runs while the connection is still in the manager's map; handleConnections erases it
        // only after this returns.
        if (m_close)
            m_close();
        return false;
    }
    // Elapsed time is saved up as credit, so calls that come at uneven times still keep the
    // average rate. With an o2tApi of 10000, a call after 12 ms sends and carries 2000 over.
    sendCredit += (now - lastSendMs) * 1000u;
    lastSendMs = now;
    if (sendCredit < o2tApi)
        return true;
    // Counts up even if the frame is held back further down.
    ++addressSequence;
    CommonPacket cpf;
    cpf.items.push_back(CommonPacketItem::sequencedAddress(o2tId, addressSequence));
    QByteArray payload;
    if (hasSequenceCount())
        putU16(payload, ++dataSequence);
    // Run/idle header with the run bit set.
    if (o2tRealTimeFormat)
        putU32(payload, 1);
    // Two or more intervals of credit are cleared, so a long pause leads to one frame and not to a
    // burst: 25000 becomes 0, not 15000.
    sendCredit = sendCredit < 2 * o2tApi ? sendCredit - o2tApi : 0;
    // Comes before the size check and the packing, which both read m_output afterwards.
    if (m_send)
        m_send(m_output);
    if (o2tFixed && m_output.size() < o2tDataSize) {
        quint32 suppressed = 0;
        if (g_fixedOut.pass(&suppressed))
            eipLogDiag(2,
                       "Connection O2T_ID=%u has fixed size %u bytes but %u bytes are to send. Don't send this data. "
                       "[suppressed=%u]",
                       o2tId, unsigned(o2tDataSize), unsigned(m_output.size()), suppressed);
        return true;
    }
    cpf.items.push_back(CommonPacketItem::connectedData(payload + m_output));
    if (!sendSocket || !sendSocket->Send(cpf.encode())) {
        quint32 suppressed = 0;
        if (g_sendFailed.pass(&suppressed))
            eipLog(2, "IOConnection O2T_ID=%u send failed [suppressed=%u]", o2tId, suppressed);
    }
    return true;
}

// ---- manager --------------------------------------------------------------------

ConnectionManager::ConnectionManager(quint16 implicitPort)
    : m_lock(new QMutex), m_implicitPort(implicitPort)
{
    // As large as the most receiveDatagram asks for in one call.
    m_buffer.reserve(2048);
    std::random_device device;
    m_random = quint16(device());
}

ConnectionManager::~ConnectionManager()
{
    // The sockets' handlers hold a pointer to this manager, and the connections are guarded by the
    // lock, so both go before the lock does.
    m_connections.clear();
    m_sockets.clear();
    if (m_ownsLock)
        delete m_lock;
}

// Replaces the manager's own mutex by one the caller owns and must keep alive as long as the
// manager. The swap itself is not guarded, so it belongs before any other thread uses the manager.
// Null is ignored.
void ConnectionManager::setLock(QMutex *lock)
{
    if (!lock || lock == m_lock)
        return;
    if (m_ownsLock)
        delete m_lock;
    m_lock = lock;
    m_ownsLock = false;
}

// Returns null on every failure. The parameters come by value because the ids, sizes and path
// length are filled in here. onOpened runs before the connection is in the map, so handlers set
// there miss no datagram, but a null result can still follow it.
IOConnectionPtr ConnectionManager::forwardOpen(const SessionPtr &session, ConnectionParameters p,
                                               const std::function<void(const IOConnectionPtr &)> &onOpened)
{
    if (!session || !session->isConnected()) {
        eipLog(1, "forwardOpen: session not connected");
        return {};
    }
    {
        std::lock_guard<std::mutex> lock(g_counterMutex);
        p.connectionSerialNumber = quint16(++g_serialCounter);
        if (connectionType(p.o2tNetworkConnectionParams) == 1)
            p.o2tNetworkConnectionId = ++g_o2tCounter;
        if (connectionType(p.t2oNetworkConnectionParams) == 2) {
            if (!g_t2oSeeded) {
                // The random upper half makes it unlikely that a new process repeats the ids of
                // the last one. An m_random of 0x1234 makes the first id 0x12340001.
                g_t2oCounter = quint32(m_random) << 16;
                g_t2oSeeded = true;
            }
            p.t2oNetworkConnectionId = ++g_t2oCounter;
        }
    }
    // Taken before the header bytes are added below, so these stay the sizes of the bare data.
    // With 32 bytes, a sequence count and a run/idle header, the request says 38 while o2tDataSize
    // remains 32.
    const int o2tSize = int(p.o2tNetworkConnectionParams & 0x1FF);
    const int t2oSize = int(p.t2oNetworkConnectionParams & 0x1FF);
    p.connectionPathSize = quint8((p.connectionPath.size() + 1) / 2);
    // Transport class 0 has no sequence count; the other classes put two bytes in front of the
    // data.
    if (p.transportTypeTrigger & 0x03) {
        p.o2tNetworkConnectionParams += 2;
        p.t2oNetworkConnectionParams += 2;
    }
    if (p.o2tRealTimeFormat)
        p.o2tNetworkConnectionParams += 4;
    if (p.t2oRealTimeFormat)
        p.t2oNetworkConnectionParams += 4;
    const MessageRouterResponse response =
        m_router->sendRequest(session, ServiceCodes::ForwardOpen, EPath(6, 1), forwardOpenRequestData(p));
    if (response.generalStatus != 0) {
        logRouterError(response);
        return {};
    }
    ByteReader r(response.data);
    auto connection = std::make_shared<IOConnection>();
    // The ids and intervals that count are those of the reply, since the adapter may assign others
    // than were asked for. The reads follow the reply's layout, and the values skipped must still
    // be read: 4+4+2+2+4+4+4+2 = 26 bytes.
    connection->o2tId = r.u32();
    connection->t2oId = r.u32();
    connection->serialNumber = r.u16();
    (void)r.u16();
    (void)r.u32();
    connection->o2tApi = r.u32();
    connection->t2oApi = r.u32();
    (void)r.u16();
    if (r.failed()) {
        eipLog(1, "forwardOpen: reply shorter than 26 bytes");
        return {};
    }
    eipLog(3, "Open IO connection O2T_ID=%u T2O_ID=%u SerialNumber %u", connection->o2tId, connection->t2oId,
           connection->serialNumber);
    connection->multiplierValue = quint8(4u << p.connectionTimeoutMultiplier);
    connection->transportTypeTrigger = p.transportTypeTrigger;
    connection->o2tRealTimeFormat = p.o2tRealTimeFormat;
    connection->t2oRealTimeFormat = p.t2oRealTimeFormat;
    connection->connectionPath = p.connectionPath;
    connection->originatorVendorId = p.originatorVendorId;
    connection->originatorSerialNumber = p.originatorSerialNumber;
    connection->o2tDataSize = o2tSize;
    connection->t2oDataSize = t2oSize;
    // Bit 0x200 marks a variable size; only fixed connections have their lengths checked.
    connection->o2tFixed = !(p.o2tNetworkConnectionParams & 0x200);
    connection->t2oFixed = !(p.t2oNetworkConnectionParams & 0x200);
    const EndPoint remote = session->getRemoteEndPoint();
    // Used unless the adapter names another address in its reply.
    EndPoint target(remote.host(), m_implicitPort);
    for (const CommonPacketItem &item : response.additionalPacketItems) {
        sockaddr_in address{};
        if (item.typeId != 0x8000 || !item.socketAddress(&address))
            continue;
        // An address of zero means the adapter gave only a port, so the host stays that of the
        // session.
        if (address.sin_addr.s_addr == 0)
            target = EndPoint(remote.host(), ntohs(address.sin_port));
        else
            target = EndPoint(address);
        break;
    }
    connection->sendSocket = std::make_unique<sockets::UDPSocket>(target);
    // acceptsDatagram compares senders with this address, so input is taken only from where the
    // output goes.
    connection->adapterAddress = target.address().sin_addr;
    eipLog(3, "Open UDP socket to send data to %s", target.text().constData());
    if (onOpened)
        onOpened(connection);
    if (!m_lock) {
        eipLog(1, "ConnectionManager map lock is unavailable");
        return {};
    }
    // Held to the end, so that the test for a duplicate id and the insertion are one step. On a
    // duplicate the connection already filed stays.
    QMutexLocker lock(m_lock);
    if (!findOrCreateSocket(EndPoint("0.0.0.0", m_implicitPort))) {
        eipLog(1, "findOrCreateSocket failed for implicit messaging");
        return {};
    }
    if (m_connections.count(connection->t2oId)) {
        eipLog(1, "Connection with T2O_ID=%u already exists.", connection->t2oId);
        return {};
    }
    m_connections[connection->t2oId] = connection;
    return connection;
}

// The caller must hold m_lock. One socket serves all connections on an end point. A failed bind is
// not stored, so the next call tries again.
std::shared_ptr<sockets::UDPBoundSocket> ConnectionManager::findOrCreateSocket(const EndPoint &endPoint)
{
    auto it = m_sockets.find(endPoint);
    if (it != m_sockets.end())
        return it->second;
    auto socket = std::make_shared<sockets::UDPBoundSocket>(endPoint);
    if (!socket->isOpen()) {
        eipLog(1, "Cannot bind implicit UDP socket on %s", endPoint.text().constData());
        return {};
    }
    socket->setBeginReceiveHandler([this](sockets::BaseSocket &s) { receiveDatagram(s); });
    m_sockets[endPoint] = socket;
    return socket;
}

void ConnectionManager::receiveDatagram(sockets::BaseSocket &socket)
{
    quint32 suppressed = 0;
    if (!socket.Receive(2048, m_buffer)) {
        if (g_recvFailed.pass(&suppressed))
            eipLog(2, "implicit UDP recv failed [suppressed=%u]", suppressed);
        return;
    }
    CommonPacket cpf;
    cpf.decode(m_buffer);
    if (cpf.items.size() < 2) {
        if (g_malformed.pass(&suppressed))
            eipLog(2, "Malformed implicit packet with %u common packet items [suppressed=%u]",
                   unsigned(cpf.items.size()), suppressed);
        return;
    }
    if (cpf.items[0].data.size() < 4)
        return;
    ByteReader address(cpf.items[0].data);
    const quint32 id = address.u32();
    const quint32 sequence = address.u32();
    // The copied pointer keeps the connection alive after the lock is gone, so its callback can
    // run unlocked and another thread may close the connection meanwhile.
    IOConnectionPtr connection;
    {
        QMutexLocker lock(m_lock);
        auto it = m_connections.find(id);
        if (it != m_connections.end())
            connection = it->second;
    }
    if (!connection) {
        if (g_unknown.pass(&suppressed))
            eipLog(2, "Received data from unknown connection T2O_ID=%u [suppressed=%u]", id, suppressed);
        return;
    }
    // This handler is installed only on the UDP sockets made by findOrCreateSocket, which is what
    // the cast relies on.
    const auto &sender = static_cast<sockets::UDPSocket &>(socket).lastSender();
    if (!connection->acceptsDatagram(sender, sequence)) {
        if (g_foreign.pass(&suppressed))
            eipLog(2, "Dropped implicit data for T2O_ID=%u from %s: not the adapter or not newer [suppressed=%u]",
                   id, EndPoint(sender).text().constData(), suppressed);
        return;
    }
    connection->notifyReceiveData(cpf.items[1].data);
    // If the map entry was erased meanwhile, this is the last reference, and the connection is
    // then destroyed under the lock.
    QMutexLocker lock(m_lock);
    connection.reset();
}

// One round of work: wait for datagrams up to the timeout, then give each connection its turn.
// Outputs go out only from here, so the rate of calls limits how punctual they are.
void ConnectionManager::handleConnections(int timeoutMs)
{
    // A copy of the list, so the wait below doesn't hold the lock and block other threads.
    std::vector<std::shared_ptr<sockets::BaseSocket>> sockets;
    {
        QMutexLocker lock(m_lock);
        for (const auto &entry : m_sockets)
            sockets.push_back(entry.second);
    }
    const bool ok = sockets::selectSockets(sockets, timeoutMs);
    {
        QMutexLocker lock(m_lock);
        sockets.clear();
    }
    // A failed select skips the sending and the timeout checks of this round.
    if (!ok)
        return;
    std::vector<std::pair<quint32, IOConnectionPtr>> connections;
    {
        QMutexLocker lock(m_lock);
        // Another copy, because callbacks run without the lock and the loop erases from the map.
        connections.assign(m_connections.begin(), m_connections.end());
    }
    for (const auto &[id, connection] : connections) {
        if (connection->notifyTime())
            continue;
        QMutexLocker lock(m_lock);
        auto it = m_connections.find(id);
        // The id may have been closed, or reused by a new connection, since the copy was made.
        // Comparing the pointers keeps the newcomer in the map.
        if (it == m_connections.end() || it->second != connection)
            continue;
        // When the queue is full the connection is still removed, but no record of it is kept.
        if (int(m_pendingClose.size()) < kPendingCloseLimit)
            m_pendingClose.push_back(closeRecord(*connection));
        m_connections.erase(it);
    }
}

// Copies all that a close request needs, so the record stays usable once the connection is gone.
ForwardCloseRecord ConnectionManager::closeRecord(const IOConnection &c)
{
    return ForwardCloseRecord{c.sendSocketHost(), c.connectionPath, quint16(c.serialNumber), c.originatorVendorId,
                              c.originatorSerialNumber, c.t2oId};
}

bool ConnectionManager::hasOpenConnections()
{
    if (!m_lock)
        return false;
    QMutexLocker lock(m_lock);
    return !m_connections.empty();
}

int ConnectionManager::connectionCount()
{
    QMutexLocker lock(m_lock);
    return int(m_connections.size());
}

// Hands out the oldest record first. On false, *record is left as it was.
bool ConnectionManager::takePendingClose(ForwardCloseRecord *record)
{
    QMutexLocker lock(m_lock);
    if (m_pendingClose.empty())
        return false;
    *record = m_pendingClose.front();
    m_pendingClose.pop_front();
    return true;
}

// The connection is looked up under the lock, but the request goes out without it, so a slow
// adapter doesn't hold up the other threads. The entry is erased whatever the adapter answers.
void ConnectionManager::forwardClose(const SessionPtr &session, const std::weak_ptr<IOConnection> &weak)
{
    if (!m_lock) {
        eipLog(1, "ConnectionManager map lock is unavailable");
        return;
    }
    ForwardCloseRecord record;
    {
        QMutexLocker lock(m_lock);
        // Declared after the lock and therefore released before it, so even a last reference ends
        // under the mutex.
        const IOConnectionPtr connection = weak.lock();
        if (!connection) {
            lock.unlock();
            eipLog(2, "Attempt to close an already closed connection");
            return;
        }
        record = closeRecord(*connection);
    }
    sendForwardClose(session, record);
    QMutexLocker lock(m_lock);
    m_connections.erase(record.t2oId);
}

// Works from the record alone and touches no map, so it needs no lock and also serves connections
// that have already timed out.
void ConnectionManager::sendForwardClose(const SessionPtr &session, const ForwardCloseRecord &record)
{
    eipLog(3, "Close connection T2O_ID=%u", record.t2oId);
    if (!session || !session->isConnected()) {
        eipLog(2, "Forward Close skipped because explicit session is unavailable. Removing local connection only");
        return;
    }
    QByteArray d;
    d.append(char(0));
    d.append(char(0));
    // The adapter finds the connection by these three values; the T2O id is used only for the log.
    putU16(d, record.connectionSerialNumber);
    putU16(d, record.originatorVendorId);
    putU32(d, record.originatorSerialNumber);
    d.append(char(record.connectionPath.size() / 2));
    d.append(char(0));
    d += record.connectionPath;
    const MessageRouterResponse response = m_router->sendRequest(session, ServiceCodes::ForwardClose, EPath(6, 1), d);
    if (response.generalStatus != 0)
        eipLog(2, "Failed to close the connection in target with error=0x%x. But the connection is removed from "
                  "ConnectionManager anyway",
               unsigned(response.generalStatus));
}

} // namespace eipScanner
