/*
 * Runs one shared serial link for the pages: requests wait in a queue, a timer sends them one at a
 * time, and replies are cut from the byte stream and shown on the frame they belong to. Pages
 * register their frames, and a module must be bound before anything leaves. The first send creates
 * a worker for the module's port, whose signals lead through com_messageReceive and readPort to
 * dispatchReply. There the command picks the frame class and the first payload byte picks the
 * port.
 */
#include "IoLink_Module.h"

#include "IoLinkInfoFrame_Ctrl.h"
#include "IoLinkParamFrame_Ctrl.h"
#include "IoLinkPortSetFrame_Ctrl.h"

#include <dunmeretool/link/uartthread.h>
#include <dunmeretool/model/modulebase.h>

#include <QDateTime>
#include <QEvent>
#include <QSerialPort>

namespace {

IoLink_Module *theLink = nullptr;
// File-wide rather than a member, so a link made after releaseInstance still keeps the pause after
// the last frame sent.
qint64 lastSendTime = 0;

// The largest reply (port information) and room for a few behind it.
constexpr int kLargestReply = 390;
constexpr int kBufferCap = 4 * 1024;

// Low byte first: 0x34 followed by 0x12 gives 0x1234. The caller must make sure that offset + 1
// lies inside the array.
quint16 littleEndian16(const QByteArray &bytes, int offset)
{
    return quint16(quint8(bytes.at(offset)) | (quint8(bytes.at(offset + 1)) << 8));
}

} // namespace

FrameStream IoLink_Module::newReceiveBuffer() { return FrameStream(FrameStream::FirstIntactEnd, kLargestReply, kBufferCap); }

IoLink_Module::IoLink_Module() : rxBuffer(newReceiveBuffer())
{
    startTimer(kIntervalMs, Qt::CoarseTimer);
}

IoLink_Module *IoLink_Module::instance()
{
    if (!theLink)
        theLink = new IoLink_Module;
    return theLink;
}

void IoLink_Module::releaseInstance()
{
    delete theLink;
    theLink = nullptr;
}

// Frames are keyed by their class's meta object, with four slots per class; registering the same
// class and port again replaces the earlier frame.
void IoLink_Module::registerFrame(Channel_Ctrl *frame)
{
    if (frame->port >= 4)
        return;
    auto slot = frames.find(frame->metaObject());
    if (slot == frames.end())
        slot = frames.insert(frame->metaObject(), {nullptr, nullptr, nullptr, nullptr});
    (*slot)[frame->port] = frame;
}

void IoLink_Module::sendRequest(quint8 command, const QByteArray &payload)
{
    // When 31 frames are already waiting, the new request is dropped without notice to the caller.
    if (queue.size() >= kQueueLimit)
        return;
    queue.append(ServiceFrame::build(kFrameClass, command, payload));
}

int IoLink_Module::replySize(quint8 command)
{
    // Indexed by command number: SetIoParams is 1 and gives 11, ReadPortInfo is 10 and gives 390.
    // A new command needs its size here, and a reply above 390 also needs a larger kLargestReply.
    static const int sizes[] = {0, 11, 13, 11, 22, 247, 12, 13, 81, 13, 390};
    return command < sizeof(sizes) / sizeof(sizes[0]) ? sizes[command] : 0;
}

bool IoLink_Module::event(QEvent *event)
{
    if (event->type() != QEvent::Timer)
        return QObject::event(event);
    sendNext();
    return true;
}

void IoLink_Module::sendNext()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The coarse timer may fire a little early: a tick 96 ms after the last send is skipped and
    // the frame goes out on the next one. Without a bound module the requests stay queued.
    if (now - lastSendTime < kIntervalMs || queue.isEmpty() || !boundModule)
        return;
    // The port is the bound module's as it is now: the user may choose it after a page asked first.
    if (worker && worker->portName != boundModule->uartcom) {
        delete worker;
        worker = nullptr;
        // Half a reply from the old port must not be joined to bytes from the new one.
        rxBuffer.clear();
    }
    if (!worker) {
        worker = new uartthread(boundModule->uartcom, this);
        connect(worker->serialPort, &QSerialPort::readyRead, this, &IoLink_Module::com_messageReceive);
        connect(worker->serialPort, &QSerialPort::errorOccurred, this, &IoLink_Module::com_messageReceive);
    }
    worker->sendCommand(queue.takeFirst());
    // Opening the port can take longer than the interval: the pause counts from when the frame left.
    lastSendTime = QDateTime::currentMSecsSinceEpoch();
}

