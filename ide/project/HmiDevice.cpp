#include "HmiDevice.h"

#include <QDomDocument>

HmiDevice::HmiDevice(ProjectMag *owner, const QString &deviceName, const QString &familyText,
                     const QString &typeText, unsigned code)
    : project(owner), name(deviceName), family(familyText), type(typeText), productCode(code)
{
}

void HmiDevice::open(const QDomElement &device)
{
    label = device.attribute(QStringLiteral("label"));
    const QDomNodeList comments = device.elementsByTagName(QStringLiteral("comment"));
    if (!comments.isEmpty())
        comment = comments.at(0).toElement().text();
}

void HmiDevice::save(QDomDocument *document, QDomElement &devices, const QString &) const
{
    QDomElement device = document->createElement(QStringLiteral("device"));
    device.setAttribute(QStringLiteral("kind"), QStringLiteral("hmi"));
    device.setAttribute(QStringLiteral("family"), family);
    device.setAttribute(QStringLiteral("type"), type);
    device.setAttribute(QStringLiteral("productcode"), productCode);
    device.setAttribute(QStringLiteral("name"), name);
    device.setAttribute(QStringLiteral("label"), label);
    QDomElement text = document->createElement(QStringLiteral("comment"));
    text.appendChild(document->createTextNode(comment));
    device.appendChild(text);
    devices.appendChild(device);
}
