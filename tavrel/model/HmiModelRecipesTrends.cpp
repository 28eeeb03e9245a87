// The recipes and the trend definitions.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <QLocale>

using namespace HmiModelJson;

namespace {

// The text the recipe page edits of a value; a number as its shortest exact form, so a save keeps every digit.
QString recipeValueText(const QVariant &value)
{
    switch (value.type()) {
    case QVariant::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QVariant::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

} // namespace

HmiRecipe HmiRecipe::fromJson(const QJsonObject &object)
{
    const Hmi::RecipeDef read = Hmi::readRecipeDef(object);
    HmiRecipe r;
    r.id = read.id;
    r.name = read.name;
    r.description = read.description;
    r.persist = read.persist;
    for (const Hmi::RecipeParam &param : read.params)
        r.params.append(HmiRecipeParam{param.var, recipeValueText(param.value)});
    return r;
}

QJsonObject HmiRecipe::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name.isEmpty() ? id : name);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    if (!persist)
        o.insert(QLatin1String("persist"), false);
    QJsonArray array;
    for (const HmiRecipeParam &p : params) {
        QJsonObject entry;
        entry.insert(QLatin1String("var"), p.var);
        entry.insert(QLatin1String("value"), p.value);
        array.append(entry);
    }
    o.insert(QLatin1String("params"), array);
    return o;
}

HmiTrendDef HmiTrendDef::fromJson(const QJsonObject &object)
{
    HmiTrendDef t;
    static_cast<Hmi::TrendDef &>(t) = Hmi::readTrendDef(object);
    return t;
}

QJsonObject HmiTrendDef::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name.isEmpty() ? id : name);
    if (!description.isEmpty())
        o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("min"), min);
    o.insert(QLatin1String("max"), max);
    if (intervalMs != 200)
        o.insert(QLatin1String("intervalMs"), intervalMs);
    if (capacity != 80)
        o.insert(QLatin1String("capacity"), capacity);
    if (historyCapacity != Hmi::kTrendDefaultHistoryCapacity)
        o.insert(QLatin1String("historyCapacity"), historyCapacity);
    if (persist)
        o.insert(QLatin1String("persist"), true);
    QJsonArray array;
    for (const HmiTrendPen &pen : pens) {
        QJsonObject entry;
        entry.insert(QLatin1String("var"), pen.var);
        entry.insert(QLatin1String("color"), pen.color);
        array.append(entry);
    }
    o.insert(QLatin1String("pens"), array);
    return o;
}

QVector<HmiRecipe> hmiRecipesFromJson(const QJsonValue &value)
{
    return readIdList<HmiRecipe>(value, QLatin1String("recipes"));
}

QJsonArray hmiRecipesToJson(const QVector<HmiRecipe> &recipes)
{
    return writeList(recipes);
}

QVector<HmiTrendDef> hmiTrendsFromJson(const QJsonValue &value)
{
    return readIdList<HmiTrendDef>(value, QLatin1String("trends"));
}

QJsonArray hmiTrendsToJson(const QVector<HmiTrendDef> &trends)
{
    return writeList(trends);
}

const HmiTrendDef *hmiFindTrend(const QVector<HmiTrendDef> &trends, const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    const int i = indexOfIdIn(trends, id);
    return i < 0 ? nullptr : &trends.at(i);
}

int hmiIndexOfId(const QVector<HmiRecipe> &recipes, const QString &id)
{
    return indexOfIdIn(recipes, id);
}

int hmiIndexOfId(const QVector<HmiTrendDef> &trends, const QString &id)
{
    return indexOfIdIn(trends, id);
}