void IoLink_Module::com_messageReceive()
{
    if (!worker)
        return;
    QSerialPort *port = worker->serialPort;
    if (port->error() != QSerialPort::NoError) {
        // Clearing or closing a closed port reports an error of its own: that one must not come round again.
        if (port->isOpen()) {
            port->clear(QSerialPort::AllDirections);
            port->clearError();
            port->close();
        } else {
            port->clearError();
        }
        return;
    }
    readPort();
}

void IoLink_Module::com_messageError()
{
    if (worker)
        readPort();
}

void IoLink_Module::readPort()
{
    if (!worker->serialPort->isOpen())
        return;
    rxBuffer.append(worker->serialPort->readAll());
    // One read may complete several replies, or none; an empty array means no whole frame is left.
    for (QByteArray frame = takeFrame(); !frame.isEmpty(); frame = takeFrame())
        dispatchReply(frame);
}

Channel_Ctrl *IoLink_Module::frameFor(const QMetaObject &frameClass, quint8 port) const
{
    const auto slot = frames.constFind(&frameClass);
    return slot == frames.constEnd() ? nullptr : (*slot)[port];
}

void IoLink_Module::dispatchReply(const QByteArray &frame)
{
    if (frame.size() < 10 || quint8(frame.at(1)) != kFrameClass)
        return;
    const quint8 command = quint8(frame.at(2));
    // The exact length matters: the fixed payload offsets below, up to bytes 70 and 71 of a
    // parameter row, rely on it.
    if (command < SetIoParams || command > ReadPortInfo || frame.size() != replySize(command))
        return;
    const QByteArray payload = frame.mid(7, frame.size() - ServiceFrame::kOverhead);
    const quint8 port = quint8(payload.at(0));
    if (port >= 4)
        return;

    const auto result = [](bool ok) { return ok ? tr("成功") : tr("失败"); };
    if (command <= WriteIsdu) {
        auto *settings = qobject_cast<IoLinkPortSetFrame_Ctrl *>(frameFor(IoLinkPortSetFrame_Ctrl::staticMetaObject, port));
        if (!settings)
            return;
        switch (command) {
        case SetIoParams:
            settings->appendInfo(tr("输入输出参数设置") + result(payload.at(1) == 0), payload.at(1) != 0);
            break;
        case ReadIoParams:
            settings->appendInfo(tr("读取输入输出参数成功!"), false);
            settings->showIoParams(payload);
            break;
        case SetPortConfig:
            settings->appendInfo(tr("IoLink端口设置") + result(payload.at(1) == 0), payload.at(1) != 0);
            break;
        case ReadPortConfig:
            settings->appendInfo(tr("读取端口参数成功!"), false);
            settings->showPortConfig(payload);
            break;
        case ReadIsdu:
            settings->showIsduData(payload);
            break;
        default: {
            // WriteIsdu lands here, the one command up to 6 without a case of its own; its status
            // takes two bytes, and 0 means success.
            const quint16 status = littleEndian16(payload, 1);
            settings->appendInfo(tr("设置ISDU") + (status == 0 ? tr("成功") : tr("失败 ") + QString::number(status)),
                                 status != 0);
            break;
        }
        }
        return;
    }
    if (command == ReadPortInfo) {
        if (auto *info = qobject_cast<IoLinkInfoFrame_Ctrl *>(frameFor(IoLinkInfoFrame_Ctrl::staticMetaObject, port)))
            info->showPortInfo(payload);
        return;
    }
    auto *rows = qobject_cast<IoLinkParamFrame_Ctrl *>(frameFor(IoLinkParamFrame_Ctrl::staticMetaObject, port));
    if (!rows)
        return;
    if (command == ReadParamRow)
        rows->showRowRead(payload.left(70), littleEndian16(payload, 70));
    else if (command == TestParamRow)
        rows->showRowTest(port, quint8(payload.at(1)), littleEndian16(payload, 2));
    else
        rows->showRowSave(port, quint8(payload.at(1)), littleEndian16(payload, 2));
}
