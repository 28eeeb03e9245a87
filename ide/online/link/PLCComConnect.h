#pragma once

#include "PLCConnect.h"

class QSerialPort;

// The serial transport of the PLC link: frames and the raw channel share one
// line; there is no push channel.
class PLCComConnect : public PLCConnect
{
    Q_OBJECT
public:
    explicit PLCComConnect(const QStringList &params, QObject *parent = nullptr);
    ~PLCComConnect() override;

    bool sendFrame(const QByteArray &frame) override;
    int receiveFrame(QByteArray &out, int maxLength) override;
    bool sendRaw(const QByteArray &bytes) override;
    int receiveRaw(QByteArray &out) override;
    bool open() override;
    bool close() override;
    bool connectDevice() override;
    bool setConnectParams(const QStringList &params) override;
    QStringList connectParams() const override;
    void moveSocketsToThread(QThread *thread) override;
    void connectSocketSignals() override;
    void closePushSocket() override;
    quint16 localPort() const override;

    // The applied line settings, for the settings dialog and tests.
    const QSerialPort *serialPort() const { return m_port; }

private:
    bool writeAll(const QByteArray &bytes);

    QSerialPort *m_port = nullptr;
    QStringList m_params;
};
