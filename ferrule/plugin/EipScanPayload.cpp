#include "EipScanPayload.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipIoMapping.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDomDocument>
#include <QGraphicsScene>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int kSizeField = 511;

// A keyed vendor id stands in for a missing originator vendor.
void takeKeyedVendor(EipConnectionParameters &p, const EipElectronicKeying &k)
{
    if (p.originatorVendorId != 0 || !k.checkVendorId || k.vendorId.isEmpty())
        return;
    bool ok = false;
    const uint v = k.vendorId.toUInt(&ok, 10);
    if (ok && v <= 65535)
        p.originatorVendorId = quint16(v);
}

quint32 typeBits(int type)
{
    return type == 1 ? 0x4800u : type == 2 ? 0x2800u : 0x0800u;
}

QString num(quint64 v) { return QString::number(v); }

void writeParameters(QDomDocument &doc, QDomElement &parent, const EipConnectionParameters &p)
{
    QDomElement cp = doc.createElement(QStringLiteral("CP"));
    cp.setAttribute(QStringLiteral("ovid"), num(p.originatorVendorId));
    cp.setAttribute(QStringLiteral("osn"), num(p.originatorSerialNumber));
    cp.setAttribute(QStringLiteral("csn"), num(p.connectionSerialNumber));
    cp.setAttribute(QStringLiteral("ptt"), num(p.priorityTimeTick));
    cp.setAttribute(QStringLiteral("tt"), num(p.timeoutTicks));
    cp.setAttribute(QStringLiteral("ctm"), num(p.connectionTimeoutMultiplier));
    cp.setAttribute(QStringLiteral("o2r"), num(p.o2tRPI));
    cp.setAttribute(QStringLiteral("t2r"), num(p.t2oRPI));
    cp.setAttribute(QStringLiteral("o2n"), num(p.o2tNetworkConnectionId));
    cp.setAttribute(QStringLiteral("t2n"), num(p.t2oNetworkConnectionId));
    cp.setAttribute(QStringLiteral("o2p"), num(p.o2tNetworkConnectionParams));
    cp.setAttribute(QStringLiteral("t2p"), num(p.t2oNetworkConnectionParams));
    cp.setAttribute(QStringLiteral("trg"), num(p.transportTypeTrigger));
    cp.setAttribute(QStringLiteral("o2f"), p.o2tRealTimeFormat ? 1 : 0);
    cp.setAttribute(QStringLiteral("t2f"), p.t2oRealTimeFormat ? 1 : 0);
    cp.setAttribute(QStringLiteral("psz"), num(p.connectionPathSize));
    QStringList bytes;
    for (quint8 b : p.connectionPath)
        bytes.append(num(b));
    cp.setAttribute(QStringLiteral("pv"), bytes.join(QLatin1Char(',')));
    parent.appendChild(cp);
}

