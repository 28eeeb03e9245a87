#pragma once

#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class Fieldbusplugins;
class QLibrary;
class QPluginLoader;

// The process-wide loader of the fieldbus plug-ins: loads the libraries of
// the installation's plug-in folder at start, holds the accepted plug-ins by
// key, keeps the version lines of the loaded libraries and unloads them all
// at the end. GUI thread only.
class FieldbusPluginManager
{
public:
    static FieldbusPluginManager &instance();
    ~FieldbusPluginManager();

    // Loads once per process, from the installation's own folder.
    void ensureLoaded();
    void loadPlugins();
    // The scan and load below one application folder, in the given language
    // (0 English, otherwise Chinese).
    void loadPlugins(const QString &applicationFolder, int language);
    void unloadPlugins();
    bool isLoaded() const { return m_loaded; }

    static QString pluginFolder(const QString &applicationFolder);
    static QLocale pluginLocale(int language);

    // A plug-in object built into the program (not owned); refused when it
    // does not implement the interface or its trimmed key is empty or taken.
    bool registerPlugin(QObject *root);
    void unregisterPlugin(const QString &key);
    Fieldbusplugins *plugin(const QString &key) const;
    QStringList pluginKeys() const { return m_plugins.keys(); }

    void recordLibraryVersion(const QString &fileName, QLibrary *library);
    // "%1 Version %2" for each loaded library that reports one, sorted
    // without regard to case; the About box lists them under "Modules:".
    QStringList versionLines() const { return m_versionLines; }

private:
    FieldbusPluginManager() = default;
    void preloadDependencies(const QStringList &paths);
    void loadCandidate(const QString &path, const QLocale &locale);
    bool acceptsConnectCommand(const QString &key, quint8 command) const;

    bool m_loaded = false;
    QMap<QString, QObject *> m_plugins;
    QList<QPluginLoader *> m_loaders;
    QList<QLibrary *> m_preloadedLibraries;
    QStringList m_versionLines;
    QStringList m_versionedFiles;
};

// The versions of the loaded fieldbus plug-ins and their libraries.
QStringList fieldbusModuleVersionLines();
