#include "ModuleDescription.h"

#include "DeviceDirectory.h"
#include "module.h"
#include "submodule.h"

#include <foundation/xml/DomReader.h>

#include <QCoreApplication>
#include <QDomDocument>

namespace {

// Slots beyond this are no slot a coupler has; they read as 0.
constexpr int kHighestSlot = 65535;

} // namespace

QString bytesToHexText(const QByteArray &bytes)
{
    QString hex;
    hex.reserve(bytes.size() * 3);
    for (const char byte : bytes)
        hex += QStringLiteral("%1 ").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return hex;
}

QByteArray hexTextToBytes(const QString &hexText)
{
    QByteArray bytes;
    if (hexText.isEmpty())
        return bytes;
    for (const QString &part : hexText.split(QLatin1Char(' '))) {
        bool ok = false;
        const qulonglong value = part.toULongLong(&ok, 16);
        bytes.append(char(ok ? value & 0xFF : 0));
    }
    return bytes;
}

QDomElement findModuleElement(const QByteArray &block, QDomDocument &document)
{
    const QString tag = QStringLiteral("module");
    if (block.isEmpty() || !setBoundedDomContent(document, block))
        return {};
    const QDomElement root = document.documentElement();
    if (root.tagName() == tag)
        return root;
    const QDomElement child = root.firstChildElement(tag);
    if (!child.isNull())
        return child;
    return document.elementsByTagName(tag).item(0).toElement();
}

DescriptionRead readModuleElement(module *coupler, const QDomElement &element, const DeviceDirectory &directory,
                                  int language, QTabWidget *pageHost)
{
    DescriptionRead result;
    if (!coupler || element.isNull() || element.tagName() != QLatin1String("module"))
        return result;
    auto attribute = [&element](const char *name) { return element.attribute(QLatin1String(name)).simplified(); };
    coupler->mac = attribute("mac");
    const QString ip = attribute("ip");
    if (!ip.isEmpty())
        coupler->setIp(ip);
    coupler->mask = attribute("mask");
    coupler->gateway = attribute("gateway");
    // A description saved before a scan names no lengths: the catalogue's stay.
    if (const QString length = attribute("inlen"); !length.isEmpty())
        coupler->inlen = length;
    if (const QString length = attribute("outlen"); !length.isEmpty())
        coupler->outlen = length;
    coupler->Paralen = attribute("Paralen");
    coupler->softwareVer = attribute("softwareVer");
    coupler->backbusVer = attribute("backbusVer");
    coupler->subnum = attribute("subnum").toInt();
    coupler->uartcom = attribute("uartcom");
    bool numeric = false;
    const int connection = element.attribute(QStringLiteral("connesttype")).toInt(&numeric);
    if (numeric)
        coupler->connesttype = connection == modulebase::CONNEST_UART ? modulebase::CONNEST_UART : modulebase::CONNEST_NET;
    else if (!coupler->uartcom.isEmpty())
        coupler->connesttype = modulebase::CONNEST_UART;
    coupler->updateTreeText();

    QString data;  // without a "Parameters" element, or with an empty one, the pages keep their defaults
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("submodule")) {
            const QString name = child.attribute(QStringLiteral("name")).simplified();
            const QString slotText = child.attribute(QStringLiteral("slot")).simplified();
            bool ok = false;
            int slot = slotText.toInt(&ok);
            if (!ok || slot < 0 || slot > kHighestSlot) {
                if (ok)
                    result.problems.append(
                        QCoreApplication::translate("ModuleDescription", "子模块“%1”的槽号 %2 无效，已按 0 读入")
                            .arg(name, slotText));
                slot = 0;
            }
            if (!directory.contains(name)) {
                result.unknownTypes.append(name);
                continue;
            }
            submodule *sub = coupler->addSubmodule(name, directory.family(name), slot);
            sub->softwareVer = child.attribute(QStringLiteral("softwareVer")).simplified();
            sub->setLanguage(language);
            sub->pageHost = pageHost;
            sub->typeCode = directory.identifierOf(name, sub->typeCode);
        } else if (child.tagName() == QLatin1String("Parameters")) {
            data = child.attribute(QStringLiteral("data")).simplified();
        }
    }
    coupler->subnum = coupler->submodules.size();
    const QByteArray bytes = hexTextToBytes(data);
    if (!bytes.isEmpty()) {
        if (result.unknownTypes.isEmpty())
            coupler->setParameterBlock(bytes);
        else
            coupler->takeShare(bytes, coupler->shareLength(bytes));
    }
    result.read = true;
    return result;
}
