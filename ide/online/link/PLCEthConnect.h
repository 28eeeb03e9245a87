#pragma once

#include "PLCConnect.h"

#include <QHostAddress>

class QTcpSocket;
class QUdpSocket;

// The network transport of the PLC link: frames over TCP, the raw channel as
// UDP datagrams to the same port, pushed data on a second UDP socket.
class PLCEthConnect : public PLCConnect
{
    Q_OBJECT
public:
    static constexpr int DevicePort = 47890;

    PLCEthConnect(const QString &host, int port, QObject *parent = nullptr);
    ~PLCEthConnect() override;

    bool sendFrame(const QByteArray &frame) override;
    int receiveFrame(QByteArray &out, int maxLength) override;
    bool sendRaw(const QByteArray &bytes) override;
    int receiveRaw(QByteArray &out) override;
    bool open() override;
    bool close() override;
    bool connectDevice() override;
    bool isLinkOpen() const override;
    bool setConnectParams(const QStringList &params) override;
    QStringList connectParams() const override;
    void moveSocketsToThread(QThread *thread) override;
    void connectSocketSignals() override;
    void closePushSocket() override;
    quint16 localPort() const override;

    int port() const { return m_port; }

private:
    bool isFromDevice(const QHostAddress &sender) const;
    void readPushDatagrams();

    QTcpSocket *m_frameSocket = nullptr;
    QUdpSocket *m_rawSocket = nullptr;
    QHostAddress m_deviceAddress;
    int m_port = 0;
    QUdpSocket *m_pushSocket = nullptr;
};