void writeKeying(QDomDocument &doc, QDomElement &device, const EipElectronicKeying &k)
{
    const struct {
        bool on;
        const QString &text;
        const char *name;
    } checks[] = {{k.checkDeviceType, k.deviceType, "dt"},
                  {k.checkVendorId, k.vendorId, "vi"},
                  {k.checkProductCode, k.productCode, "pd"},
                  {k.checkMajorRevision, k.majorRevision, "mj"},
                  {k.checkMinorRevision, k.minorRevision, "mn"}};
    bool active = false;
    for (const auto &c : checks)
        active = active || (c.on && !c.text.isEmpty());
    if (!active && k.mode != 0)
        return;
    QDomElement ek = doc.createElement(QStringLiteral("EK"));
    if (k.mode == 0)
        ek.setAttribute(QStringLiteral("m"), QStringLiteral("c"));
    for (const auto &c : checks)
        if (c.on && !c.text.isEmpty())
            ek.setAttribute(QString::fromLatin1(c.name), c.text);
    device.appendChild(ek);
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

void writeIoMap(QDomDocument &doc, QDomElement &device, const EipDeviceItem *d)
{
    if (d->ioPlcMapping.isEmpty())
        return;
    QDomElement im = doc.createElement(QStringLiteral("IM"));
    for (const EipIoMapRow &row : collectMappingRows(d)) {
        const QString address = d->ioPlcMapping.value(row.key).trimmed();
        if (address.isEmpty() || !isMappingKey(row.key))
            continue;
        QDomElement m = doc.createElement(QStringLiteral("m"));
        m.setAttribute(QStringLiteral("k"), row.key.section(QLatin1Char(':'), 1, 1));
        m.setAttribute(QStringLiteral("ad"), eipScannerAddress(address, row.type));
        m.setAttribute(QStringLiteral("dt"), row.type);
        im.appendChild(m);
    }
    if (im.hasChildNodes())
        device.appendChild(im);
}

void writeConnection(QDomDocument &doc, QDomElement &list, const EipDeviceItem *d, const EipConnection &c)
{
    QDomElement e = doc.createElement(QStringLiteral("C"));
    if (!c.name.isEmpty())
        e.setAttribute(QStringLiteral("n"), c.name);
    if (c.o2tConnectionKey != 0)
        e.setAttribute(QStringLiteral("o2k"), num(c.o2tConnectionKey));
    if (c.t2oConnectionKey != 0)
        e.setAttribute(QStringLiteral("t2k"), num(c.t2oConnectionKey));
    if (c.effectiveTargetConfigSize() > 0)
        e.setAttribute(QStringLiteral("tg"), c.effectiveTargetConfigSize());
    if (c.effectiveProxyConfigSize() > 0)
        e.setAttribute(QStringLiteral("px"), c.effectiveProxyConfigSize());
    writeParameters(doc, e, eipBuildForwardOpen(d->connectionParameters, c, d->keying));
    list.appendChild(e);
}

void writeDevice(QDomDocument &doc, QDomElement &root, const EipDeviceItem *d)
{
    QDomElement e = doc.createElement(QStringLiteral("D"));
    if (!d->name.isEmpty())
        e.setAttribute(QStringLiteral("n"), d->name);
    e.setAttribute(QStringLiteral("a"), d->ip);
    if (d->userConnections.isEmpty()) {
        EipConnectionParameters p = d->connectionParameters;
        if (!d->connectionTemplates.isEmpty())
            p = eipBuildForwardOpen(p, d->connectionTemplates.first(), d->keying);
        else
            takeKeyedVendor(p, d->keying);
        writeParameters(doc, e, p);
    }
    writeKeying(doc, e, d->keying);
    if (!d->userConnections.isEmpty()) {
        QDomElement list = doc.createElement(QStringLiteral("UC"));
        for (const EipConnection &c : d->userConnections)
            writeConnection(doc, list, d, c);
        e.appendChild(list);
    }
    writeIoMap(doc, e, d);
    const QString state = d->deviceStateAddress.trimmed();
    if (!state.isEmpty()) {
        QDomElement ds = doc.createElement(QStringLiteral("DS"));
        ds.setAttribute(QStringLiteral("ad"), state);
        e.appendChild(ds);
    }
    root.appendChild(e);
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
    static const QStringList doubleWords{QStringLiteral("DINT"), QStringLiteral("UDINT"), QStringLiteral("DWORD"),
                                         QStringLiteral("REAL")};
    const int itemWords = doubleWords.contains(dataType) ? 2 : 1;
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
    const QByteArray path = eipParseHexPath(c.path);
    p.connectionPath.assign(path.cbegin(), path.cend());
    p.connectionPathSize = quint8((path.size() + 1) / 2);
    p.o2tRealTimeFormat = base.o2tRealTimeFormat || (t2k & 0x700u);
    p.t2oRealTimeFormat = base.t2oRealTimeFormat || (t2k & 0x7000u);
    if (p.transportTypeTrigger == 0) {
        const quint32 o2k = c.o2tConnectionKey;
        p.transportTypeTrigger = (o2k & (1u << 18)) ? 3 : (o2k & (1u << 17)) ? 2 : (o2k & (1u << 16)) ? 1 : 0;
    }
    takeKeyedVendor(p, keying);
    p.adaptForScannerFold(c);
    return p;
}

void EipConnectionParameters::adaptForScannerFold(const EipConnection &c)
{
    int so = c.effectiveO2tSize();
    const QString name = c.name.trimmed().toLower();
    if ((c.o2tConnectionKey & ((1u << 25) | (1u << 24))) || name == QLatin1String("input only")
        || name == QLatin1String("listen only"))
        so = 0;
    const int b = qBound(0, so, kSizeField);
    const int d = qBound(0, c.effectiveT2oSize(), kSizeField);
    o2tRealTimeFormat = b > 0 && o2tRealTimeFormat;
    t2oRealTimeFormat = d > 0 && t2oRealTimeFormat;
    o2tNetworkConnectionParams = (o2tNetworkConnectionParams & ~0x1FFu) | quint32(b);
    t2oNetworkConnectionParams = (t2oNetworkConnectionParams & ~0x1FFu) | quint32(d);
    const int g = (transportTypeTrigger & 1) ? 2 : 0;
    const int o2tLow = g + b + (o2tRealTimeFormat ? 4 : 0);
    const int t2oLow = g + d + (t2oRealTimeFormat ? 4 : 0);
    if (o2tLow > kSizeField)
        qWarning().noquote() << "EIP export adapt: O->T ForwardOpen low9 overflow after EIPScanner fold:"
                             << "foLow" << o2tLow << "conn" << c.name;
    if (t2oLow > kSizeField)
        qWarning().noquote() << "EIP export adapt: T->O ForwardOpen low9 overflow after EIPScanner fold:"
                             << "foLow" << t2oLow << "conn" << c.name;
}

namespace {

// Bytes one item of a mapped member takes in the scanner's buffer.
int scannerItemBytes(const QString &type)
{
    if (type == QLatin1String("BOOL"))
        return 1;
    static const QStringList doubleWords{QStringLiteral("DINT"), QStringLiteral("UDINT"), QStringLiteral("DWORD"),
                                         QStringLiteral("REAL")};
    return doubleWords.contains(type) ? 4 : 2;
}

int scannerBytes(const EipDeviceItem *d, const QString &direction)
{
    int bytes = 0;
    for (const EipIoMapRow &row : collectMappingRows(d)) {
        const QString address = d->ioPlcMapping.value(row.key).trimmed();
        if (address.isEmpty() || !isMappingKey(row.key) || row.key.section(QLatin1Char(':'), 1, 1) != direction)
            continue;
        EipPlcAddress a;
        const int items = parsePlcAddress(eipScannerAddress(address, row.type), a) ? a.end - a.start + 1 : 1;
        bytes += scannerItemBytes(row.type) * qMax(items, 1);
    }
    return bytes;
}

} // namespace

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
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("EC"));
    doc.appendChild(root);
    QList<EipDeviceItem *> devices = widget->allDeviceItems();
    std::stable_sort(devices.begin(), devices.end(), [](const EipDeviceItem *a, const EipDeviceItem *b) {
        const QPointF pa = a->scenePos(), pb = b->scenePos();
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    for (const EipDeviceItem *d : devices)
        if (!d->notDownLoadToPlc)
            writeDevice(doc, root, d);
    return doc.toByteArray(-1);
}
