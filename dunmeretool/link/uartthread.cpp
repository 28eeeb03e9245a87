/*
 * Talks to a module over a serial line by writing a request and blocking until a reply of the
 * expected type is complete or the time runs out. The scan and the download each open the port,
 * begin with an "R" request and close the port when done. Commands and monitor requests wait for
 * no reply and leave the port open for the next one. Results go out as signals, and recvData holds
 * a reply only until the next read clears it.
 */
#include "uartthread.h"

#include "ModuleLink.h"
#include "ServiceFrame.h"

#include <foundation/widgets/DroppedInput.h>

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QSerialPort>

namespace {

// The total is checked only between waits, so a read begun at 4999 ms can last until about 5300
// ms.
constexpr int kReplyTotalMs = 5000;
constexpr int kReplySilenceMs = 300;
constexpr int kWriteMs = 10;
// What the line needs for a piece at 115200 baud, with room.
constexpr int kFlushMs = 1000;

const QByteArray kCrLf("\r\n");

void configure(QSerialPort &port, const QString &name)
{
    port.setPortName(name);
    port.setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}

// Every byte handed to the port and gone out on the line.
bool writeWhole(QSerialPort &port, const QByteArray &bytes)
{
    // write only queues the bytes; the loop below waits until they have left the buffer. A 48-byte
    // piece is 480 bits with start and stop bits, about 4.2 ms at 115200 baud.
    if (port.write(bytes) != bytes.size())
        return false;
    while (port.bytesToWrite() > 0)
        if (!port.waitForBytesWritten(kFlushMs))
            return false;
    return true;
}

} // namespace

uartthread::uartthread(const QString &port, QObject *parent)
    : QObject(parent), serialPort(new QSerialPort), portName(port)
{
    configure(*serialPort, port);
}

uartthread::~uartthread()
{
    closePort();
    // The port was created without a parent, so nothing else deletes it.
    delete serialPort;
}

// Three rules decide by type: the end marker, at least one byte, or the reset notice. An unknown
// type never completes, so its read ends by silence, the total time or the cap.
bool uartthread::replyComplete(int type, const QByteArray &collected)
{
    if (collected.isEmpty())
        return false;
    switch (type) {
    case 0:
    case 2:
    case 6:
    case 7:
        return collected.contains(ModuleLinkText::endOfReply);
    case 1:
    case 4:
    case 5:
        return true;
    case 8:
        return collected.contains(ModuleLinkText::resetNotice);
    default:
        return false;
    }
}

bool uartthread::readReply(int type)
{
    // Clearing both first means a failed read leaves recvData empty instead of holding the reply
    // before.
    recvAccum.clear();
    recvData.clear();
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < kReplyTotalMs) {
        if (!serialPort->waitForReadyRead(kReplySilenceMs))
            break;
        QByteArray chunk = serialPort->readAll();
        while (serialPort->bytesAvailable() > 0)
            chunk.append(serialPort->readAll());
        if (chunk.isEmpty())
            continue;
        recvAccum.append(chunk);
        // Checked before completeness, so a reply over the cap fails even when its end marker is
        // present.
        if (recvAccum.size() > kModuleReplyCap) {
            qDebug().noquote() << QStringLiteral("[VoRuze][Uart][Prm] reply over %1B refused type=%2")
                                      .arg(kModuleReplyCap)
                                      .arg(type);
            recvAccum.clear();
            return false;
        }
        qDebug().noquote() << QStringLiteral("[VoRuze][Uart][Prm] uartread type=%1 chunk=%2B accum=%3B hasEnd=%4")
                                  .arg(type)
                                  .arg(chunk.size())
                                  .arg(recvAccum.size())
                                  .arg(recvAccum.contains(ModuleLinkText::endOfReply) ? 1 : 0);
        if (replyComplete(type, recvAccum)) {
            recvData = recvAccum;
            qDebug().noquote()
                << QStringLiteral("[VoRuze][Uart][Prm] complete type=%1 total=%2B").arg(type).arg(recvData.size());
            return true;
        }
    }
    if (replyComplete(type, recvAccum)) {
        recvData = recvAccum;
        return true;
    }
    qDebug().noquote()
        << QStringLiteral("[VoRuze][Uart][Prm] uartread FAIL type=%1 accum=%2B").arg(type).arg(recvAccum.size());
    return false;
}

