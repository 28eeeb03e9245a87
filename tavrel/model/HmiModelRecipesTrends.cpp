// The recipes and the trend definitions.

#include "HmiModel.h"
#include "HmiModelJson.h"

#include <hmi-schema/HmiTagTypes.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

using namespace HmiModelJson;

namespace {

// A number as its shortest exact form, so a save keeps every digit.
QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Parses in the C locale whatever the system's language, so "1.5" is taken and "1,5" is not.
// Infinity and not-a-number are refused even where they parse, as JSON has no form for them.
// *value is overwritten on a refusal too, so use it only after true.
bool numberOfText(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

// true or false for the words and numbers the panel takes as one; none for any other text.
bool boolOfText(const QString &text, bool *on)
{
    const QString word = text.trimmed().toLower();
    *on = word == QLatin1String("true") || word == QLatin1String("1");
    // *on is false both for a false word and for a text that is neither, so only the return value
    // tells them apart.
    return *on || word == QLatin1String("false") || word == QLatin1String("0");
}

// Wraps the value in an array because a QJsonDocument holds an array or an object, not a bare
// value, then cuts off the two brackets: 5 becomes [5] and then 5. The compact form matters, since
// it leaves the brackets as the first and last byte. An undefined value gives an empty text, which
// jsonOfText reads back as undefined.
QString jsonText(const QJsonValue &value)
{
    if (value.isUndefined())
        return QString();
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The value a JSON text says; none for an empty text (no value written), false for a text that is no JSON.
bool jsonOfText(const QString &text, QJsonValue *value)
{
    // Blank text has to be caught before parsing: in brackets it would be an empty array and fail
    // the size test below.
    if (text.trimmed().isEmpty()) {
        *value = QJsonValue(QJsonValue::Undefined);
        return true;
    }
    QJsonParseError error{};
    // The brackets let a bare number, word or string parse as a document. They also let "1,2"
    // parse as two items, which is why exactly one is required.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return false;
    *value = document.array().first();
    return true;
}

QString noNumber(const QString &text)
{
    return tr("'%1' is no number").arg(text);
}

QString noBool(const QString &text)
{
    return tr("'%1' is neither true nor false").arg(text);
}

// Picks the kind from the type the reader delivered. Whatever is not a bool, a double or a string,
// such as an object or a list, is kept as its JSON text so that it can be written back.
HmiRecipeParam paramOfRead(const Hmi::RecipeParam &read)
{
    switch (read.value.type()) {
    case QVariant::Bool:
        return {read.var, read.value.toBool() ? QStringLiteral("true") : QStringLiteral("false"), HmiRecipeValueKind::Bool};
    case QVariant::Double:
        return {read.var, numberText(read.value.toDouble()), HmiRecipeValueKind::Number};
    case QVariant::String:
        return {read.var, read.value.toString(), HmiRecipeValueKind::Text};
    default:
        return {read.var, jsonText(read.json), HmiRecipeValueKind::Json};
    }
}

} // namespace

// Writes a Number, Bool or Json value in its own JSON type as long as the text parses: "12" of the
// kind Number gives 12, while "12abc" gives the string "12abc". A blank text of the kind Json
// gives an undefined value.
QJsonValue HmiRecipeParam::json() const
{
    // A text that is not what its kind writes is written as the text: nothing the user typed is lost.
    double number = 0;
    bool on = false;
    QJsonValue json;
    if (kind == HmiRecipeValueKind::Number && numberOfText(value, &number))
        return number;
    if (kind == HmiRecipeValueKind::Bool && boolOfText(value, &on))
        return on;
    if (kind == HmiRecipeValueKind::Json && jsonOfText(value, &json))
        return json;
    return value;
}

// Checks a typed text against a tag type and, if it fits, stores its uniform form in *param: " 07
// " for a number type becomes "7". param->var must be set beforehand; it is kept and named in the
// message. On a refusal *param stays as it was, and on success *reason does, so a caller must go
// by the return value.
bool hmiRecipeValueOfType(const QString &tagType, const QString &text, HmiRecipeParam *param, QString *reason)
{
    QString refusal;
    Hmi::TagNumberRange range{};
    double number = 0;
    bool on = false;
    if (Hmi::tagTypeNumberRange(tagType, &range)) {
        // The whole-number test comes before the limits, so 2.5 for a whole type is refused for
        // its fraction even when it is out of range as well.
        if (!numberOfText(text, &number))
            refusal = noNumber(text);
        else if (range.whole && std::floor(number) != number)
            refusal = tr("%1 is no whole number").arg(text.trimmed());
        else if (number < range.low || number > range.high)
            refusal = tr("%1 is outside %2 to %3").arg(text.trimmed(), numberText(range.low), numberText(range.high));
        else
            *param = {param->var, numberText(number), HmiRecipeValueKind::Number};
    } else if (Hmi::tagTypeGroup(tagType) == Hmi::TagTypeGroup::Bool) {
        // The words are made uniform here: "1" and "TRUE" are both stored as "true".
        if (boolOfText(text, &on))
            *param = {param->var, on ? QStringLiteral("true") : QStringLiteral("false"), HmiRecipeValueKind::Bool};
        else
            refusal = noBool(text);
    } else {
        *param = {param->var, text, HmiRecipeValueKind::Text};
    }
    if (reason && !refusal.isEmpty())
        *reason = tr("the value of %1 (%2): %3").arg(param->var, tagType.trimmed(), refusal);
    return refusal.isEmpty();
}

bool hmiRecipeValueForTag(const QVector<HmiTag> &tags, const QString &text, HmiRecipeParam *param, QString *reason)
{
    const HmiTag *tag = hmiFindTag(tags, param->var);
    // A var without a tag is judged under an empty type instead of being refused here.
    return hmiRecipeValueOfType(tag ? tag->type : QString(), text, param, reason);
}

// Uses the same parsers as HmiRecipeParam::json(), so a fault is reported exactly where json()
// would fall back to writing the plain text. The kind Text has no faults, and an empty result
// means none.
QString hmiRecipeValueFault(const HmiRecipeParam &param)
{
    double number = 0;
    bool on = false;
    QJsonValue json;
    if (param.kind == HmiRecipeValueKind::Number && !numberOfText(param.value, &number))
        return noNumber(param.value);
    if (param.kind == HmiRecipeValueKind::Json && !jsonOfText(param.value, &json))
        return tr("'%1' is no JSON value").arg(param.value);
    if (param.kind == HmiRecipeValueKind::Bool && !boolOfText(param.value, &on))
        return noBool(param.value);
    return QString();
}

HmiRecipe HmiRecipe::fromJson(const QJsonObject &object)
{
    const Hmi::RecipeDef read = Hmi::readRecipeDef(object);
    HmiRecipe r;
    r.id = read.id;
    r.name = read.name;
    r.description = read.description;
    r.persist = read.persist;
    for (const Hmi::RecipeParam &param : read.params)
        r.params.append(paramOfRead(param));
    return r;
}

// An empty name is written as the id. persist is written only when it is false, the reverse of
// what HmiTrendDef::toJson does, so a missing key means different things in the two records.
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
        // Inserting an undefined value stores no key, so a Json parameter with a blank text is
        // written with its var alone.
        entry.insert(QLatin1String("value"), p.json());
        array.append(entry);
    }
    o.insert(QLatin1String("params"), array);
    return o;
}

HmiTrendDef HmiTrendDef::fromJson(const QJsonObject &object)
{
    HmiTrendDef t;
    // Assigns just the base part of the record, so the reader's result is taken over without
    // copying member by member.
    static_cast<Hmi::TrendDef &>(t) = Hmi::readTrendDef(object);
    return t;
}

// Leaves out settings that equal their default. A missing key therefore stands for the number
// compared with here, and changing one of these numbers apart from the reader's default would
// change what saved files mean.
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

// The pointer leads into the given vector, so it holds only as long as that vector lives and is
// not changed. An empty id finds nothing.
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
