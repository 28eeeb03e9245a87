/*
 * Fills a module's description from its family's catalogue and converts parameter bytes to and
 * from text. The constructor that takes a name calls loadCatalogEntry, which copies the attributes
 * and hands the module's element to readPages. That makes one page and one I/O variable for each
 * accepted block, both referring to the same data object, and has readParameters add the
 * parameters. If the catalogue cannot supply the module, loading stops early, the remaining
 * defaults stand and catalogProblem tells why.
 */
#include "ModuleBase.h"

#include "General.h"
#include "MenuParameter.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/doc/HardwareCatalogLimits.h>
#include <hardware/doc/HardwarePins.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>

namespace {

QString simplified(const QDomElement &element, const char *attribute)
{
    return element.attribute(QLatin1String(attribute)).simplified();
}

int decimal(const QString &text)
{
    return text.simplified().toInt();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("HardwareCatalogUtil", text);
}

} // namespace

ModuleBase::ModuleBase()
{
    kind = 2;
    name = QStringLiteral("NULL");
}

ModuleBase::ModuleBase(const QString &moduleName, const QString &moduleFamily)
{
    kind = 0;
    name = moduleName;
    family = moduleFamily;
    loadCatalogEntry();
}

ModuleBase::~ModuleBase()
{
    // A page may already have been deleted elsewhere; its QPointer is then null, and deleting null
    // does nothing.
    for (const QPointer<menubase> &page : qAsConst(pages))
        delete page.data();
}

void ModuleBase::loadCatalogEntry()
{
    const QString path = HardwareCatalogUtil::catalogFile(family);
    // When no path is known the family name takes its place, so the message still names something.
    const QString shownPath = path.isEmpty() ? family : path;
    HardwareCatalogUtil::CatalogProblem problem = HardwareCatalogUtil::CatalogProblem::None;
    const HardwareCatalogUtil::CatalogDocument catalog = HardwareCatalogUtil::catalogDocument(family, &problem);
    if (problem == HardwareCatalogUtil::CatalogProblem::CannotOpen) {
        m_catalogProblem = tr("Cannot open module catalog: %1").arg(shownPath);
        return;
    }
    if (problem == HardwareCatalogUtil::CatalogProblem::InvalidXml) {
        m_catalogProblem = tr("Invalid module catalog XML: %1").arg(path);
        return;
    }
    const QDomElement modules = catalog.modules;
    if (modules.isNull()) {
        m_catalogProblem = tr("Module catalog missing Modules node: %1").arg(path);
        return;
    }
    const QDomNode valueList = catalog.valueList;
    if (valueList.isNull()) {
        m_catalogProblem = tr("Module catalog missing ValueList node: %1").arg(path);
        return;
    }
    const QDomElement module = HardwareCatalogUtil::catalogModule(catalog, name);
    if (module.isNull()) {
        m_catalogProblem = tr("Module %1 not found in module catalog: %2").arg(name, path);
        return;
    }
    // The picture name comes from the file: only a file beside it may be shown.
    picturePath = HardwareCatalogUtil::catalogPicture(family, simplified(module, "Pixmap"));
    text = simplified(module, "Text");
    // An absent limit keeps the class default, 32 slots here. Text that is present but not a
    // number becomes 0.
    if (module.hasAttribute(QStringLiteral("Maxslotnum")))
        maxSlots = decimal(module.attribute(QStringLiteral("Maxslotnum")));
    // A negative count is raised to 0, because the rack uses this value as the offset between slot
    // numbers and row positions.
    if (module.hasAttribute(QStringLiteral("MaxLeftSlots")))
        maxLeftSlots = qMax(0, decimal(module.attribute(QStringLiteral("MaxLeftSlots"))));
    if (module.hasAttribute(QStringLiteral("Maxinputsize")))
        maxInputSize = decimal(module.attribute(QStringLiteral("Maxinputsize")));
    if (module.hasAttribute(QStringLiteral("Maxoutputsize")))
        maxOutputSize = decimal(module.attribute(QStringLiteral("Maxoutputsize")));
    if (module.hasAttribute(QStringLiteral("ModuleIdentNumber"))) {
        // Upper case lets one test catch both 0x and 0X: 0x1A2B becomes 6699, as does plain 6699.
        // Unreadable text gives 0, while a missing attribute leaves 0xFFFFFFFF.
        const QString ident = simplified(module, "ModuleIdentNumber").toUpper();
        identNumber = ident.contains(QLatin1String("0X")) ? ident.toUInt(nullptr, 16) : ident.toUInt(nullptr, 10);
    }
    readPages(module, valueList);
}

