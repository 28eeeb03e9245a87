#include "EipScanPayload.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipIoMapping.h>

#include <eip-scan-section/EipScanSectionWriter.h>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

constexpr int kSizeField = 511;

// A keyed vendor id stands in for a missing originator vendor.
void takeKeyedVendor(EipConnectionParameters &p, const EipElectronicKeying &k)
{
    quint32 vendor = 0;
    if (k.checkVendorId && eipScanKeyingNumber(k.vendorId, 0xFFFF, &vendor))
        p.takeKeyedVendor(quint16(vendor));
}

quint32 typeBits(int type)
{
    return type == 1 ? 0x4800u : type == 2 ? 0x2800u : 0x0800u;
}

// The keying is sent where a check is on with a value, or to switch the strict check off.
std::optional<EipScanKeying> scanKeying(const EipElectronicKeying &k)
{
    auto sent = [](bool on, const QString &text) { return on ? text : QString(); };
    EipScanKeying s;
    s.compatible = k.mode == 0;
    s.deviceType = sent(k.checkDeviceType, k.deviceType);
    s.vendorId = sent(k.checkVendorId, k.vendorId);
    s.productCode = sent(k.checkProductCode, k.productCode);
    s.majorRevision = sent(k.checkMajorRevision, k.majorRevision);
    s.minorRevision = sent(k.checkMinorRevision, k.minorRevision);
    if (!s.compatible && s == EipScanKeying())
        return std::nullopt;
    return s;
}

bool isMappingKey(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    bool first = false, third = false;
    parts.at(0).toInt(&first);
    parts.at(2).toInt(&third);
    return first && third && (parts.at(1) == QLatin1String("O") || parts.at(1) == QLatin1String("I"));
}

QVector<EipScanIoMapEntry> scanIoMap(const EipDeviceItem *d)
{
    QVector<EipScanIoMapEntry> entries;
    if (d->ioPlcMapping.isEmpty())
        return entries;
    for (const EipIoMapRow &row : collectMappingRows(d)) {
        const QString address = d->ioPlcMapping.value(row.key).trimmed();
        if (address.isEmpty() || !isMappingKey(row.key))
            continue;
        entries.append({row.key.section(QLatin1Char(':'), 1, 1) == QLatin1String("O"),
                        eipScannerAddress(address, row.type), row.type});
    }
    return entries;
}

EipScanConnection scanConnection(const EipDeviceItem *d, const EipConnection &c)
{
    EipScanConnection s;
    s.name = c.name;
    s.o2tConnectionKey = c.o2tConnectionKey;
    s.t2oConnectionKey = c.t2oConnectionKey;
    s.targetConfigSize = quint32(qMax(c.effectiveTargetConfigSize(), 0));
    s.proxyConfigSize = quint32(qMax(c.effectiveProxyConfigSize(), 0));
    s.parameters = eipBuildForwardOpen(d->connectionParameters, c, d->keying);
    return s;
}

EipScanDevice scanDevice(const EipDeviceItem *d)
{
    EipScanDevice s;
    s.name = d->name;
    s.address = d->ip;
    if (d->userConnections.isEmpty()) {
        EipConnectionParameters p = d->connectionParameters;
        if (!d->connectionTemplates.isEmpty())
            p = eipBuildForwardOpen(p, d->connectionTemplates.first(), d->keying);
        else
            takeKeyedVendor(p, d->keying);
        s.parameters = p;
    }
    s.keying = scanKeying(d->keying);
    for (const EipConnection &c : d->userConnections)
        s.connections.append(scanConnection(d, c));
    s.ioMap = scanIoMap(d);
    s.stateAddress = d->deviceStateAddress.trimmed();
    return s;
}

} // namespace

QByteArray eipParseHexPath(const QString &text)
{
    QByteArray bytes;
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    for (const QString &part : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint v = part.toUInt(&ok, 16);
        if (ok && v <= 255)
            bytes.append(char(v));
    }
    return bytes;
}

