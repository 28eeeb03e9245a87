#pragma once

#include <hmi-schema/HmiPackBounds.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <QJsonObject>
#include <QString>
#include <QVector>

namespace Hmi {

class PackJsonBudget;

struct ScreenScript
{
    QString id;
    QString event;
    QString source;
    QString scriptId;
};

// One screen of a pack as the runtime keeps it; read-only after the load.
struct ScreenDef
{
    int schemaVersion = 1;
    QString screenId;
    QString name;
    QString kind = QStringLiteral("page");
    QString templateScreenId;
    QString themeId = QStringLiteral("default");
    int width = 800;
    int height = 480;
    int minLevel = 0;
    QString background = QStringLiteral("surface");
    QVector<Element> elements;
    QVector<ScreenScript> scripts;
};

// On failure the target is left as it was.
bool loadScreenFile(const QString &path, ScreenDef *screen, QString *error = nullptr, PackJsonBudget *budget = nullptr);
bool parseScreen(const QJsonObject &object, ScreenDef *screen, QString *error = nullptr);
Action parseAction(const QJsonObject &object);

} // namespace Hmi
