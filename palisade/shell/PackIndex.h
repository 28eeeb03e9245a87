#pragma once

#include "PackModelFiles.h"
#include "ScreenDef.h"
#include "Theme.h"

#include <hmi-schema/HmiPackScreenIndex.h>
#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QTemporaryDir;

namespace Hmi {

struct PackResource
{
    QString id;
    QString file;
};

// The runtime's record of the loaded pack.
struct PackIndex
{
    QString root;
    QString mode = QStringLiteral("embedded");
    QString startupScreenId;
    QString homeScreenId;
    QString themeId = QStringLiteral("default");
    QVector<ScreenIndexEntry> screenEntries;
    QMap<QString, ScreenDef> screens;
    Theme theme;
    ComponentCatalog catalog;
    QVector<AlarmDef> alarmDefs;
    QVector<RecipeDef> recipes;
    QVector<TrendDef> trends;
    QString navTitle;
    bool navShowClock = true;
    QVector<NavItem> navItems;
    QString defaultLang = QStringLiteral("en");
    QStringList languages;
    QMap<QString, QMap<QString, QString>> strings;
    QVector<TaskDef> tasks;
    QVector<ScriptLibDef> scriptLibraries;
    QString currentRecipeId;
    QVector<PackResource> resources;
    // The folder a zip was extracted into; removed with its content when let go.
    std::shared_ptr<QTemporaryDir> extractionFolder;
    // Where the alarm history, the audit and the trends are kept: a folder that outlives the run.
    QString historyFolder;

    bool open(const QString &packPath, const QString &builtinResDir, QString &error);
    QStringList screenIds() const;
    bool hasScreen(const QString &screenId) const;
    QJsonObject toJson() const;
    QString resolveResource(const QString &reference) const;
    const RecipeDef *findRecipe(const QString &id) const;
    const TrendDef *findTrend(const QString &id) const;

private:
    QString resolvePackFile(const QString &reference) const;
};

bool loadPack(PackIndex &pack, const QString &packRoot, const QString &builtinResDir, QString *error = nullptr);

} // namespace Hmi
