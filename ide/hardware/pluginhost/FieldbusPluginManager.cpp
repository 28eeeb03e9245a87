#include "FieldbusPluginManager.h"

#include <hardware/pluginapi/Fieldbusplugins.h>

#include <app/Global.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>

#include <algorithm>

#include <dlfcn.h>

namespace {

constexpr quint8 NoConnectCommand = 255;

bool isReservedConnectCommand(quint8 command)
{
    return command == 0x01 || command == 0x02 || command == 0x10 || command == 0x11 || command == 0x80;
}

// A folder or library that others than its owner may change could run
// anybody's code inside the IDE.
bool writableByOthers(const QFileInfo &info)
{
    return info.permission(QFileDevice::WriteGroup) || info.permission(QFileDevice::WriteOther);
}

void warnRefused(const QString &text)
{
    ModernMessageBox::warning(nullptr, QStringLiteral("error"), text, QMessageBox::Ok);
}

// The look-up also searches the library's own dependencies; only a
// function of the library itself tells its version.
bool definedIn(void *symbol, const QString &libraryPath)
{
    Dl_info info;
    if (dladdr(symbol, &info) == 0 || !info.dli_fname)
        return false;
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath()
           == QFileInfo(libraryPath).canonicalFilePath();
}

bool caseInsensitiveLess(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

FieldbusPluginManager &FieldbusPluginManager::instance()
{
    static FieldbusPluginManager manager;
    return manager;
}

FieldbusPluginManager::~FieldbusPluginManager()
{
    unloadPlugins();
}

QString FieldbusPluginManager::pluginFolder(const QString &applicationFolder)
{
    return applicationFolder + QStringLiteral("/plugins/Fieldbusplugins");
}

QLocale FieldbusPluginManager::pluginLocale(int language)
{
    return language == 0 ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Chinese, QLocale::China);
}

void FieldbusPluginManager::ensureLoaded()
{
    if (m_loaded)
        return;
    loadPlugins();
    m_loaded = true;
}

void FieldbusPluginManager::loadPlugins()
{
    // Never the working folder or a folder named from outside: only the
    // installation's own.
    loadPlugins(QCoreApplication::applicationDirPath(),
                Global::instance()->params.value(QStringLiteral("LANGUAGE")).toInt());
    m_loaded = true;
}

void FieldbusPluginManager::loadPlugins(const QString &applicationFolder, int language)
{
    const QDir folder(pluginFolder(applicationFolder));
    QStringList dependencies;
    QStringList candidates;
    if (folder.exists()) {
        const QFileInfo folderInfo(folder.absolutePath());
        if (writableByOthers(folderInfo)) {
            qWarning() << "[FieldbusPlugin] folder writable by other users, nothing loaded:" << folder.absolutePath();
        } else {
            const QString absolute = folder.absolutePath();
            if (!QCoreApplication::libraryPaths().contains(absolute))
                QCoreApplication::addLibraryPath(absolute);
            QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &file : files) {
                const QString path = file.absoluteFilePath();
                if (!QLibrary::isLibrary(path))
                    continue;
                if (writableByOthers(file)) {
                    qWarning() << "[FieldbusPlugin] library writable by other users, skipped:" << path;
                    continue;
                }
                if (QPluginLoader(path).metaData().isEmpty())
                    dependencies << path;
                else
                    candidates << path;
            }
        }
    }
    preloadDependencies(dependencies);
    const QLocale locale = pluginLocale(language);
    for (const QString &path : candidates)
        loadCandidate(path, locale);
    std::sort(m_versionLines.begin(), m_versionLines.end(), caseInsensitiveLess);
    m_loaded = true;
}

void FieldbusPluginManager::preloadDependencies(const QStringList &paths)
{
    QStringList pending = paths;
    while (!pending.isEmpty()) {
        QStringList failed;
        for (const QString &path : pending) {
            auto *library = new QLibrary(path);
            if (library->load()) {
                m_preloadedLibraries << library;
                recordLibraryVersion(QFileInfo(path).fileName(), library);
            } else {
                delete library;
                failed << path;
            }
        }
        if (failed.size() == pending.size()) {
            for (const QString &path : failed)
                qWarning() << "[FieldbusPlugin] preload dependency failed:" << QFileInfo(path).fileName();
            break;
        }
        pending = failed;
    }
}

