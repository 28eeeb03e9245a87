#include "PluginFrameLookup.h"

#include "PLC_Project.h"
#include "ProjectToolPaths.h"

#include <hardware/pluginhost/FieldbusPluginManager.h>

#include <algorithm>

QString loadedPluginKey(const QString &key)
{
    QStringList keys = FieldbusPluginManager::instance().pluginKeys();
    std::sort(keys.begin(), keys.end());
    for (const QString &loaded : keys)
        if (loaded.compare(key, Qt::CaseInsensitive) == 0)
            return loaded;
    return QString();
}

PluginFramebase *resolvePluginFrame(PLC_Project *plc, const QString &path, QString *error, bool *existed)
{
    QString plcName, key;
    if (!plc || !splitPluginFramePath(path, &plcName, &key) || plcName.compare(plc->name, Qt::CaseInsensitive) != 0) {
        if (error)
            *error = QStringLiteral("Invalid plugin canonical path: ") + path;
        return nullptr;
    }
    const QString loaded = loadedPluginKey(key);
    if (loaded.isEmpty()) {
        if (error)
            *error = QStringLiteral("Fieldbus plugin is not loaded: ") + key;
        return nullptr;
    }
    return plc->createPluginFrame(loaded, error, existed);
}
