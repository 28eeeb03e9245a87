#include "TCPThread.h"

#include "ModuleLink.h"
#include "sTcpSocket.h"

#include <dunmeretool/model/menubase.h>
#include <dunmeretool/model/module.h>

#include <QDebug>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

#include <memory>

namespace {

constexpr int kScanConnectMs = 400;
constexpr int kUploadConnectMs = 200;
constexpr int kDownloadConnectMs = 1500;
constexpr int kSwitchConnectMs = 2000;
constexpr int kFirmwareConnectMs = 2000;
constexpr int kFirmwareAttempts = 3;
constexpr int kFirmwarePiece = 512;
constexpr int kFirmwarePaceMs = 30;
constexpr int kFirmwareHeaderPauseMs = 1000;
// A module writes the image to its flash before it tells the tool: its word is awaited this long at
// most, and only its word, or its dropping the link, decides.
constexpr int kFirmwareVerdictMs = 30000;
constexpr int kFirmwareVerdictPollMs = 20;
constexpr int kHeartbeatPieces = 51;
constexpr int kDatagramWriteMs = 10;
constexpr int kDatagramAnswerMs = 1500;
constexpr int kWriteMs = 1500;
constexpr qint32 kLargestPlugConfig = 16 << 20;
// A module that took the block keeps the connection until the tool closes
// it; one that drops it this soon has refused the block.
constexpr int kSettleMs = 50;

const QByteArray kCrLf("\r\n");

using SocketPtr = std::unique_ptr<sTcpSocket>;

bool connectSocket(QTcpSocket &socket, const QString &address, quint16 port, int timeoutMs)
{
    socket.connectToHost(address, port, QIODevice::ReadWrite);
    return socket.waitForConnected(timeoutMs);
}

// Connected and greeted, or null.
SocketPtr openCommandConnection(const QString &address, int timeoutMs)
{
    SocketPtr socket(new sTcpSocket);
    socket->setstate(CONNECTING);
    if (!connectSocket(*socket, address, moduleLinkPorts().command, timeoutMs) || !socket->waitread(CONNECTED))
        return nullptr;
    return socket;
}

void closeSocket(QTcpSocket &socket)
{
    socket.disconnectFromHost();
    socket.close();
}

// Every byte handed to the socket and sent, the peer still there.
bool writeWhole(QTcpSocket &socket, const QByteArray &bytes)
{
    if (socket.QAbstractSocket::state() != QAbstractSocket::ConnectedState)
        return false;
    if (socket.write(bytes) != bytes.size())
        return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kWriteMs))
            return false;
    return socket.QAbstractSocket::state() == QAbstractSocket::ConnectedState;
}

bool stillConnectedAfterSettle(QTcpSocket &socket)
{
    waitMs(kSettleMs);
    return socket.QAbstractSocket::state() == QAbstractSocket::ConnectedState;
}

QByteArray plugHeader(char command, int plugid, int subplugid, int length)
{
    QByteArray header;
    header.append(command);
    header.append(char(plugid));
    header.append(char(subplugid));
    appendBigEndian32(header, quint32(length));
    return header;
}

QString withState(const QString &address, const QString &state) { return address + state; }

} // namespace

TCPThread::TCPThread() = default;

