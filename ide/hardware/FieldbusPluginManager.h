#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class Fieldbusplugins;

// The process-wide register of the loaded fieldbus plug-ins, by key.
class FieldbusPluginManager
{
public:
    static FieldbusPluginManager &instance();

    // Takes a plug-in's root object (not owned); refused when it does not
    // implement the interface or its trimmed key is empty or taken.
    bool registerPlugin(QObject *root);
    void unregisterPlugin(const QString &key);
    Fieldbusplugins *plugin(const QString &key) const;
    QStringList pluginKeys() const { return m_plugins.keys(); }

private:
    FieldbusPluginManager() = default;
    QMap<QString, QObject *> m_plugins;
};
