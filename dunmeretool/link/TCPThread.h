#pragma once

#include <QAtomicInt>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class module;
class sTcpSocket;

// The module link over the network. The scan, download and firmware dialogs
// run one on a thread of its own and drive it by queued signals; the pages
// create one on the GUI thread and call its operations, which block while
// pumping events.
class TCPThread : public QObject
{
    Q_OBJECT
public:
    TCPThread();

    // A worker for these couplers on a thread of its own, started; worker and
    // thread delete themselves when the worker's slot has finished.
    static TCPThread *startOnThread(const QList<module *> &couplers);

    // Plug configurations: 1 success, -1 failure.
    int writeNetworkSettings(const QString &ip, const QByteArray &block);
    void switchMonitor(const QString &ip, bool on);
    void switchTemperatureCurve(const QString &ip, int periodIndex, int on);
    // Streams the coupler's header and image to the firmware port: 1 when all
    // of it was written, -1 on no connection, a failed write or a disconnect.
    int sendFirmwareImage(module *coupler);

    QAtomicInt stopRequested{0};
    // The scan binds to this local address; Monitor sends to this module address.
    QString hostAddress;
    // The two bytes Monitor sends after 'M' (low byte of each).
    int monitorArg1 = 0;
    int monitorArg2 = 0;
    QList<module *> couplers;
    int chunkSize = 1000;

signals:
    void Sendmodule(const QByteArray &modulueinfo);
    void SendmodulePrm(const QByteArray &modulueinfo);
    void SendCurIP(const QString &modulueinfo);
    void finished();

public slots:
    void Scanmodulestart(const QString &startip, const QString &endip);
    // Reads the information of every coupler in the list, in order.
    void UpParamte();
    void DownParamter();
    int DownPlugConfig(const QString &ip, int plugid, int subplugid, const QByteArray &data);
    int UploadPlugConfig(const QString &ip, int plugid, int subplugid, QByteArray &data);
    int udp_DownPlugConfig(const QString &ip, int plugid, int subplugid, const QByteArray &data);
    int udp_UploadPlugConfig(const QString &ip, int plugid, int subplugid, QByteArray &data);
    void DownFirmware();
    void Monitor();

private:
    bool downloadParameterBlock(module *coupler, const QString &address);
    enum class FirmwareVerdict { Taken, Refused, Unknown };
    void upgradeFirmware(module *coupler, const QString &address);
    // After the image went out: what the module says of it on its command link.
    FirmwareVerdict awaitFirmwareVerdict(sTcpSocket &socket, const QString &address);
    int exchangeDatagram(const QString &ip, char command, int plugid, int subplugid, const QByteArray &data,
                         QByteArray *answer);
};
