#pragma once

#include <hardware/pluginhost/FieldbusPluginManager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// The built plug-in and the device tool in the plug-in folder of a temporary
// installation that only its owner may change, as the IDE's loader requires,
// loaded by that loader for the life of the object. The program defines
// FERRULE_LIBRARY and DUNMERE_LIBRARY.
class LoadedFerrule
{
public:
    LoadedFerrule()
    {
        const QFileDevice::Permissions ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const QString folder = FieldbusPluginManager::pluginFolder(m_root.path());
        QDir().mkpath(folder);
        QFile::setPermissions(m_root.path() + "/plugins", ownerOnly);
        QFile::setPermissions(folder, ownerOnly);
        for (const char *library : {FERRULE_LIBRARY, DUNMERE_LIBRARY}) {
            const QString target = folder + "/" + QFileInfo(QString::fromLatin1(library)).fileName();
            QFile::copy(QString::fromLatin1(library), target);
            QFile::setPermissions(target, ownerOnly);
        }
        FieldbusPluginManager::instance().loadPlugins(m_root.path(), 0);
    }
    ~LoadedFerrule() { FieldbusPluginManager::instance().unloadPlugins(); }
    LoadedFerrule(const LoadedFerrule &) = delete;
    LoadedFerrule &operator=(const LoadedFerrule &) = delete;

    QString applicationFolder() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

// A test fixture on Base whose test suite runs with the plug-in loaded.
template <typename Base>
class WithLoadedFerrule : public Base
{
protected:
    static void SetUpTestSuite() { loaded() = std::make_unique<LoadedFerrule>(); }
    static void TearDownTestSuite() { loaded().reset(); }
    static std::unique_ptr<LoadedFerrule> &loaded()
    {
        static std::unique_ptr<LoadedFerrule> installation;
        return installation;
    }
};
