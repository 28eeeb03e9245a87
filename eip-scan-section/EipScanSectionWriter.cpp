/*
 * Turns a section record into compact XML. Small functions each build one element of a DOM tree,
 * from the connection parameters up to the device, and the finished root goes through a stream
 * writer into a byte array. Empty names and zero ports, keys and sizes are left out, because the
 * reader gives an absent one the same value. CP instead spells out every field.
 */
#include "EipScanSectionWriter.h"

#include <foundation/xml/DomWriter.h>

#include <QDomDocument>
#include <QStringList>
#include <QXmlStreamWriter>

namespace {

QString num(quint64 v) { return QString::number(v); }

void setIfNotEmpty(QDomElement &e, const char *name, const QString &value)
{
    if (!value.isEmpty())
        e.setAttribute(QLatin1String(name), value);
}

void setIfNotZero(QDomElement &e, const char *name, quint64 value)
{
    if (value != 0)
        e.setAttribute(QLatin1String(name), num(value));
}

QDomElement parametersElement(QDomDocument &doc, const EipConnectionParameters &p)
{
    QDomElement cp = doc.createElement(QStringLiteral("CP"));
    cp.setAttribute(QStringLiteral("ovid"), num(p.originatorVendorId));
    cp.setAttribute(QStringLiteral("osn"), num(p.originatorSerialNumber));
    cp.setAttribute(QStringLiteral("csn"), num(p.connectionSerialNumber));
    cp.setAttribute(QStringLiteral("ptt"), num(p.priorityTimeTick));
    cp.setAttribute(QStringLiteral("tt"), num(p.timeoutTicks));
    // The record's default here is 1, so leaving out a 0 would bring it back as 1. Writing every
    // number of the CP avoids such cases.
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
    // char may be signed, and 0xFF would then turn into a huge 64-bit number; through quint8 it is
    // 255. The bytes 0x20 0x04 give "32,4", and an empty path gives pv="", which reads back as
    // empty.
    for (const char b : p.connectionPath)
        bytes.append(num(quint8(b)));
    cp.setAttribute(QStringLiteral("pv"), bytes.join(QLatin1Char(',')));
    return cp;
}

QDomElement keyingElement(QDomDocument &doc, const EipScanKeying &k)
{
    QDomElement ek = doc.createElement(QStringLiteral("EK"));
    // No mode is written for the other case, as the reader takes an absent one as not compatible.
    if (k.compatible)
        ek.setAttribute(QStringLiteral("m"), QStringLiteral("c"));
    setIfNotEmpty(ek, "dt", k.deviceType);
    setIfNotEmpty(ek, "vi", k.vendorId);
    setIfNotEmpty(ek, "pd", k.productCode);
    setIfNotEmpty(ek, "mj", k.majorRevision);
    setIfNotEmpty(ek, "mn", k.minorRevision);
    return ek;
}

QDomElement connectionElement(QDomDocument &doc, const EipScanConnection &c)
{
    QDomElement e = doc.createElement(QStringLiteral("C"));
    setIfNotEmpty(e, "n", c.name);
    setIfNotZero(e, "o2k", c.o2tConnectionKey);
    setIfNotZero(e, "t2k", c.t2oConnectionKey);
    setIfNotZero(e, "tg", c.targetConfigSize);
    setIfNotZero(e, "px", c.proxyConfigSize);
    // Appended even when all parameters are defaults, since the reader refuses a connection
    // without a CP.
    e.appendChild(parametersElement(doc, c.parameters));
    return e;
}

QDomElement deviceElement(QDomDocument &doc, const EipScanDevice &d)
{
    QDomElement e = doc.createElement(QStringLiteral("D"));
    setIfNotEmpty(e, "n", d.name);
    e.setAttribute(QStringLiteral("a"), d.address);
    if (d.parameters)
        e.appendChild(parametersElement(doc, *d.parameters));
    // Presence decides, not content: a keying with nothing set becomes a bare EK and reads back as
    // present.
    if (d.keying)
        e.appendChild(keyingElement(doc, *d.keying));
    // An empty list needs no element, because a device without UC reads back with no connections.
    if (!d.connections.isEmpty()) {
        QDomElement list = doc.createElement(QStringLiteral("UC"));
        for (const EipScanConnection &c : d.connections)
            list.appendChild(connectionElement(doc, c));
        e.appendChild(list);
    }
    if (!d.ioMap.isEmpty()) {
        QDomElement im = doc.createElement(QStringLiteral("IM"));
        for (const EipScanIoMapEntry &entry : d.ioMap) {
            QDomElement m = doc.createElement(QStringLiteral("m"));
            // The reader accepts exactly these two letters and drops an entry that lacks k or ad.
            // The data type is written even when empty.
            m.setAttribute(QStringLiteral("k"), entry.output ? QStringLiteral("O") : QStringLiteral("I"));
            m.setAttribute(QStringLiteral("ad"), entry.address);
            m.setAttribute(QStringLiteral("dt"), entry.dataType);
            im.appendChild(m);
        }
        e.appendChild(im);
    }
    if (!d.stateAddress.isEmpty()) {
        QDomElement ds = doc.createElement(QStringLiteral("DS"));
        ds.setAttribute(QStringLiteral("ad"), d.stateAddress);
        e.appendChild(ds);
    }
    return e;
}

} // namespace

QByteArray eipWriteScanSection(const EipScanSection &section)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("EC"));
    setIfNotZero(root, "port", section.explicitPort);
    setIfNotZero(root, "ioport", section.implicitPort);
    for (const EipScanDevice &d : section.devices)
        root.appendChild(deviceElement(doc, d));
    // The device elements are already in place under the root, which joins the document last.
    doc.appendChild(root);
    QByteArray bytes;
    // Writing into a byte array gives UTF-8, so names outside ASCII keep their characters.
    QXmlStreamWriter writer(&bytes);
    writeDomNode(writer, root, false);
    return bytes;
}
