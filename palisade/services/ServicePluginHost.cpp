/*
 * Finds the library of a service, loads it and creates the plug-in object from it.
 * findServicePlugin drives the steps: it derives the file name, takes the first search folder that
 * holds the file, gets the create function from loadServicePlugin and calls it with the interface
 * version and the log callback. Create functions are cached for the whole process under one mutex.
 * A failure comes back as null with a text in the optional error argument.
 */
#include "ServicePluginHost.h"

#include <palisade/shell/RuntimeLog.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace Hmi {

namespace {

QMutex g_cacheMutex;
// Keyed by a hash of the file's bytes, not by its path: the same library copied to another folder
// gives the function already loaded, while changed content at the same path is not answered from
// the cache.
QHash<QByteArray, ServiceCreateFunction> g_cache;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString servicePluginBaseName(const QString &serviceId)
{
    // "modbus-slave" becomes "brindle_modbus_slave".
    return QStringLiteral("brindle_") + serviceId.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
}

// No "lib" prefix is added on any platform, so the file has to be named exactly so.
QString servicePluginFileName(const QString &baseName)
{
#if defined(Q_OS_WIN)
    return baseName + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return baseName + QStringLiteral(".dylib");
#else
    return baseName + QStringLiteral(".so");
#endif
}

QStringList servicePluginFolders(const QString &serviceId, const QString &packDir)
{
    // An empty root is left out, because QDir would take it as the current directory. The folder
    // name keeps the id as given, dash included: services/modbus-slave/brindle_modbus_slave.so.
    QStringList folders;
    const QString root = qEnvironmentVariable("BRINDLE_ROOT");
    if (!root.isEmpty())
        folders.append(QDir(root).filePath(serviceId));
    if (!packDir.isEmpty())
        folders.append(QDir(packDir).filePath(QStringLiteral("services/") + serviceId));
    const QString program = QCoreApplication::applicationDirPath();
    if (!program.isEmpty())
        folders.append(QDir(program).filePath(QStringLiteral("services/") + serviceId));
    return folders;
}

QString servicePluginPathIn(const QString &folder, const QString &baseName)
{
    if (folder.isEmpty())
        return QString();
    const QFileInfo info(QDir(folder).filePath(servicePluginFileName(baseName)));
    // An empty result means "not here" and sends the search on to the next folder; a directory of
    // that name does not count.
    return info.exists() && info.isFile() ? info.absoluteFilePath() : QString();
}

ServiceCreateFunction loadServicePlugin(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1").arg(path));
        return nullptr;
    }
    const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    file.close();
    // Held across the load as well, so that two threads asking for the same content cannot both
    // load it.
    QMutexLocker lock(&g_cacheMutex);
    const auto cached = g_cache.constFind(digest);
    if (cached != g_cache.constEnd())
        return cached.value();
    auto *library = new QLibrary(path);
    if (!library->load()) {
        setError(error, library->errorString());
        // Nothing was loaded, so the object can go. After a successful load it is kept, since the
        // cached function points into the library.
        delete library;
        return nullptr;
    }
    const auto create = reinterpret_cast<ServiceCreateFunction>(library->resolve("brindle_create"));
    if (!create) {
        setError(error, QStringLiteral("%1 has no %2").arg(path, QStringLiteral("brindle_create")));
        return nullptr;
    }
    // Loaded libraries stay for the life of the process.
    g_cache.insert(digest, create);
    return create;
}

std::unique_ptr<ServicePlugin> findServicePlugin(const QString &serviceId, const QString &packDir, QString *error)
{
    const QString base = servicePluginBaseName(serviceId);
    QString path;
    for (const QString &folder : servicePluginFolders(serviceId, packDir)) {
        path = servicePluginPathIn(folder, base);
        // The first file found decides: if it then fails to load, later folders are not tried.
        if (!path.isEmpty())
            break;
    }
    if (path.isEmpty()) {
        setError(error, QStringLiteral("%1 not in project pack (download the project from the IDE with this service enabled)")
                            .arg(base));
        return nullptr;
    }
    const ServiceCreateFunction create = loadServicePlugin(path, error);
    if (!create)
        return nullptr;
    // The caller owns the new object. A null from the create function is taken as a refusal of the
    // version passed in.
    std::unique_ptr<ServicePlugin> plugin(create(kServicePluginVersion, &serviceHostLog));
    if (!plugin) {
        setError(error, QStringLiteral("%1 was built for another palisade version").arg(path));
        return nullptr;
    }
    logInfo(QStringLiteral("service plugin loaded: %1").arg(path));
    return plugin;
}

// Handed to the plug-ins at creation, so their messages land in the runtime's log. Any level other
// than 0, 1 or 2 is logged as debug.
void serviceHostLog(int level, const QString &text)
{
    switch (level) {
    case 0:
        logError(text);
        break;
    case 1:
        logWarn(text);
        break;
    case 2:
        logInfo(text);
        break;
    default:
        logDebug(text);
        break;
    }
}

} // namespace Hmi
