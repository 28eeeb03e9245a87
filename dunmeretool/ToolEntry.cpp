#include "ToolParameter.h"

#include <QDomDocument>
#include <QFile>

// The tool's windows are not part of this build: a session ends at once and saves nothing.
int showOrvikTool(ToolParameter &, int) { return 0; }

// Without its download dialog the tool loads no coupler, which it reports as 1.
int downloadOrvikTool(ToolParameter &) { return 1; }

QMap<QString, QString> loadVoRuzeDeviceList(const QString &folder)
{
    QMap<QString, QString> list;
    QFile file(folder + QStringLiteral("/ModuleParameter/Devicestype.xml"));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return list;
    for (QDomNode family = document.documentElement().firstChild(); !family.isNull(); family = family.nextSibling()) {
        const QString name = family.toElement().attribute(QStringLiteral("Family")).simplified();
        if (name.isEmpty())
            continue;
        for (QDomNode entry = family.firstChild(); !entry.isNull(); entry = entry.nextSibling()) {
            const QString type = entry.toElement().text().simplified();
            if (!type.isEmpty())
                list.insert(type, name);
        }
    }
    return list;
}

bool isVoRuzeDeviceInList(const QString &deviceName, const QString &folder)
{
    const QString name = deviceName.trimmed();
    return !name.isEmpty() && loadVoRuzeDeviceList(folder).contains(name);
}

const char *ModuleGetVersion() { return "development_1511966_none"; }
