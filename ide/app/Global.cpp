#include "Global.h"

#include <QDir>
#include <QStandardPaths>

Global::Global()
{
    qRegisterMetaType<BroadcastMsg>("BroadcastMsg");
}

Global *Global::instance()
{
    static Global *global = new Global;
    return global;
}

ParamFileResult Global::loadParams()
{
    const ParamFileResult loaded = params.load();
    if (loaded.status == ParamFileResult::Missing)
        return params.save();
    return loaded;
}

QString aiChartFolder()
{
    QString folder = Global::instance()->params.value(QStringLiteral("AI_CHART_FOLDER")).toString().trimmed();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::toNativeSeparators(folder);
}
