/*
 * Looks up an asset's bytes by trying a fixed row of places and stopping at the first hit: the
 * caller's map, then files through readCapped, then the map again under folder keys. For files an
 * empty array means a miss, so an empty file lets the search go on. The scene functions hold no
 * logic of their own and pass their arguments on to the Hmi namespace.
 */
#include "HmiAssets.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A regular file of at most the cap, read whole; empty otherwise. Devices,
// FIFOs and folders are never opened, so a paint can neither block nor swell.
QByteArray readCapped(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QByteArray();
    const qint64 cap = path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ? kHmiSvgAssetCap
                                                                                  : kHmiRasterAssetCap;
    if (info.size() > cap)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // One byte past the cap is asked for, so a file that grew after the size test above shows up
    // as too large instead of being cut off.
    const QByteArray bytes = file.read(cap + 1);
    return bytes.size() > cap ? QByteArray() : bytes;
}

} // namespace

bool hmiSceneSvgIsSafe(const QByteArray &svg, QString *error)
{
    return Hmi::sceneSvgIsSafe(svg, error);
}

QStringList hmiSceneSvgNodeIds(const QByteArray &svg)
{
    return Hmi::sceneSvgNodeIds(svg);
}

QStringList hmiSceneAllowedMaps()
{
    return Hmi::sceneAllowedMaps();
}

QVector<Hmi::SceneDriver> hmiParseSceneDrivers(const QJsonValue &value)
{
    return Hmi::parseSceneDrivers(value);
}

QByteArray hmiLoadAssetBytes(const QHash<QString, QByteArray> *assets, const QString &path)
{
    if (path.isEmpty())
        return QByteArray();
    if (assets) {
        const auto it = assets->constFind(path);
        // An entry with empty bytes is still an answer and ends the search.
        if (it != assets->constEnd())
            return it.value();
    }
    const bool resource = path.startsWith(QLatin1String(":/"));
    if (resource || QFileInfo(path).isAbsolute()) {
        const QByteArray bytes = readCapped(path);
        if (!bytes.isEmpty())
            return bytes;
    }
    if (!resource) {
        for (const QString &prefix : {QStringLiteral(":/hmi/"), QStringLiteral(":/hmi/components/")}) {
            const QByteArray bytes = readCapped(prefix + path);
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    if (assets) {
        // A path such as "old/pump.svg" is looked up as components/symbols/pump.svg,
        // components/old/pump.svg and gallery/scenes/pump.svg, in that order.
        const QString name = path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
        for (const QString &key : {QStringLiteral("components/symbols/") + name, QStringLiteral("components/") + path,
                                   QStringLiteral("gallery/scenes/") + name}) {
            const auto it = assets->constFind(key);
            if (it != assets->constEnd())
                return it.value();
        }
    }
    return QByteArray();
}
