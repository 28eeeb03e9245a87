#include "FwUpgradeWorker.h"

#include "DeviceScan.h"
#include "FirmwarePackage.h"

#include <online/link/PLCEthConnect.h>

FwUpgradeWorker::FwUpgradeWorker(QObject *parent) : QObject(parent), m_port(DeviceScan::kDevicePort) {}

void FwUpgradeWorker::runUpgrade(const QStringList &ips, const QByteArray &pkgData, uint pkgProductId,
                                 const QByteArray &macNextData)
{
    const int total = pkgData.size() + macNextData.size();
    int succeeded = 0;
    int failed = 0;
    for (const QString &ip : ips) {
        if (upgradeOne(ip, pkgData, pkgProductId, macNextData, total))
            ++succeeded;
        else
            ++failed;
    }
    emit batchFinished(succeeded, failed);
}

bool FwUpgradeWorker::upgradeOne(const QString &ip, const QByteArray &pkgData, uint pkgProductId,
                                 const QByteArray &macNextData, int total)
{
    emit logMessage(tr("Upgrading %1 ...").arg(ip), false);
    emit deviceProgress(ip, 0, total);
    auto fail = [&](const QString &detail, const QString &logged) {
        emit deviceFinished(ip, false, detail);
        emit logMessage(logged, true);
        return false;
    };
    PLCEthConnect link(ip, m_port);
    if (!link.open())
        return fail(tr("Connect failed"), tr("[%1] Connect failed").arg(ip));
    QByteArray info;
    if (link.readInfo(info) != 0) {
        link.close();
        return fail(tr("Failed to read device info"), tr("[%1] Failed to read device info").arg(ip));
    }
    const quint32 deviceId = DeviceScan::productIdOfInfo(info);
    if (deviceId == 0) {
        link.close();
        return fail(tr("Device product ID not found"), tr("[%1] Device product ID not found").arg(ip));
    }
    if (deviceId != pkgProductId) {
        link.close();
        const QString detail =
            tr("Product ID mismatch (device=0x%1, package=0x%2)").arg(formatProductId(deviceId), formatProductId(pkgProductId));
        return fail(detail, tr("[%1] %2").arg(ip, detail));
    }
    connect(&link, &PLCConnect::sigProgress, this, [this, ip, total](int bytes) { emit deviceProgress(ip, bytes, total); });
    const QByteArray noPassword(16, '\0');
    int result = link.downloadFile(QStringLiteral("0:/FIRMWARE.PKG"), pkgData, true, false, noPassword);
    if (result != 0) {
        link.close();
        const QString text = PLCConnect::resultText(result);
        return fail(text, tr("[%1] Download failed: %2").arg(ip, text));
    }
    if (!macNextData.isEmpty()) {
        emit logMessage(tr("[%1] Writing MACNEXT.DAT ...").arg(ip), false);
        result = link.downloadFile(QStringLiteral("0:/MACNEXT.DAT"), macNextData, true, false, noPassword);
        if (result != 0) {
            link.close();
            const QString text = PLCConnect::resultText(result);
            return fail(text, tr("[%1] MACNEXT.DAT download failed: %2").arg(ip, text));
        }
    }
    link.close();
    emit deviceProgress(ip, total, total);
    emit deviceFinished(ip, true, tr("Download OK"));
    emit logMessage(tr("[%1] Download OK").arg(ip), false);
    return true;
}