QString eipScannerAddress(const QString &address, const QString &dataType)
{
    EipPlcAddress a;
    if (!parsePlcAddress(address, a) || a.region != EipPlcAddress::D)
        return address;
    const int itemWords = eipScanItemBytes(dataType) == 4 ? 2 : 1;
    const int items = (a.end - a.start + 1 + itemWords - 1) / itemWords;
    return items <= 1 ? QStringLiteral("D%1").arg(a.start)
                      : QStringLiteral("D%1..D%2").arg(a.start).arg(a.start + items - 1);
}

EipConnectionParameters eipBuildForwardOpen(const EipConnectionParameters &base, const EipConnection &c,
                                            const EipElectronicKeying &keying)
{
    EipConnectionParameters p = base;
    p.timeoutTicks = c.timeoutTicks;
    p.connectionTimeoutMultiplier = c.connectionTimeoutMultiplier;
    p.o2tRPI = c.effectiveO2tRpi();
    p.t2oRPI = c.effectiveT2oRpi();
    const quint32 t2k = c.t2oConnectionKey;
    const quint32 variableO = (t2k & 0x2) && !(t2k & 0x1) ? 0x200u : 0u;
    const quint32 variableT = (t2k & 0x8) && !(t2k & 0x4) ? 0x200u : 0u;
    p.o2tNetworkConnectionParams =
        typeBits(eipO2tConnectionType(c)) | variableO | quint32(qBound(0, c.effectiveO2tSize(), kSizeField));
    p.t2oNetworkConnectionParams =
        typeBits(eipT2oConnectionType(c)) | variableT | quint32(qBound(0, c.effectiveT2oSize(), kSizeField));
    p.connectionPath = eipParseHexPath(c.path);
    p.connectionPathSize = quint8((p.connectionPath.size() + 1) / 2);
    p.o2tRealTimeFormat = base.o2tRealTimeFormat || (t2k & 0x700u);
    p.t2oRealTimeFormat = base.t2oRealTimeFormat || (t2k & 0x7000u);
    if (p.transportTypeTrigger == 0) {
        const quint32 o2k = c.o2tConnectionKey;
        p.transportTypeTrigger = (o2k & (1u << 18)) ? 3 : (o2k & (1u << 17)) ? 2 : (o2k & (1u << 16)) ? 1 : 0;
    }
    takeKeyedVendor(p, keying);
    p.adaptForScannerFold(c.o2tConnectionKey, c.name);
    return p;
}

namespace {

int scannerBytes(const EipDeviceItem *d, const QString &direction)
{
    int bytes = 0;
    for (const EipIoMapRow &row : collectMappingRows(d)) {
        const QString address = d->ioPlcMapping.value(row.key).trimmed();
        if (address.isEmpty() || !isMappingKey(row.key) || row.key.section(QLatin1Char(':'), 1, 1) != direction)
            continue;
        EipPlcAddress a;
        const int items = parsePlcAddress(eipScannerAddress(address, row.type), a) ? a.end - a.start + 1 : 1;
        bytes += eipScanItemBytes(row.type) * qMax(items, 1);
    }
    return bytes;
}

} // namespace

QStringList eipScannerAddressErrors(const EipConfigWidget *widget)
{
    QStringList errors;
    if (!widget || !widget->scene || widget->downloadMode == 2)
        return errors;
    QMap<QString, QList<const EipDeviceItem *>> byAddress;
    for (const EipDeviceItem *d : widget->allDeviceItems()) {
        if (!d->notDownLoadToPlc)
            byAddress[d->ip.trimmed()].append(d);
    }
    for (auto it = byAddress.cbegin(); it != byAddress.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        QStringList names;
        for (const EipDeviceItem *d : it.value())
            names << d->name;
        // Cards of one name are told apart by where they stand.
        QStringList labels;
        for (const EipDeviceItem *d : it.value())
            labels << (names.count(d->name) < 2 ? d->name
                                                : QCoreApplication::translate("EipScanPayload", "%1 (lane %2, slot %3)")
                                                      .arg(d->name)
                                                      .arg(d->lane + 1)
                                                      .arg(d->slot + 1));
        labels.sort();
        errors.append(QCoreApplication::translate("EipScanPayload", "Error:EtherNet/IP devices %1 have the same address %2")
                          .arg(labels.join(QStringLiteral(", ")), it.key()));
    }
    return errors;
}