void ModuleBase::readPages(const QDomNode &moduleElement, const QDomNode &valueList)
{
    ioKinds.clear();
    for (QDomElement block = moduleElement.firstChildElement(); !block.isNull(); block = block.nextSiblingElement()) {
        const QString tag = block.tagName();
        menubase *page = nullptr;
        if (tag == QLatin1String("General")) {
            page = new General;
            page->showAsTab = true;
            page->inModuleConfig = true;
        } else if (isCataloguePageBlock(tag)) {
            page = new menubase;
            page->showAsTab = false;
            page->inModuleConfig = false;
        } else {
            continue;
        }
        page->setGroupName(block.attribute(QStringLiteral("menuname")));
        pages.append(page);
        if (tag == QLatin1String("General")) {
            // Blanks and repeats drop out and the order stays, so "A, B,,A" gives A and B.
            for (const QString &piece : block.attribute(QStringLiteral("IoKinds")).trimmed().split(QLatin1Char(','))) {
                const QString kindId = piece.trimmed();
                if (!kindId.isEmpty() && !ioKinds.contains(kindId))
                    ioKinds.append(kindId);
            }
        }
        ModuleDataPtr variable(new moduledata);
        page->data = variable;
        variable->byteLength = block.attribute(QStringLiteral("DataByteLen")).toInt();
        const QString dataName = block.attribute(QStringLiteral("Dataname"));
        const QString direction = block.attribute(QStringLiteral("DIR"));
        const QString dataType = block.attribute(QStringLiteral("DataType"));
        // A block that lacks one of the three keeps the defaults, an unnamed bit input, but still
        // gets its channels and parameters. A type that matches none of the tests below gets code
        // 1 like BOOL, and a direction with neither Input nor Output in it stays 0, input.
        if (!dataName.isEmpty() && !direction.isEmpty() && !dataType.isEmpty()) {
            int kindCode = 1;
            if (dataType == QLatin1String("BOOL"))
                kindCode = 1;
            else if (dataType.contains(QLatin1String("Unsigned16")))
                kindCode = 5;
            else if (dataType.contains(QLatin1String("Unsigned32")))
                kindCode = 6;
            variable->dataType = PLC_DataType(kindCode);
            variable->name = dataName;
            if (direction.contains(QLatin1String("Input")))
                variable->direction = 0;
            else if (direction.contains(QLatin1String("Output")))
                variable->direction = 1;
        }
        variable->channelCount = catalogueChannelCount(block);
        // This only reserves room, so the list is still empty afterwards; qMax keeps a negative
        // channel count away from reserve.
        variable->mapList.reserve(qMax(0, variable->channelCount));
        readParameters(variable, block, valueList);
        ioVariables.append(variable);
        // Attached last, when the page's data already holds its channels and parameters.
        page->attachStore(this);
    }
}

void ModuleBase::readParameters(const ModuleDataPtr &variable, const QDomNode &block, const QDomNode &valueList)
{
    // elementsByTagName searches at every depth, so Parameter elements nested deeper in the block
    // are read too.
    const QDomNodeList parameters = block.toElement().elementsByTagName(QStringLiteral("Parameter"));
    for (int i = 0; i < parameters.count(); ++i) {
        const QDomElement element = parameters.item(i).toElement();
        MenuParameterPtr parameter(new menuparameter(variable->channelCount));
        parameter->name = element.attribute(QStringLiteral("ParameterName"));
        parameter->displayText = parameter->name;
        parameter->dataType = element.attribute(QStringLiteral("DataType"));
        // A missing attribute means changeable; only text containing lower-case "false" turns it
        // off.
        parameter->changeable = !element.attribute(QStringLiteral("Changeable")).contains(QLatin1String("false"));
        parameter->defaultValue = element.attribute(QStringLiteral("DefaultValue")).toInt();
        for (int channel = 0; channel < parameter->channelCount; ++channel)
            parameter->setChannelValue(channel, parameter->defaultValue);
        const QString target = element.attribute(QStringLiteral("ValueItemTarget"));
        const QString allowed = element.attribute(QStringLiteral("AllowedValues"));
        // A target names a table in the ValueList, and the parameter then offers the items taken
        // from it. Without one, AllowedValues is read as a numeric range.
        if (!target.isEmpty()) {
            parameter->valueTableId = target;
            for (const CatalogueValueItem &item : catalogueValueItems(valueList.toElement(), target, allowed))
                parameter->allowedValues.append({ValueItemPtr(new valueitemtarget{item.text, item.text}), item.value});
        } else {
            const CatalogueRange range = catalogueRange(allowed);
            parameter->rangeMin = range.minimum;
            parameter->rangeMax = range.maximum;
            parameter->valueTableId.clear();
        }
        variable->parameters.append(parameter);
    }
}

menubase *ModuleBase::findMenu(const QString &menuName) const
{
    for (const QPointer<menubase> &page : pages) {
        if (page && page->name == menuName)
            return page;
    }
    return nullptr;
}

// Writes two lower-case hex digits and a comma for each byte, the last included: 0A FF becomes
// "0a,ff,". The cast to quint8 keeps bytes from 0x80 up from being taken as negative numbers where
// char is signed.
QString parameterBytesToText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes)
        text += QStringLiteral("%1,").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return text;
}

// Each piece yields one byte, so a piece that is not hex counts as 0 and the bytes after it keep
// their places. Values up to FFFF keep their low byte, 1FF giving FF; larger ones give 0. The
// closing comma of parameterBytesToText makes an empty last piece, so "0a,ff," reads as 0A FF 00.
QByteArray parameterBytesFromText(const QString &text)
{
    QByteArray bytes;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const uint value = piece.toUInt(&ok, 16);
        bytes.append(char(ok && value <= 0xFFFF ? value & 0xFF : 0));
    }
    return bytes;
}
