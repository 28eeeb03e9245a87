/*
 * Carries the weighing pages' serial traffic. Incoming bytes pass from readPort into a
 * FrameStream, which cuts them into frames; those that pass accepted go out as the frameReceived
 * signal. Outgoing frames either go straight to send or wait in the queue until the page takes one
 * on its tick. The worker pointer decides whether a line exists: open creates it after a close,
 * and close deletes it along with the pending bytes and requests.
 */
#include "WeighSerialLink.h"

#include <dunmeretool/link/uartthread.h>
#include <dunmeretool/model/modulebase.h>

#include <QSerialPort>

#include <cstring>

namespace {

// The largest reply, the channel parameters, is 39 body bytes; room for more.
constexpr int kLargestFrame = 512;
constexpr int kBufferCap = 4096;

} // namespace

FrameStream WeighSerialLink::newReceiveBuffer() { return FrameStream(FrameStream::LengthField, kLargestFrame, kBufferCap); }

WeighSerialLink::WeighSerialLink(QObject *parent) : QObject(parent), buffer(newReceiveBuffer()) {}

// The worker gets no parent, and close is where it is deleted, so the destructor must go through
// it.
WeighSerialLink::~WeighSerialLink() { close(); }

QByteArray WeighSerialLink::buildFrame(quint8 command, const QByteArray &payload)
{
    return ServiceFrame::build(kFrameClass, command, payload);
}

// Narrows to single precision and emits the high byte first: 1.0 has the bits 0x3F800000 and is
// appended as 3F 80 00 00.
void WeighSerialLink::appendFloat(QByteArray &out, double value)
{
    const float single = float(value);
    quint32 bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((bits >> shift) & 0xFF));
}

// Does no bounds check; the caller makes sure that offset + 4 bytes exist.
float WeighSerialLink::readFloat(const QByteArray &data, int offset)
{
    const uchar *d = reinterpret_cast<const uchar *>(data.constData()) + offset;
    const quint32 bits = (quint32(d[0]) << 24) | (quint32(d[1]) << 16) | (quint32(d[2]) << 8) | d[3];
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool WeighSerialLink::accepted(const QByteArray &frame)
{
    // The size test comes first because the reads of bytes 1 and 3 to 6 rely on it.
    if (frame.size() < 10 || frame.at(0) != ServiceFrame::kStart || quint8(frame.at(1)) != kFrameClass)
        return false;
    const uchar *d = reinterpret_cast<const uchar *>(frame.constData());
    // The length field counts the payload alone: a payload of one byte gives length 1 and a frame
    // of 10 bytes.
    const quint32 length = (quint32(d[3]) << 24) | (quint32(d[4]) << 16) | (quint32(d[5]) << 8) | d[6];
    return quint32(frame.size()) == length + ServiceFrame::kOverhead;
}

QByteArray WeighSerialLink::firstFrame(const QByteArray &bytes)
{
    // The cap grows with the input, so more than 4096 bytes can be passed in.
    FrameStream copy(FrameStream::LengthField, kLargestFrame, qMax(kBufferCap, int(bytes.size())));
    copy.append(bytes);
    return copy.takeFrame();
}

void WeighSerialLink::open(const modulebase *module)
{
    // Closing first releases a line still open and starts the module with an empty queue and a
    // tick count of zero.
    close();
    if (module->connesttype != modulebase::CONNEST_UART)
        return;
    worker = new uartthread(module->uartcom);
    connect(worker->serialPort, &QSerialPort::readyRead, this, &WeighSerialLink::readPort);
}

void WeighSerialLink::close()
{
    // This state is reset even when no line exists, since requests can be queued and ticks counted
    // without one.
    unanswered = 0;
    connected = false;
    queue.clear();
    buffer.clear();
    if (!worker)
        return;
    worker->closePort();
    // readPort uses worker without a test, so the signal is cut before the pointer goes away.
    disconnect(worker->serialPort, nullptr, this, nullptr);
    delete worker;
    worker = nullptr;
}

void WeighSerialLink::send(const QByteArray &frame)
{
    // Without a line the frame is dropped silently, which lets the pages tick on without a test of
    // their own.
    if (worker)
        worker->sendCommand(frame);
}

void WeighSerialLink::readPort()
{
    const QByteArray bytes = worker->serialPort->readAll();
    if (bytes.isEmpty())
        return;
    // Any byte counts as a sign of life, even if no valid frame comes of it.
    unanswered = 0;
    // Emitted ahead of the frames, so a page has marked itself connected before it handles the
    // first reply.
    emit bytesArrived();
    buffer.append(bytes);
    // One read can complete several frames or none; an empty result ends the loop.
    for (QByteArray frame = buffer.takeFrame(); !frame.isEmpty(); frame = buffer.takeFrame())
        if (accepted(frame))
            emit frameReceived(frame);
}
