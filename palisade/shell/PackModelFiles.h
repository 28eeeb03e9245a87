#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

namespace Hmi {

struct PackIndex;

struct TrendPen
{
    QString var;
    QString color;
};

struct TrendDef
{
    QString id;
    QString name;
    double min = 0;
    double max = 100;
    int intervalMs = 200;
    int capacity = 80;
    int historyCapacity = 86400;
    bool persist = false;
    QVector<TrendPen> pens;
};

struct RecipeParam
{
    QString var;
    QVariant value;
};

struct RecipeDef
{
    QString id;
    QString name;
    bool persist = true;
    QVector<RecipeParam> params;
};

struct NavItem
{
    QString label;
    QString screenId;
};

struct AlarmDef
{
    QString id;
    QString message;
    QString messageKey;
    QString severity = QStringLiteral("alarm");
    QString var;
    QString mode = QStringLiteral("bool");
    QString group;
    double limit = 0;
    double min = 0;
    double max = 100;
    bool ackRequired = true;
    bool sound = false;
    bool retainHistory = true;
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