TCPThread *TCPThread::startOnThread(const QList<module *> &couplers)
{
    auto *thread = new QThread;
    auto *worker = new TCPThread;
    worker->couplers = couplers;
    connect(worker, &TCPThread::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    worker->moveToThread(thread);
    thread->start(QThread::InheritPriority);
    return worker;
}

void TCPThread::Scanmodulestart(const QString &startip, const QString &endip)
{
    stopRequested.storeRelaxed(0);
    const QStringList start = startip.split(QLatin1Char('.'));
    const QStringList end = endip.split(QLatin1Char('.'));
    if (start.size() < 4 || end.size() < 4) {
        emit finished();
        return;
    }
    const QString network = start.mid(0, 3).join(QLatin1Char('.')) + QLatin1Char('.');
    const int last = end.at(3).toInt();
    for (int byte = start.at(3).toInt(); byte <= last && stopRequested.loadRelaxed() != 1; ++byte) {
        const QString address = network + QString::number(byte);
        emit SendCurIP(address);
        sTcpSocket socket;
        if (!hostAddress.isEmpty())
            socket.bind(QHostAddress(hostAddress), 0);
        socket.setstate(CONNECTING);
        if (connectSocket(socket, address, moduleLinkPorts().command, kScanConnectMs) && socket.waitread(CONNECTED)) {
            qDebug() << "Connected";
            socket.setstate(GETMODULEINFO);
            socket.write(QByteArray("R") + kCrLf);
            socket.flush();
            // A parameter reply belongs to the coupler its information reply made current:
            // without that reply it would land on the previous module's coupler.
            if (socket.waitread(MODULEINFO_DONE)) {
                emit Sendmodule(socket.recvData);
                socket.setstate(GETMODULEPRM);
                socket.write(QByteArray("G") + kCrLf);
                socket.flush();
                if (socket.waitread(MODULEPRM_DONE))
                    emit SendmodulePrm(socket.recvData);
            }
            socket.disconnectFromHost();
        }
        socket.close();
    }
    emit finished();
}

void TCPThread::UpParamte()
{
    for (module *coupler : qAsConst(couplers)) {
        const QString address = linkAddress(coupler->ip);
        emit SendCurIP(address);
        // A socket of its own for each coupler: nothing of one reply is left for the next.
        sTcpSocket socket;
        socket.setstate(CONNECTING);
        if (connectSocket(socket, address, moduleLinkPorts().command, kUploadConnectMs)
            && socket.waitread(CONNECTED)) {
            socket.setstate(GETMODULEINFO);
            socket.write(QByteArray("R") + kCrLf);
            socket.flush();
            if (socket.waitread(MODULEINFO_DONE))
                emit Sendmodule(socket.recvData);
        }
        closeSocket(socket);
    }
    emit finished();
}

void TCPThread::Monitor()
{
    if (SocketPtr socket = openCommandConnection(linkAddress(hostAddress), kSwitchConnectMs)) {
        socket->setstate(WAITACK);
        socket->write(QByteArray("M") + char(monitorArg1 & 0xFF) + char(monitorArg2 & 0xFF));
        socket->flush();
        closeSocket(*socket);
    }
    emit finished();
}

bool TCPThread::downloadParameterBlock(module *coupler, const QString &address)
{
    SocketPtr socket(new sTcpSocket);
    socket->setstate(CONNECTING);
    if (!connectSocket(*socket, address, moduleLinkPorts().command, kDownloadConnectMs)) {
        emit SendCurIP(withState(address, tr("#连接超时")));
        return false;
    }
    bool written = false;
    if (socket->waitread(CONNECTED)) {
        socket->setstate(WAITACK);
        socket->write(QByteArray("P") + kCrLf);
        socket->flush();
        written = socket->waitread(ACKED) && writeWhole(*socket, coupler->parameterBlock())
                  && stillConnectedAfterSettle(*socket);
    }
    emit SendCurIP(withState(address, written ? tr("#下载成功") : tr("#下载出错")));
    closeSocket(*socket);
    return written;
}

void TCPThread::DownParamter()
{
    for (module *coupler : qAsConst(couplers))
        if (coupler && coupler->downloadSelected)
            downloadParameterBlock(coupler, linkAddress(coupler->ip));
    emit finished();
}

int TCPThread::sendFirmwareImage(module *coupler)
{
    const QString address = linkAddress(coupler->ip);
    QTcpSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < kFirmwareAttempts && !connected; ++attempt) {
        socket.abort();
        connected = connectSocket(socket, address, moduleLinkPorts().firmware, kFirmwareConnectMs);
        if (!connected)
            closeSocket(socket);
    }
    if (!connected)
        return -1;
    if (!writeWhole(socket, coupler->firmwareHeader)) {
        closeSocket(socket);
        return -1;
    }
    waitMs(kFirmwareHeaderPauseMs);
    const QByteArray &image = coupler->firmwareImage;
    int sent = 0;
    int pieces = 0;
    bool plus = true;
    while (sent < image.size()) {
        if (!writeWhole(socket, image.mid(sent, kFirmwarePiece))) {
            logPrm(QStringLiteral("firmware stream to %1 broke after %2B").arg(address).arg(sent));
            closeSocket(socket);
            return -1;
        }
        sent += qMin(kFirmwarePiece, image.size() - sent);
        waitMs(kFirmwarePaceMs);
        if (++pieces % kHeartbeatPieces == 0) {
            emit SendCurIP(withState(address, tr("#下载中 %1").arg(plus ? QStringLiteral("+") : QStringLiteral("-"))));
            plus = !plus;
        }
    }
    closeSocket(socket);
    return 1;
}

