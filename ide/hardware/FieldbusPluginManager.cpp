/*
 * Maps keys to plug-in root objects and casts them back to the plug-in interface on lookup.
 * Registration trims the key, but lookup and removal take it as given, so callers must pass the
 * trimmed form.
 */
#include "FieldbusPluginManager.h"

#include "Fieldbusplugins.h"

FieldbusPluginManager &FieldbusPluginManager::instance()
{
    static FieldbusPluginManager manager;
    return manager;
}

bool FieldbusPluginManager::registerPlugin(QObject *root)
{
    Fieldbusplugins *plugin = qobject_cast<Fieldbusplugins *>(root);
    if (!plugin)
        return false;
    const QString key = plugin->pluginKey().trimmed();
    if (key.isEmpty() || m_plugins.contains(key))
        return false;
    // A bare pointer: unregister the key before its root object is destroyed.
    m_plugins.insert(key, root);
    return true;
}

void FieldbusPluginManager::unregisterPlugin(const QString &key)
{
    m_plugins.remove(key);
}

Fieldbusplugins *FieldbusPluginManager::plugin(const QString &key) const
{
    // An unknown key yields a null pointer, which the cast passes on as null.
    return qobject_cast<Fieldbusplugins *>(m_plugins.value(key));
}
