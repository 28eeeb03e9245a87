#pragma once

#include <QObject>
#include <QStringList>

// Writes a firmware package (and MACNEXT.DAT with it) to controllers one
// after the other, over an Ethernet link of its own per controller. Lives
// on a thread of its own; a batch holds that thread until it ends.
class FwUpgradeWorker : public QObject
{
    Q_OBJECT
public:
    explicit FwUpgradeWorker(QObject *parent = nullptr);

    // The controllers' link port; fixed for devices, another one in tests.
    void setDevicePort(quint16 port) { m_port = port; }

public slots:
    void runUpgrade(const QStringList &ips, const QByteArray &pkgData, uint pkgProductId,
                    const QByteArray &macNextData);

signals:
    void logMessage(const QString &text, bool isError);
    void deviceProgress(const QString &ip, int bytes, int total);
    void deviceFinished(const QString &ip, bool ok, const QString &detail);
    void batchFinished(int okCount, int failCount);

private:
    bool upgradeOne(const QString &ip, const QByteArray &pkgData, uint pkgProductId, const QByteArray &macNextData,
                    int total);

    quint16 m_port;
};