void TCPThread::upgradeFirmware(module *coupler, const QString &address)
{
    SocketPtr socket(new sTcpSocket);
    socket->setstate(CONNECTING);
    if (!connectSocket(*socket, address, moduleLinkPorts().command, kDownloadConnectMs)) {
        emit SendCurIP(withState(address, tr("#连接超时")));
        return;
    }
    if (!socket->waitread(CONNECTED)) {
        emit SendCurIP(withState(address, tr("#下载出错")));
        closeSocket(*socket);
        return;
    }
    socket->setstate(WAITRESET);
    socket->write(QByteArray("f") + kCrLf);
    socket->flush();
    emit SendCurIP(withState(address, tr("#开始下载")));
    if (sendFirmwareImage(coupler) != 1) {
        emit SendCurIP(withState(address, tr("#下载出错")));
        closeSocket(*socket);
        return;
    }
    switch (awaitFirmwareVerdict(*socket, address)) {
    case FirmwareVerdict::Taken:
        emit SendCurIP(withState(address, tr("#下载完成")));
        coupler->firmwareImage.clear();
        break;
    case FirmwareVerdict::Refused:
        emit SendCurIP(withState(address, tr("#下载出错")));
        break;
    case FirmwareVerdict::Unknown:
        logPrm(QStringLiteral("firmware of %1: no word from the module within %2 ms").arg(address).arg(kFirmwareVerdictMs));
        emit SendCurIP(withState(address, tr("#模块未确认")));
        break;
    }
    closeSocket(*socket);
}

TCPThread::FirmwareVerdict TCPThread::awaitFirmwareVerdict(sTcpSocket &socket, const QString &address)
{
    // A module that is still busy is neither failed nor done: the row says it waits.
    emit SendCurIP(withState(address, tr("#等待模块确认")));
    QDeadlineTimer deadline(kFirmwareVerdictMs);
    for (;;) {
        // Bytes that came before the link ended are read first.
        if (socket.state == RESET_DONE)
            return FirmwareVerdict::Taken;
        if (socket.QAbstractSocket::state() != QAbstractSocket::ConnectedState)
            return FirmwareVerdict::Refused;
        if (deadline.hasExpired())
            return FirmwareVerdict::Unknown;
        waitMs(kFirmwareVerdictPollMs);
    }
}

void TCPThread::DownFirmware()
{
    for (module *coupler : qAsConst(couplers))
        if (coupler && coupler->firmwareSelected)
            upgradeFirmware(coupler, linkAddress(coupler->ip));
    emit finished();
}

int TCPThread::DownPlugConfig(const QString &ip, int plugid, int subplugid, const QByteArray &data)
{
    SocketPtr socket = openCommandConnection(linkAddress(ip), kDownloadConnectMs);
    if (!socket)
        return -1;
    // The state is set before each write: the acknowledgement is read only inside the wait.
    auto acknowledged = [&socket](const QByteArray &bytes) {
        socket->setstate(WAITACK);
        socket->write(bytes);
        socket->flush();
        return socket->waitread(ACKED);
    };
    int result = acknowledged(plugHeader('C', plugid, subplugid, data.size())) ? 1 : -1;
    for (int sent = 0; result == 1 && sent < data.size(); sent += chunkSize)
        if (!acknowledged(data.mid(sent, chunkSize)))
            result = -1;
    closeSocket(*socket);
    return result;
}

