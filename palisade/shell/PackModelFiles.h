#pragma once

#include <hmi-schema/HmiPackLists.h>

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

namespace Hmi {

struct PackIndex;

struct NavItem
{
    QString label;
    QString screenId;
};

using PackJsonReader = std::function<void(PackIndex &, const QJsonObject &)>;

// A missing or broken optional file leaves the model as the loader emptied it.
void readOptionalPackJson(PackIndex &pack, const QString &fileName, const PackJsonReader &reader);
void readTrends(PackIndex &pack, const QJsonObject &file);
void readRecipes(PackIndex &pack, const QJsonObject &file);
void readNav(PackIndex &pack, const QJsonObject &file);
void readAlarms(PackIndex &pack, const QJsonObject &file);
void readLocales(PackIndex &pack, const QJsonObject &file);

// Rewrites recipes.json: the recipes' own keys are updated in the JSON as it
// was read, so keys the runtime does not read survive; the file is replaced
// only when completely written.
bool writeRecipes(const PackIndex &pack, QString *error = nullptr);

} // namespace Hmi
