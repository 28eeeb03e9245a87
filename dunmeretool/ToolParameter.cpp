#include "ToolParameter.h"

#include <QStringList>

ToolParameter::ToolParameter(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QList<ModuleParameter>>("QList<ModuleParameter>");
}

ToolParameter::~ToolParameter() { modules.clear(); }

// The tool's windows are not part of this build: a session ends at once.
int showOrvikTool(ToolParameter &, int) { return 0; }

int downloadOrvikTool(ToolParameter &parameter) { return parameter.modules.isEmpty() ? 1 : 0; }

QStringList loadVoRuzeDeviceList(const QString &) { return {}; }

bool isVoRuzeDeviceInList(const QString &deviceName, const QString &folder)
{
    const QString name = deviceName.trimmed();
    return !name.isEmpty() && loadVoRuzeDeviceList(folder).contains(name);
}

const char *ModuleGetVersion() { return "1.0.0"; }
