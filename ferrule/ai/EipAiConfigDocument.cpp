/*
 * Reads the XML configuration tree and finds devices and connections in it. The count, key and
 * address helpers change nothing; eipAiEnsureChild is the one function that adds to a tree. Device
 * and connection lookups answer with a null element when nothing matches, so callers test isNull
 * before use.
 */
#include "EipAiConfigDocument.h"

#include <ferrule/model/EipDataSetRows.h>

#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>
#include <QStringList>

int eipAiDataSetCount(const QDomElement &connection, bool output)
{
    // Empty pieces still count as rows: "a,,b" gives 3, while an empty or missing list gives 0.
    const QString names = connection.attribute(eipAiDataSetAttributePrefix(connection, output) + QLatin1String("Name"));
    return names.isEmpty() ? 0 : names.split(QLatin1Char(',')).size();
}

QSet<QString> eipAiConnectionBindingKeys(const QDomElement &device)
{
    QSet<QString> keys;
    const QDomElement list = device.firstChildElement(QStringLiteral("UserConnections"));
    // The key uses the connection's position, not its elementId, so reordering connections changes
    // the keys. The third output item of the first connection is 0:O:2.
    int index = 0;
    for (QDomElement c = list.firstChildElement(QStringLiteral("Connection")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Connection")), ++index)
        for (bool output : {true, false})
            for (int item = 0, n = eipAiDataSetCount(c, output); item < n; ++item)
                keys.insert(QStringLiteral("%1:%2:%3").arg(index).arg(QLatin1Char(output ? 'O' : 'I')).arg(item));
    return keys;
}

int eipAiCountDevices(const QDomElement &devices)
{
    int n = 0;
    for (QDomElement d = devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device")))
        ++n;
    return n;
}

bool eipAiIsCanonicalIpv4(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        // Turning the number back into text catches spellings that toInt accepts: "01" reads as 1,
        // and "1" differs from "01".
        if (!ok || value < 0 || value > 255 || QString::number(value) != part)
            return false;
    }
    return true;
}

bool eipAiIsMappingAddress(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(?:M\\d+|D\\d+(?:\\.\\.D\\d+)?)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    return t.isEmpty() || pattern.match(t).hasMatch();
}

QDomElement eipAiEnsureChild(QDomDocument &document, QDomElement &parent, const QString &tagName)
{
    // QDom elements are handles to shared nodes, so a change made through the returned child shows
    // in the document.
    QDomElement child = parent.firstChildElement(tagName);
    if (child.isNull()) {
        child = document.createElement(tagName);
        parent.appendChild(child);
    }
    return child;
}

// Ids are compared as text, so device:07 does not find a uniqueId of 7.
QDomElement eipAiFindDevice(const QDomDocument &document, const QString &elementId)
{
    const QDomElement devices = document.documentElement().firstChildElement(QStringLiteral("Devices"));
    for (QDomElement d = devices.firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device")))
        if (QStringLiteral("device:%1").arg(d.attribute(QStringLiteral("uniqueId"))) == elementId)
            return d;
    return QDomElement();
}

QDomElement eipAiFindConnection(const QDomElement &device, const QString &connectionKey)
{
    const QDomElement list = device.firstChildElement(QStringLiteral("UserConnections"));
    int position = 0;
    for (QDomElement c = list.firstChildElement(QStringLiteral("Connection")); !c.isNull();
         c = c.nextSiblingElement(QStringLiteral("Connection")), ++position) {
        // position also counts connections that have an elementId, so a second connection without
        // one answers to "1" whatever the first has.
        const QString id = c.attribute(QStringLiteral("elementId"));
        if (id == connectionKey || (id.isEmpty() && QString::number(position) == connectionKey))
            return c;
    }
    return QDomElement();
}

QDomDocument eipAiCloneDocument(const QDomDocument &document)
{
    QDomDocument copy;
    // Copying a QDomDocument only shares its nodes, so the text is written and parsed again; the
    // indent of -1 adds no whitespace.
    if (!copy.setContent(document.toByteArray(-1)))
        return QDomDocument();
    return copy;
}
