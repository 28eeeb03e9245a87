#pragma once

#include <dunmeretool/link/ServiceFrame.h>

#include <QByteArray>
#include <QList>
#include <QObject>

class modulebase;
class uartthread;

// What both weighing pages share: the serial line to the module, its receive
// buffer, the queue of requests waiting for a poll tick and the count of ticks
// that brought no byte back.
class WeighSerialLink : public QObject
{
    Q_OBJECT
public:
    static constexpr quint8 kFrameClass = 0x14;
    // Six unanswered frames are tolerated; the tick after them disconnects.
    static constexpr int kUnansweredTicks = 5;

    explicit WeighSerialLink(QObject *parent = nullptr);
    ~WeighSerialLink() override;

    static QByteArray buildFrame(quint8 command, const QByteArray &payload);
    // The receive buffer the link reads into.
    static FrameStream newReceiveBuffer();
    // Single-precision floats, big-endian, as the module's frames carry them.
    static void appendFloat(QByteArray &out, double value);
    static float readFloat(const QByteArray &data, int offset);
    // At least 10 bytes, 0xA5, the weighing class and a size of the length field plus 9.
    static bool accepted(const QByteArray &frame);

    // A serial module gets a fresh line; any other has none, and nothing is sent.
    void open(const modulebase *module);
    // Closes the line and forgets what it held: bytes and requests belong to one connection.
    void close();
    bool isOpen() const { return worker != nullptr; }

    void send(const QByteArray &frame);
    void enqueue(const QByteArray &frame) { queue.append(frame); }
    QByteArray takeQueued() { return queue.isEmpty() ? QByteArray() : queue.takeFirst(); }
    bool queueEmpty() const { return queue.isEmpty(); }
    int queued() const { return queue.size(); }
    QByteArray nextFrame() { return buffer.takeFrame(); }
    // The first frame in bytes, which stay as they are.
    static QByteArray firstFrame(const QByteArray &bytes);
    const FrameStream &receiveBuffer() const { return buffer; }

    // Counts one tick; true when too many went by without a byte from the module.
    bool tickTimedOut() { return unanswered++ > kUnansweredTicks; }
    void resetTicks() { unanswered = 0; }
    bool connected = false;

signals:
    // Bytes arrived: the module is there. The frames among them follow as frameReceived.
    void bytesArrived();
    void frameReceived(const QByteArray &frame);

private:
    void readPort();

    uartthread *worker = nullptr;
    FrameStream buffer;
    QList<QByteArray> queue;
    int unanswered = 0;
};
