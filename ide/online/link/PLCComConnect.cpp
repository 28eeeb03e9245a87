/*
 * Carries the link's bytes over one QSerialPort and leaves frame building, checking and retries to
 * the base class. Line settings reach the port in the constructor or through setConnectParams,
 * which closes it, so open must run before anything can be sent. A framed send first drops old
 * input, and its reply is then gathered in the base's receive buffer; the raw calls go past that
 * buffer. The hooks for a push channel do nothing here.
 */
#include "PLCComConnect.h"

#include <QSerialPort>

namespace {
constexpr int MinParams = 5;
constexpr int WriteWaitMs = 10;
constexpr int FrameLimitMs = 1000;
constexpr int RawQuietMs = 500;

// The list holds port name, baud rate, data bits, parity and stop bits in that order, and the
// caller must have checked that all five are there. Text that is not recognised falls back to 8
// data bits, no parity and one stop bit.
void applyLineSettings(QSerialPort &port, const QStringList &p)
{
    port.setPortName(p.at(0));
    port.setBaudRate(p.at(1).toInt());
    port.setDataBits(p.at(2) == QLatin1String("7") ? QSerialPort::Data7 : QSerialPort::Data8);
    if (p.at(3) == QLatin1String("Even"))
        port.setParity(QSerialPort::EvenParity);
    else if (p.at(3) == QLatin1String("Odd"))
        port.setParity(QSerialPort::OddParity);
    else
        port.setParity(QSerialPort::NoParity);
    port.setStopBits(p.at(4) == QLatin1String("2") ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}
}

PLCComConnect::PLCComConnect(const QStringList &params, QObject *parent)
    : PLCConnect(parent)
    , m_port(new QSerialPort)
{
    setConnectionKind(2);
    // Binary frames need all eight data bits, so the fallback line is 8E1.
    if (!setConnectParams(params))
        setConnectParams({QStringLiteral("com1"), QStringLiteral("19200"), QStringLiteral("8"),
                          QStringLiteral("Even"), QStringLiteral("1")});
}

PLCComConnect::~PLCComConnect()
{
    if (m_port->isOpen())
        m_port->close();
    delete m_port;
}

bool PLCComConnect::writeAll(const QByteArray &bytes)
{
    if (!m_port->isOpen())
        return false;
    if (m_port->write(bytes) != bytes.size())
        return false;
    // The bytes are queued either way; a short wait only lets them leave sooner.
    m_port->waitForBytesWritten(WriteWaitMs);
    return true;
}

bool PLCComConnect::sendFrame(const QByteArray &frame)
{
    if (!m_port->isOpen())
        return false;
    // Input left over from an earlier exchange would otherwise be cut out as the answer to this
    // frame.
    clearReceived();
    if (m_port->bytesAvailable() > 0)
        m_port->readAll();
    return writeAll(frame);
}

int PLCComConnect::receiveFrame(QByteArray &out, int maxLength)
{
    return receiveFrameFrom(*m_port, out, maxLength, FrameLimitMs);
}

bool PLCComConnect::sendRaw(const QByteArray &bytes)
{
    return writeAll(bytes);
}

int PLCComConnect::receiveRaw(QByteArray &out)
{
    if (!m_port->isOpen())
        return 0;
    // Each arrival starts the wait anew, so the reply counts as complete once 500 ms pass without
    // new bytes.
    while (m_port->waitForReadyRead(RawQuietMs)) {
    }
    out = m_port->readAll();
    return out.size();
}

bool PLCComConnect::open()
{
    clearReceived();
    return m_port->open(QIODevice::ReadWrite);
}

bool PLCComConnect::close()
{
    clearReceived();
    if (m_port->isOpen())
        m_port->close();
    return true;
}

bool PLCComConnect::connectDevice()
{
    // Only reports the port's state and never opens it: exchanges end with OpenFailed until open
    // has succeeded.
    return m_port->isOpen();
}

bool PLCComConnect::setConnectParams(const QStringList &params)
{
    if (params.size() < MinParams)
        return false;
    clearReceived();
    if (m_port->isOpen())
        m_port->close();
    applyLineSettings(*m_port, params);
    m_params = params;
    return true;
}

QStringList PLCComConnect::connectParams() const
{
    return m_params;
}

void PLCComConnect::moveSocketsToThread(QThread *thread)
{
    // The port has no parent, so it is moved along explicitly: after the move
    // every operation, the port's included, runs in the new thread.
    if (!thread || this->thread() == thread)
        return;
    // Qt lets an object be moved only from the thread it lives in, so this must be called from the
    // link's current thread.
    m_port->moveToThread(thread);
    moveToThread(thread);
}

void PLCComConnect::connectSocketSignals()
{
}

void PLCComConnect::closePushSocket()
{
}

quint16 PLCComConnect::localPort() const
{
    return 0;
}