int TCPThread::UploadPlugConfig(const QString &ip, int plugid, int subplugid, QByteArray &data)
{
    SocketPtr socket = openCommandConnection(linkAddress(ip), kUploadConnectMs);
    if (!socket)
        return -1;
    socket->setstate(GETMODULEINFO);
    socket->write(plugHeader('U', plugid, subplugid, 0).left(3));
    socket->flush();
    int result = -1;
    if (socket->waitread(MODULEINFO_DONE)) {
        socket->setstate(GETMODULEINFO);
        const QByteArray reply = socket->recvData;
        if (reply.contains(ModuleLinkText::sizeMarker) && reply.size() >= 8) {
            const qint32 announced = qint32((quint8(reply[4]) << 24) | (quint8(reply[5]) << 16)
                                            | (quint8(reply[6]) << 8) | quint8(reply[7]));
            // No plug configuration comes near the largest; a larger announcement is not waited for.
            const bool fits = announced >= 0 && announced <= kLargestPlugConfig;
            qint64 received = 0;
            while (fits && announced > 0 && received < announced && socket->waitread(MODULEINFO_DONE)) {
                socket->setstate(GETMODULEINFO);
                const QByteArray part = socket->recvData.left(socket->recvData.size() - 4);
                data.append(part);
                received += part.size();
            }
            result = fits && received == announced ? 1 : -1;
        }
    }
    closeSocket(*socket);
    return result;
}

int TCPThread::exchangeDatagram(const QString &ip, char command, int plugid, int subplugid, const QByteArray &data,
                                QByteArray *answer)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, moduleLinkPorts().datagramLocal))
        return -1;
    const QByteArray datagram = plugHeader(command, plugid, subplugid, data.size()) + data;
    const QHostAddress module(linkAddress(ip));
    socket.writeDatagram(datagram, module, moduleLinkPorts().datagramModule);
    socket.waitForBytesWritten(kDatagramWriteMs);
    // Strays from other senders are dropped; the module's reply is awaited for the rest of the time-out.
    const QDeadlineTimer deadline(kDatagramAnswerMs);
    forever {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            if (isFromModule(datagram, module, moduleLinkPorts().datagramModule)) {
                *answer = datagram.data();
                return 1;
            }
        }
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return -1;
    }
}

int TCPThread::udp_DownPlugConfig(const QString &ip, int plugid, int subplugid, const QByteArray &data)
{
    if (data.isEmpty())
        return -1;
    QByteArray answer;
    if (exchangeDatagram(ip, 'C', plugid, subplugid, data, &answer) != 1)
        return -1;
    return answer.contains(ModuleLinkText::datagramAck) ? 1 : -1;
}

int TCPThread::udp_UploadPlugConfig(const QString &ip, int plugid, int subplugid, QByteArray &data)
{
    QByteArray answer;
    if (exchangeDatagram(ip, 'U', plugid, subplugid, data, &answer) != 1)
        return -1;
    data = answer;
    return 1;
}

int TCPThread::writeNetworkSettings(const QString &ip, const QByteArray &block)
{
    SocketPtr socket = openCommandConnection(linkAddress(ip), kDownloadConnectMs);
    if (!socket)
        return -1;
    socket->setstate(WAITACK);
    socket->write(QByteArray("S") + kCrLf);
    socket->flush();
    const bool written = socket->waitread(ACKED) && writeWhole(*socket, block);
    closeSocket(*socket);
    return written ? 0 : -1;
}

void TCPThread::switchMonitor(const QString &ip, bool on)
{
    SocketPtr socket = openCommandConnection(linkAddress(ip), kSwitchConnectMs);
    if (!socket)
        return;
    socket->write(QByteArray("D") + char(0x00) + char(on ? 1 : 0));
    socket->flush();
    closeSocket(*socket);
}

void TCPThread::switchTemperatureCurve(const QString &ip, int periodIndex, int on)
{
    SocketPtr socket = openCommandConnection(ip, kSwitchConnectMs);
    if (!socket)
        return;
    socket->write(QByteArray("T") + char(periodIndex) + char(on));
    socket->flush();
    closeSocket(*socket);
}