bool FieldbusPluginManager::acceptsConnectCommand(const QString &key, quint8 command) const
{
    if (command == NoConnectCommand)
        return true;
    const QString hex = QString::number(command, 16);
    if (isReservedConnectCommand(command)) {
        qCritical() << "[FieldbusPlugin]" << key << "uses reserved connect command 0x" << hex << "- skipped";
        return false;
    }
    for (auto it = m_plugins.cbegin(); it != m_plugins.cend(); ++it) {
        Fieldbusplugins *other = qobject_cast<Fieldbusplugins *>(it.value());
        if (other && other->connectCommand() == command) {
            qCritical() << "[FieldbusPlugin]" << key << "duplicate connect command 0x" << hex << "(conflicts with"
                        << it.key() << ") - skipped";
            return false;
        }
    }
    return true;
}

void FieldbusPluginManager::loadCandidate(const QString &path, const QLocale &locale)
{
    auto *loader = new QPluginLoader(path);
    QObject *root = loader->instance();
    if (!root) {
        // A plug-in that cannot load (a missing library beside it, a wrong build) says why.
        qWarning().noquote() << "[FieldbusPlugin] cannot load" << path << ":" << loader->errorString();
        delete loader;
        return;
    }
    auto discard = [loader] {
        loader->unload();
        delete loader;
    };
    Fieldbusplugins *plugin = qobject_cast<Fieldbusplugins *>(root);
    if (!plugin) {
        discard();
        warnRefused(QStringLiteral("open plugs failed connect cmd rejected %1").arg(path));
        return;
    }
    plugin->setLanguage(locale);
    const QString key = plugin->pluginKey().trimmed();
    if (key.isEmpty() || m_plugins.contains(key)) {
        discard();
        return;
    }
    if (!acceptsConnectCommand(key, plugin->connectCommand())) {
        discard();
        warnRefused(QStringLiteral("open plugs failed connect Cmd Rejected %1").arg(path));
        return;
    }
    m_plugins.insert(key, root);
    m_loaders << loader;
    // A second reference to the loaded library, only to read its version;
    // giving it back leaves the plug-in loaded.
    QLibrary library(path);
    if (library.load()) {
        recordLibraryVersion(QFileInfo(path).fileName(), &library);
        library.unload();
    }
}

void FieldbusPluginManager::recordLibraryVersion(const QString &fileName, QLibrary *library)
{
    const QString lower = fileName.toLower();
    if (m_versionedFiles.contains(lower) || !library || !library->isLoaded())
        return;
    using VersionFunction = const char *(*)();
    auto probe = reinterpret_cast<VersionFunction>(library->resolve("ModuleGetVersion"));
    if (!probe || !definedIn(reinterpret_cast<void *>(probe), library->fileName()))
        return;
    const char *text = probe();
    const QString version = text ? QString::fromUtf8(text).trimmed() : QString();
    if (version.isEmpty())
        return;
    m_versionedFiles << lower;
    m_versionLines << QStringLiteral("%1 Version %2").arg(fileName, version);
}

void FieldbusPluginManager::unloadPlugins()
{
    for (QPluginLoader *loader : qAsConst(m_loaders)) {
        loader->unload();
        delete loader;
    }
    m_loaders.clear();
    m_plugins.clear();
    for (QLibrary *library : qAsConst(m_preloadedLibraries)) {
        library->unload();
        delete library;
    }
    m_preloadedLibraries.clear();
    m_versionLines.clear();
    m_versionedFiles.clear();
    m_loaded = false;
}

bool FieldbusPluginManager::registerPlugin(QObject *root)
{
    Fieldbusplugins *plugin = qobject_cast<Fieldbusplugins *>(root);
    if (!plugin)
        return false;
    const QString key = plugin->pluginKey().trimmed();
    if (key.isEmpty() || m_plugins.contains(key))
        return false;
    m_plugins.insert(key, root);
    return true;
}

void FieldbusPluginManager::unregisterPlugin(const QString &key)
{
    m_plugins.remove(key);
}

Fieldbusplugins *FieldbusPluginManager::plugin(const QString &key) const
{
    return qobject_cast<Fieldbusplugins *>(m_plugins.value(key));
}

QStringList fieldbusModuleVersionLines()
{
    return FieldbusPluginManager::instance().versionLines();
}