QStringList eipScannerKeyingErrors(const EipConfigWidget *widget)
{
    QStringList errors;
    if (!widget || !widget->scene || widget->downloadMode == 2)
        return errors;
    for (const EipDeviceItem *d : widget->allDeviceItems()) {
        const EipElectronicKeying &k = d->keying;
        if (d->notDownLoadToPlc || k.mode != 1)
            continue;
        const struct
        {
            bool check;
            const QString &text;
            const char *label;
            quint32 maximum;
        } keys[] = {{k.checkDeviceType, k.deviceType, QT_TRANSLATE_NOOP("EipScanPayload", "device type"), 0xFFFF},
                    {k.checkVendorId, k.vendorId, QT_TRANSLATE_NOOP("EipScanPayload", "vendor ID"), 0xFFFF},
                    {k.checkProductCode, k.productCode, QT_TRANSLATE_NOOP("EipScanPayload", "product code"), 0xFFFF},
                    {k.checkMajorRevision, k.majorRevision, QT_TRANSLATE_NOOP("EipScanPayload", "major revision"), 0xFF},
                    {k.checkMinorRevision, k.minorRevision, QT_TRANSLATE_NOOP("EipScanPayload", "minor revision"), 0xFF}};
        for (const auto &key : keys) {
            quint32 value = 0;
            if (!key.check || key.text.isEmpty() || eipScanKeyingNumber(key.text, key.maximum, &value))
                continue;
            errors.append(QCoreApplication::translate("EipScanPayload",
                                                      "Error:EtherNet/IP device %1: the %2 key \"%3\" is not a number "
                                                      "from 0 to %4, and the scanner's strict keying would refuse the device")
                              .arg(d->name, QCoreApplication::translate("EipScanPayload", key.label), key.text)
                              .arg(key.maximum));
        }
    }
    return errors;
}

QStringList eipScannerLayoutWarnings(const EipConfigWidget *widget)
{
    QStringList warnings;
    if (!widget || !widget->scene || widget->downloadMode == 2)
        return warnings;
    for (const EipDeviceItem *d : widget->allDeviceItems()) {
        if (d->notDownLoadToPlc)
            continue;
        // The scanner opens the device's first connection and lays every mapped member into its data.
        const EipConnection *c = !d->userConnections.isEmpty()       ? &d->userConnections.first()
                                 : !d->connectionTemplates.isEmpty() ? &d->connectionTemplates.first()
                                                                     : nullptr;
        if (!c)
            continue;
        const struct
        {
            const char *key;
            const char *label;
            int size;
        } directions[] = {{"O", "O->T", c->effectiveO2tSize()}, {"I", "T->O", c->effectiveT2oSize()}};
        for (const auto &dir : directions) {
            const int bytes = scannerBytes(d, QLatin1String(dir.key));
            if (bytes == 0 || dir.size <= 0 || bytes == dir.size)
                continue;
            warnings.append(QCoreApplication::translate("EipScanPayload",
                                                        "Warning:EtherNet/IP device %1 (%2), connection \"%3\": the "
                                                        "scanner lays out %4 bytes of %5 data, the connection carries "
                                                        "%6; members behind a BOOL or 8-bit member arrive shifted.")
                                .arg(d->name, d->ip, c->name)
                                .arg(bytes)
                                .arg(QLatin1String(dir.label))
                                .arg(dir.size));
        }
    }
    return warnings;
}

QByteArray eipBuildScanPayload(const EipConfigWidget *widget)
{
    if (!widget || !widget->scene || widget->downloadMode == 2)
        return QByteArray();
    QList<EipDeviceItem *> devices = widget->allDeviceItems();
    std::stable_sort(devices.begin(), devices.end(), [](const EipDeviceItem *a, const EipDeviceItem *b) {
        const QPointF pa = a->scenePos(), pb = b->scenePos();
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    EipScanSection section;
    for (const EipDeviceItem *d : devices)
        if (!d->notDownLoadToPlc)
            section.devices.append(scanDevice(d));
    return eipWriteScanSection(section);
}
