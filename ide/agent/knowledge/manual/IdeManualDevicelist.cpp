/*
 * Reads the stations of the installed Devicelist.xml and turns them into the same device entries
 * that database rows give. Nothing is cached: each load finds and parses the file again, and so
 * does a lookup with a non-blank catalog.
 */
#include "IdeManual.h"

#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <app/Global.h>

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace IdeManual {

namespace {

QString normalised(QString text)
{
    return text.replace(QLatin1Char('-'), QLatin1Char('_'));
}

} // namespace

bool sameNormalised(const QString &a, const QString &b)
{
    return normalised(a).compare(normalised(b), Qt::CaseInsensitive) == 0;
}

QString devicelistPath()
{
    const bool chinese = Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt() != 0;
    // Both spellings are tried because they are different folders on a case-sensitive file system.
    // The other language is the fallback.
    const QStringList folders = chinese ? QStringList{"CN", "Eng", "ENG"} : QStringList{"Eng", "ENG", "CN"};
    const QString app = EipEdsIndexService::applicationFolder();
    for (const QString &folder : folders) {
        const QString path = app + QStringLiteral("/Devicelist/") + folder + QStringLiteral("/Devicelist.xml");
        if (QFileInfo::exists(path))
            return QFileInfo(path).absoluteFilePath();
    }
    return QString();
}

QList<ManualHit> loadDevicelist()
{
    QList<ManualHit> entries;
    const QString path = devicelistPath();
    QFile file(path);
    QDomDocument xml;
    // A missing, unopenable or malformed file gives an empty list, with no error reported.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || !xml.setContent(&file))
        return entries;
    // Elements count by depth and not by tag name: children of the root are groups, and their
    // children are stations.
    for (QDomElement group = xml.documentElement().firstChildElement(); !group.isNull();
         group = group.nextSiblingElement()) {
        const QString family = group.attribute(QStringLiteral("Family")).simplified();
        const bool hmi = group.attribute(QStringLiteral("DeviceKind"))
                             .simplified()
                             .compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0;
        for (QDomElement station = group.firstChildElement(); !station.isNull();
             station = station.nextSiblingElement()) {
            const QString name = station.attribute(QStringLiteral("name")).simplified();
            if (name.isEmpty())
                continue;
            const QString module = station.attribute(QStringLiteral("Module_id")).simplified();
            // A station without Module_id gets the version "devicelist", so the name "AP-100" has
            // the id "device.AP-100#devicelist".
            ManualHit entry = deviceHit(
                QStringLiteral("Devicelist"), name, family, hmi ? QStringLiteral("HMI") : QStringLiteral("PLC"),
                module.isEmpty() ? QStringLiteral("devicelist") : module, station.text().simplified(), QString());
            entry.text += QStringLiteral("\nsource: Devicelist.xml (creatable station)\n");
            entries << entry;
        }
    }
    return entries;
}

ManualHit findDevicelistEntry(const QString &catalog, const QString &version)
{
    if (catalog.trimmed().isEmpty())
        return {};
    for (const ManualHit &entry : loadDevicelist()) {
        // An "ap_100" finds "AP-100". With an empty version the first station of that name in file
        // order is taken.
        if (sameNormalised(entry.title, catalog) && (version.isEmpty() || sameNormalised(entry.anchor, version)))
            return entry;
    }
    return {};
}

} // namespace IdeManual
