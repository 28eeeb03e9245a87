#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSerialPort;

// The module link over a serial line. No thread of its own: its operations
// block the caller while they wait for the module.
class uartthread : public QObject
{
    Q_OBJECT
public:
    explicit uartthread(const QString &port, QObject *parent = nullptr);
    ~uartthread() override;

    // The serial scan: emits Sendmodule, then SendmodulePrm.
    void readModule();
    // Reports "<port>#下载成功" only after the last piece was acknowledged.
    void downloadParameters(const QByteArray &block);
    void sendCommand(const QByteArray &payload);
    // 'D', the frame and its 16-bit check, high byte first.
    void sendMonitorFrame(const QByteArray &frame);
    void sendIoCommand(const QByteArray &payload) { sendMonitorFrame(payload); }
    void sendMonitorRequest();
    void stopMonitor() { closePort(); }
    void closePort();

    // Whether the bytes collected so far complete a reply of that type.
    static bool replyComplete(int type, const QByteArray &collected);

    QSerialPort *serialPort;
    QByteArray recvData;
    QByteArray recvAccum;
    QString portName;
    int chunkSize = 48;

signals:
    void Sendmodule(const QByteArray &modulueinfo);
    void SendmodulePrm(const QByteArray &modulueinfo);
    void finished();
    void SendCurstate(const QString &modulueinfo);
    void Sendmonitor(const QByteArray &modulueinfo);

private:
    bool readReply(int type);
    bool sendAndRead(const QByteArray &bytes, int type);
    bool exchangeBlock(const QByteArray &block);
    void sendRaw(const QByteArray &frame);
};
