#pragma once

#include <hmi-schema/HmiPackBounds.h>
#include <hmi-schema/HmiPackScreens.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <QJsonObject>
#include <QString>
#include <QVector>

namespace Hmi {

class PackJsonBudget;

// One screen of a pack as the runtime keeps it: the elements it draws; read-only after the load.
struct ScreenDef : ScreenHeader
{
    QVector<Element> elements;
    QVector<ScreenScript> scripts;
};

// On failure the target is left as it was. The file of a screen the index lists as listedId is read as that
// screen whatever id it names itself.
bool loadScreenFile(const QString &path, const QString &listedId, ScreenDef *screen, QString *error = nullptr,
                    PackJsonBudget *budget = nullptr);
bool parseScreen(const QJsonObject &object, ScreenDef *screen, QString *error = nullptr);

} // namespace Hmi