bool uartthread::sendAndRead(const QByteArray &bytes, int type)
{
    // No reply is awaited when the write failed, which saves the silence timeout.
    return writeWhole(*serialPort, bytes) && readReply(type);
}

void uartthread::readModule()
{
    if (serialPort->open(QIODevice::ReadWrite)) {
        // Drops bytes left in the buffers, which would otherwise count as part of the first reply.
        serialPort->clear(QSerialPort::AllDirections);
        if (sendAndRead(QByteArray("R") + kCrLf, 0)) {
            // Emitted before the next request, because that read clears recvData.
            emit Sendmodule(recvData);
            if (sendAndRead(QByteArray("G") + kCrLf, 7))
                emit SendmodulePrm(recvData);
        }
    }
    closePort();
}

// Opens the port but never closes it; downloadParameters does that on success and failure alike.
bool uartthread::exchangeBlock(const QByteArray &block)
{
    if (!serialPort->open(QIODevice::ReadWrite) || !sendAndRead(QByteArray("R") + kCrLf, 0))
        return false;
    QByteArray header("P");
    // The header announces the length in four bytes: a block of 100 bytes sends 00 00 00 64 after
    // the "P", then pieces of 48, 48 and 4 bytes.
    appendBigEndian32(header, quint32(block.size()));
    if (!sendAndRead(header + kCrLf, 4))
        return false;
    // A long block must not freeze the window: it repaints between pieces, the user's input dropped, so that
    // no second download starts during this one.
    const DroppedInput dropped;
    for (int sent = 0; sent < block.size(); sent += chunkSize) {
        // Each piece waits for its answer before the next is sent, and the first failure ends the
        // download.
        if (!sendAndRead(block.mid(sent, chunkSize), 5))
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

void uartthread::downloadParameters(const QByteArray &block)
{
    const bool done = exchangeBlock(block);
    emit SendCurstate(portName + (done ? tr("#下载成功") : tr("#下载出错")));
    // Closed before finished is emitted, so a directly connected slot can open the port again.
    closePort();
    emit finished();
}

void uartthread::sendRaw(const QByteArray &frame)
{
    {
        // A probe that can open the line means our own handle no longer holds it
        // (the device was plugged in again): start over with a fresh open.
        QSerialPort probe;
        configure(probe, portName);
        if (probe.open(QIODevice::ReadWrite)) {
            probe.close();
            serialPort->clear(QSerialPort::AllDirections);
            serialPort->clearError();
            serialPort->close();
        }
    }
    // Reuses the handle if it is still open. If the port cannot be opened, the frame is dropped
    // without a signal.
    if (!serialPort->isOpen() && !serialPort->open(QIODevice::ReadWrite))
        return;
    serialPort->write(frame);
    // 10 ms covers about 115 bytes at 115200 baud; the result is not reported to the caller.
    serialPort->waitForBytesWritten(kWriteMs);
}

void uartthread::sendCommand(const QByteArray &payload) { sendRaw(QByteArray("C") + payload); }

void uartthread::sendMonitorFrame(const QByteArray &frame)
{
    QByteArray bytes = QByteArray("D") + frame;
    // Appended after the "D" is in place, so the check is given the letter as well as the frame.
    ServiceFrame::appendCheck(bytes);
    sendRaw(bytes);
}

void uartthread::sendMonitorRequest()
{
    if (!serialPort->isOpen() && !serialPort->open(QIODevice::ReadWrite))
        return;
    serialPort->write(QByteArray("M") + kCrLf);
    serialPort->waitForBytesWritten(kWriteMs);
}

void uartthread::closePort()
{
    // The guard lets callers close on every path, even after a failed open.
    if (serialPort->isOpen())
        serialPort->close();
}
