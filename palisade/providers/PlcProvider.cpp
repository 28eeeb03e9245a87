/*
 * Chooses the connections to start and the folders to search for their drivers, hands both to a
 * DriverManager and carries the results into the tag bus and the connection table. Tag values go
 * to the bus, link errors to the table, and link qualities to both. The bus and table pointers are
 * borrowed and held only between start and stop. A start that fails is logged rather than
 * returned, and the provider keeps its manager until it is stopped.
 */
#include "PlcProvider.h"

#include "DriverManager.h"

#include <palisade/shell/RuntimeLog.h>
#include <palisade/tagbus/TagBus.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Hmi {

namespace {

bool isLocalDriver(const ConnectionDef &c)
{
    // Case and outer blanks do not matter: " Local " counts as local too.
    return c.driver.trimmed().compare(QLatin1String("local"), Qt::CaseInsensitive) == 0;
}

bool holdsDrivers(const QString &folder)
{
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("drivers")));
}

} // namespace

QStringList driverSearchFolders(const QString &packFolder, const QString &packLocation, const QString &appFolder)
{
    QStringList folders;
    // The environment folder is taken as it stands, without a check that it exists or holds
    // drivers.
    const QString root = qEnvironmentVariable("TARNLINK_ROOT");
    if (!root.isEmpty())
        folders.append(root);
    if (!packFolder.isEmpty() && holdsDrivers(packFolder))
        folders.append(QDir(packFolder).filePath(QStringLiteral("drivers")));
    // Reached with an empty list only if neither the environment nor the pack folder gave an
    // entry. A location that names a file stands for the folder around it, and that folder itself
    // is added, not its "drivers" subfolder.
    if (folders.isEmpty() && !packLocation.isEmpty()) {
        const QFileInfo info(packLocation);
        const QString folder = info.isDir() ? info.filePath() : info.path();
        if (holdsDrivers(folder))
            folders.append(folder);
    }
    if (!appFolder.isEmpty()) {
        const QString own = QDir(appFolder).filePath(QStringLiteral("drivers"));
        if (QFileInfo(own).isDir())
            folders.append(own);
    }
    // Keeps the first of equal entries, so the search priority is unchanged.
    folders.removeDuplicates();
    return folders;
}

QVector<ConnectionDef> driverCandidates(ConnectionTable &connections, bool offline)
{
    // The table is a hash: sort by id so the start order does not change from run to run.
    QStringList ids = connections.keys();
    std::sort(ids.begin(), ids.end());
    QVector<ConnectionDef> kept;
    for (const QString &id : qAsConst(ids)) {
        const ConnectionDef &c = connections[id];
        if (!c.enabled)
            continue;
        if (offline && !isLocalDriver(c)) {
            // The skipped connection never reaches the manager, so no driver would report a
            // quality for it; it is set here instead.
            setConnectionQuality(connections, c.id, QStringLiteral("bad"));
            logInfo(QStringLiteral("offline: skip external connection %1 driver=%2").arg(c.id, c.driver));
            continue;
        }
        kept.append(c);
    }
    // Stable, so the id order survives within both groups: a (external), b (local), c (external),
    // d (local) becomes b, d, a, c.
    std::stable_partition(kept.begin(), kept.end(), isLocalDriver);
    return kept;
}

PlcProvider::PlcProvider(const QString &packFolder, QObject *parent)
    : QObject(parent)
    , m_packFolder(packFolder)
{
}

PlcProvider::~PlcProvider() = default;

void PlcProvider::start(TagBus *bus, const RuntimeConfig &config, ConnectionTable *connections, TagTable *tags)
{
    m_bus = bus;
    m_connections = connections;
    m_manager = std::make_unique<DriverManager>();
    connect(m_manager.get(), &DriverManager::tagPublished, this,
            [this](const QString &tagId, const QVariant &value, const QString &quality) {
                // The bus pointer is null after stop(), and a value arriving then is ignored.
                if (!m_bus)
                    return;
                // A tag the device refused to read keeps its last value; only the quality follows.
                const bool good = quality == QLatin1String("good");
                // With 12.5 on the bus, an update of any quality other than "good" leaves 12.5
                // there and changes only the quality.
                m_bus->set(tagId, good ? value : m_bus->value(tagId).value, quality);
            });
    connect(m_manager.get(), &DriverManager::qualityChanged, this, &PlcProvider::onQuality);
    connect(m_manager.get(), &DriverManager::errorChanged, this, [this](const QString &id, const QString &text) {
        if (m_connections)
            setConnectionError(*m_connections, id, text);
    });

    const QStringList folders =
        driverSearchFolders(m_packFolder, config.packPath, QCoreApplication::applicationDirPath());
    QVector<ConnectionDef> kept;
    if (connections)
        kept = driverCandidates(*connections, config.offline);
    bool ok = false;
    QString error;
    // Without both tables nothing is started; ok stays false and the warning below falls back to
    // its general text, as error is empty.
    if (connections && tags)
        ok = m_manager->start(kept, tags->values().toVector(), config.pollMs, folders, &error);
    if (ok) {
        logInfo(QStringLiteral("PLC drivers started from %1 (conns=%2 offline=%3)")
                    .arg(folders.join(QLatin1Char(';')))
                    .arg(kept.size())
                    .arg(config.offline ? 1 : 0));
    } else {
        logWarn(QStringLiteral("PLC drivers not fully started: %1")
                    .arg(error.isEmpty() ? QStringLiteral("see per-connection warnings") : error));
    }
}

void PlcProvider::stop()
{
    if (m_manager) {
        // The manager goes first, while the bus and table pointers are still set. Destroying it
        // joins the worker thread and discards queued worker signals still addressed to it.
        m_manager->stop();
        m_manager.reset();
    }
    m_bus = nullptr;
    m_connections = nullptr;
}

bool PlcProvider::write(const QString &tagId, const QVariant &value)
{
    // Blocks until the driver thread has handled the write; false before start() and after stop().
    return m_manager && m_manager->write(tagId, value);
}

void PlcProvider::setActiveTags(const QSet<QString> &tags)
{
    if (m_manager)
        m_manager->setActiveTags(tags);
}

QJsonArray PlcProvider::connectionStatus() const
{
    return m_manager ? m_manager->statusArray() : QJsonArray();
}

void PlcProvider::onQuality(const QString &connectionId, const QString &quality)
{
    if (!m_connections)
        return;
    setConnectionQuality(*m_connections, connectionId, quality);
    // A link that turns good updates only the table. Its tags become good one by one as fresh
    // values arrive through tagPublished, so an old value is not shown as good merely because the
    // link is back.
    if (!m_bus || quality == QLatin1String("good"))
        return;
    // The values stay; only their quality follows the link.
    const QStringList ids = connectionTagIds(*m_connections, connectionId);
    // Setting the tag again with its present value is how the bus gets the new quality without
    // losing the value.
    for (const QString &id : ids)
        m_bus->set(id, m_bus->value(id).value, quality);
}

} // namespace Hmi
