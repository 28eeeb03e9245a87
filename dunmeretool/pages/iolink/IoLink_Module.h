#pragma once

#include <dunmeretool/link/ServiceFrame.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>

#include <array>

class Channel_Ctrl;
class QMetaObject;
class modulebase;
class uartthread;

enum IoLinkCommand : quint8 {
    SetIoParams = 1,
    ReadIoParams = 2,
    SetPortConfig = 3,
    ReadPortConfig = 4,
    ReadIsdu = 5,
    WriteIsdu = 6,
    TestParamRow = 7,
    ReadParamRow = 8,
    SaveParamRow = 9,
    ReadPortInfo = 10,
};

// The one serial link of the process to an IO-Link master: queues the pages'
// requests, sends one per 100 ms and hands each reply to the frame of its page
// class and port.
class IoLink_Module : public QObject
{
    Q_OBJECT
public:
    static constexpr quint8 kFrameClass = 0x15;
    static constexpr int kQueueLimit = 31;
    static constexpr int kIntervalMs = 100;

    static IoLink_Module *instance();
    static void releaseInstance();

    void bindModule(modulebase *module) { boundModule = module; }
    void registerFrame(Channel_Ctrl *frame);
    void sendRequest(quint8 command, const QByteArray &payload);

    int queuedFrames() const { return queue.size(); }
    uartthread *serialWorker() const { return worker; }
    const FrameStream &receiveBuffer() const { return rxBuffer; }

    // The receive buffer the link reads into.
    static FrameStream newReceiveBuffer();
    // The reply's total size from start byte to check, 0 for an unknown command.
    static int replySize(quint8 command);

protected:
    bool event(QEvent *event) override;
    QByteArray takeFrame() { return rxBuffer.takeFrame(); }
    void dispatchReply(const QByteArray &frame);

protected slots:
    void com_messageReceive();
    void com_messageError();

private:
    IoLink_Module();
    ~IoLink_Module() override = default;
    void sendNext();
    void readPort();
    Channel_Ctrl *frameFor(const QMetaObject &frameClass, quint8 port) const;

    modulebase *boundModule = nullptr;
    uartthread *worker = nullptr;
    QHash<const QMetaObject *, std::array<Channel_Ctrl *, 4>> frames;
    QList<QByteArray> queue;
    FrameStream rxBuffer;
};
