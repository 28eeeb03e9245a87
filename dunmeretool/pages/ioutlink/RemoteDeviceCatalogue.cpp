#include "RemoteDeviceCatalogue.h"

#include <dunmeretool/model/moduleslot.h>
#include <dunmeretool/shell/ToolState.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>

namespace {

constexpr int kNoTypeCode = 65535;
constexpr int kShortestEntry = 11;

QString folderFile(const QString &relative) { return QDir(toolBaseDir()).filePath(relative); }

bool readDocument(const QString &path, QDomDocument *document)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && document->setContent(&file);
}

QString attribute(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name)).simplified();
}

} // namespace

RemoteDeviceCatalogue::~RemoteDeviceCatalogue() { qDeleteAll(devices); }

bool RemoteDeviceCatalogue::loadSublistMap()
{
    QFile file(folderFile(QStringLiteral("ModuleParameter/Sublistmap.map")));
    typeCodes.clear();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList entries = QString::fromUtf8(file.readAll()).simplified().split(QLatin1Char(','));
    for (QString entry : entries) {
        if (entry.size() < kShortestEntry)
            continue;
        entry.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        const QStringList pieces = entry.split(QLatin1Char(':'));
        typeCodes.insert(pieces.value(0).trimmed().toInt(), pieces.value(1).trimmed());
    }
    return true;
}

void RemoteDeviceCatalogue::loadDeviceList(const QString &family, const QString &moduleName)
{
    QDomDocument document;
    if (!readDocument(folderFile(QStringLiteral("ModuleParameter/%1/%2_Deviceslist.xml").arg(family, moduleName)),
                      &document))
        return;
    for (QDomElement device = document.documentElement().firstChildElement(); !device.isNull();
         device = device.nextSiblingElement()) {
        const QString name = attribute(device, "Name");
        if (name.isEmpty())
            continue;
        auto *record = new moduleslot(name);
        record->family = attribute(device, "Family");
        if (!readModuleParameter(record)) {
            delete record;
            continue;
        }
        for (QDomElement sub = device.firstChildElement(); !sub.isNull(); sub = sub.nextSiblingElement()) {
            const QString subName = attribute(sub, "SubName");
            if (subName.isEmpty())
                continue;
            auto *child = new moduleslot(subName);
            child->family = attribute(sub, "Family");
            child->parentSlot = record;
            if (readModuleParameter(child))
                record->children.append(child);
            else
                delete child;
        }
        delete devices.take(name);
        devices.insert(name, record);
    }
}

bool RemoteDeviceCatalogue::readModuleParameter(moduleslot *record)
{
    QDomDocument document;
    if (!readDocument(folderFile(QStringLiteral("ModuleParameter/%1/ModuleParameter.xml").arg(record->family)),
                      &document))
        return false;
    QDomElement match = document.documentElement().firstChildElement().firstChildElement();
    while (!match.isNull()) {
        const QString name = attribute(match, "ModuleName");
        if (!name.isEmpty() && name == record->name)
            break;
        match = match.nextSiblingElement();
    }
    if (match.isNull())
        return false;
    record->text = attribute(match, "Text");
    record->pixmapPath = folderFile(QStringLiteral("ModuleParameter/%1/%2").arg(record->family, attribute(match, "Pixmap")));
    const QPair<const char *, int *> numbers[] = {{"Maxslotnum", &record->maxSlotNum},
                                                  {"Maxinputsize", &record->maxInputSize},
                                                  {"Maxoutputsize", &record->maxOutputSize},
                                                  {"Scantime", &record->scanTime}};
    for (const auto &number : numbers)
        if (match.hasAttribute(QLatin1String(number.first)))
            *number.second = attribute(match, number.first).toInt();
    const QDomElement data = match.firstChildElement(QStringLiteral("Data"));
    if (data.hasAttribute(QStringLiteral("Inputsize")))
        record->inputLen = attribute(data, "Inputsize").toInt();
    if (data.hasAttribute(QStringLiteral("Outputsize")))
        record->outputLen = attribute(data, "Outputsize").toInt();
    return true;
}

int RemoteDeviceCatalogue::typeCodeOf(const QString &name) const
{
    for (auto it = typeCodes.cbegin(); it != typeCodes.cend(); ++it)
        if (it.value() == name)
            return it.key();
    return kNoTypeCode;
}
