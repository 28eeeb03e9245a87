/*
 * Answers questions about element properties from the property key alone: the label to show, the
 * section it belongs to, which fixed choices it has and which kinds of value it holds. A second
 * group of functions maps bind properties and action commands to a variable type filter, turns
 * that filter into a need string and leaves the type match to hmiTypeMatchesBindNeed. The
 * functions are independent and can be called in any order; the only lasting data are constant
 * lookups built on first use. A key that no list knows is no error: it falls through to a default
 * such as the raw key, the behavior section, an empty list or the Any filter.
 */
#include "HmiPropertyMeta.h"

#include <tavrel/model/HmiBindingResolve.h>

#include <QCoreApplication>
#include <QHash>

namespace {

// "cornerRadius" gives "Corner radius".
QString wordsOfKey(const QString &key)
{
    QString out;
    for (int i = 0; i < key.size(); ++i) {
        // Each capital after the first character starts a new word, so a run of capitals would be
        // split into single letters: "maxURL" would become "Max u r l". Keys like that need a
        // written label in labelTable instead.
        const QChar c = key.at(i);
        if (i == 0)
            out += c.toUpper();
        else if (c.isUpper())
            out += QLatin1Char(' ') + c.toLower();
        else
            out += c;
    }
    return out;
}

// Maps a property key to its English label. The labels are kept as UTF-8 bytes because
// QCoreApplication::translate takes its source text as a char pointer. The returned reference
// stays valid for later calls, as the table is static and is not changed after it is built.
const QHash<QString, QByteArray> &labelTable()
{
    static const QHash<QString, QByteArray> table = [] {
        QHash<QString, QByteArray> t;
        // These keys read well enough when split at their capitals, for example "flowSpeed" gives
        // "Flow speed". Changing wordsOfKey changes the source text of all of them, and
        // translations are looked up by that text.
        for (const char *key :
             {"password",   "background", "color",       "image",       "lineStyle",     "cornerRadius",
              "fontSize",   "showDate",   "direction",   "orientation", "lowLimit",      "highLimit",
              "title",      "showScale",  "bold",        "locked",      "opacity",       "tooltip",
              "radioGroup", "step",       "italic",      "keepAspect",  "showText",      "fontFamily",
              "recipeId",   "trendId",    "minLevel",    "sides",       "showPercent",   "showJoints",
              "flowColor",  "flowSpeed",  "flowDirection", "showLegend", "scanReceive",  "scanMode",
              "duplicatePolicy", "captureMode", "charset", "chartType", "mode",         "lastMinutes",
              "limit",      "maxRows",    "maxLength",   "startAngle",  "spanAngle",     "scanColumn"}) {
            const QString k = QString::fromLatin1(key);
            t.insert(k, wordsOfKey(k).toUtf8());
        }
        // Labels that cannot be derived from the key, mostly because they explain a format or a
        // condition. They are inserted after the derived ones, so a key put in both lists would
        // end up with the label from here.
        const char *const pairs[][2] = {
            {"colorOn", "Color when 1"},
            {"colorOff", "Color when 0"},
            {"textOn", "Text when 1"},
            {"textOff", "Text when 0"},
            {"imageOn", "Image when 1"},
            {"imageOff", "Image when 0"},
            {"options", "Options (comma-separated, optional 0=Stop)"},
            {"activeBackground", "Selected background"},
            {"activeColor", "Selected text"},
            {"stroke", "Border color"},
            {"strokeWidth", "Border width"},
            {"ranges", "Color ranges (min,max,#hex;...)"},
            {"showWeek", "Show weekday"},
            {"speed", "Speed (px/s)"},
            {"colorLow", "Color when low"},
            {"colorNormal", "Color when normal"},
            {"colorHigh", "Color when high"},
            {"blink", "Blink when on"},
            {"confirm", "Confirm before action"},
            {"angle", "Rotation"},
            {"drivers", "Drivers (JSON)"},
            {"varPrefix", "Tag id prefix"},
            {"textPos", "Text position"},
            {"animType", "Animation"},
            {"animMin", "Animate min"},
            {"animMax", "Animate max"},
            {"headers", "Headers (comma-separated)"},
            {"rows", "Rows (cell,cell;...)"},
            {"pens", "Pens (VAR=#hex,...)"},
            {"items", "Items (label=screenId,...)"},
            {"animWhen", "Animate when"},
            {"accessMode", "Access when denied"},
            {"textKey", "Locale key"},
            {"view", "Alarm view (current/history)"},
            {"regular", "Regular polygon"},
            {"points", "Points (x,y;...)"},
            {"pie", "Pie fill"},
            {"showFlow", "Show flow line"},
            {"flowWidth", "Flow line width"},
            {"series", "Series (name=value or Tag)"},
            {"colors", "Colors (per series)"},
            {"tags", "Tags (id=label,...)"},
            {"states", "States (value=color,image,text;...)"},
            {"fromMs", "From (ms)"},
            {"toMs", "To (ms)"},
            {"action", "Action filter"},
            {"animPeriod", "Animation period (ms)"},
            {"animAmp", "Animation amplitude"},
            {"alarms", "Alarms (id|severity|message;...)"},
        };
        for (const auto &p : pairs)
            t.insert(QString::fromLatin1(p[0]), QByteArray(p[1]));
        return t;
    }();
    return table;
}

} // namespace

// Translation happens on each call rather than when the table is built, so a translator installed
// later takes effect the next time a label is asked for. Without a matching translation the
// English label comes back.
QString hmiPropLabel(const QString &key)
{
    const auto it = labelTable().constFind(key);
    // A key without an entry is shown as it is and is not translated: "decimals" stays "decimals".
    if (it == labelTable().constEnd())
        return key;
    return QCoreApplication::translate("HmiScreenEditor", it.value().constData());
}

// Returns one of four section identifiers, which are not translated here. The tests run from top
// to bottom and the first match wins, so a new key needs an entry in one list only, and none at
// all if it already counts as a color or image key.
QString hmiPropSection(const QString &key)
{
    static const QStringList appearance = QStringList(
        {"strokeWidth", "lineStyle",  "cornerRadius", "fontSize",  "fontFamily", "bold",       "italic",
         "align",       "textPos",    "keepAspect",   "drivers",   "varPrefix",  "blink",      "showDate",
         "showWeek",    "showScale",  "showClock",    "showText",  "orientation", "regular",   "sides",
         "points",      "pie",        "showPercent",  "showLegend", "chartType", "direction",  "showFlow",
         "showJoints",  "flowWidth",  "flowSpeed",    "flowDirection"});
    static const QStringList content =
        QStringList({"text", "textOn", "textOff", "title", "tooltip", "options", "headers", "rows", "pens", "items",
                "alarms", "unit", "series", "colors", "tags", "states"});
    static const QStringList limits =
        QStringList({"min", "max", "lowLimit", "highLimit", "ranges", "decimals", "step", "speed", "lastMinutes", "limit",
                "fromMs", "toMs", "maxRows", "maxLength", "startAngle", "spanAngle"});
    // Color and image keys are recognized by their own tests, which is why "colorLow" and
    // "imageOn" are missing from the appearance list. "colors" fails the color test and so reaches
    // the content list.
    if (hmiPropIsColorKey(key) || hmiPropIsImageKey(key) || appearance.contains(key))
        return QStringLiteral("appearance");
    if (content.contains(key))
        return QStringLiteral("content");
    if (limits.contains(key))
        return QStringLiteral("limits");
    return QStringLiteral("behavior");
}

// Gives the values a property can be picked from; an empty list means the key has no fixed
// choices. The strings are raw values, not labels. Only "direction" and "mode" depend on the
// element type, and that comparison is case-sensitive.
QStringList hmiPropEnumChoices(const QString &key, const QString &elementType)
{
    if (key == QLatin1String("direction")) {
        if (elementType == QLatin1String("Arrow"))
            return {QStringLiteral("right"), QStringLiteral("left"), QStringLiteral("both")};
        return {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("up"), QStringLiteral("down")};
    }
    if (key == QLatin1String("mode")) {
        if (elementType == QLatin1String("Trend"))
            return {QStringLiteral("live"), QStringLiteral("history")};
        if (elementType == QLatin1String("Table"))
            return {QString(), QStringLiteral("tagGroup")};
        // Returning here keeps "mode" on other element types free of choices.
        return {};
    }
    static const QHash<QString, QStringList> fixed = {
        {QStringLiteral("lineStyle"), {"solid", "dash", "dot", "dashDot", "dashDotDot"}},
        {QStringLiteral("flowDirection"), {"forward", "reverse"}},
        {QStringLiteral("orientation"), {"horizontal", "vertical"}},
        {QStringLiteral("textPos"), {"left", "right", "top", "bottom", "center"}},
        {QStringLiteral("align"), {"left", "center", "right"}},
        {QStringLiteral("chartType"), {"bar", "pie"}},
        {QStringLiteral("scanMode"), {"append", "updateRow"}},
        {QStringLiteral("duplicatePolicy"), {"allow", "skip", "replace"}},
        {QStringLiteral("captureMode"), {"popup", "inline"}},
        {QStringLiteral("charset"), {"ascii", "utf8", "any"}},
        {QStringLiteral("view"), {"active", "current", "history"}},
    };
    // QHash::value gives an empty list for an unknown key and does not add it to the table.
    return fixed.value(key);
}

bool hmiPropIsBoolKey(const QString &key)
{
    static const QStringList keys =
        QStringList({"password", "showDate", "showWeek", "showScale", "blink", "confirm", "bold", "locked", "flipH",
                "flipV", "italic", "keepAspect", "showText", "regular", "pie", "showPercent", "showLegend",
                "scanReceive", "showClock", "showFlow", "showJoints"});
    return keys.contains(key);
}

// Works by name pattern instead of a list, ignoring case, so a new key such as "borderColor"
// counts as a color without any change here.
bool hmiPropIsColorKey(const QString &key)
{
    const QString k = key.toLower();
    // "colors" holds one entry per series rather than a single color, yet it contains "color" and
    // would pass the test below.
    if (k == QLatin1String("colors"))
        return false;
    // "stroke" and "fill" are compared whole; a substring test would also take in "strokeWidth",
    // which is an integer key.
    return k.contains(QLatin1String("color")) || k.endsWith(QLatin1String("background"))
        || k == QLatin1String("stroke") || k == QLatin1String("fill");
}

// This class overlaps the others: "locked" is also a boolean key, "animPeriod" an integer key and
// "view" has enum choices. A caller that tests several classes gets a result that depends on the
// order of its tests.
bool hmiPropIsDedicatedKey(const QString &key)
{
    static const QStringList keys =
        QStringList({"angle", "locked", "opacity", "flipH", "flipV", "animType", "animAmp", "animPeriod", "animWhen",
                "animMin", "animMax", "minLevel", "accessMode", "textKey", "view"});
    return keys.contains(key);
}

// No key stands in both this list and the one in hmiPropIsIntKey. Similar names can differ:
// "flowWidth" is a float key, "strokeWidth" an integer one.
bool hmiPropIsFloatKey(const QString &key)
{
    static const QStringList keys = QStringList({"min", "max", "speed", "lowLimit", "highLimit", "step", "animAmp",
                                              "animMin", "animMax", "fromMs", "toMs", "flowSpeed", "flowWidth"});
    return keys.contains(key);
}

bool hmiPropIsImageKey(const QString &key)
{
    static const QStringList keys = QStringList({"src", "imageOn", "imageOff", "image"});
    return keys.contains(key);
}

bool hmiPropIsIntKey(const QString &key)
{
    static const QStringList keys = QStringList({"fontSize", "cornerRadius", "decimals", "strokeWidth", "animPeriod",
                                              "sides", "maxLength", "maxRows", "lastMinutes", "limit", "startAngle",
                                              "spanAngle"});
    return keys.contains(key);
}

// Holds mostly keys for what an element shows rather than how it looks. All keys of
// hmiPropIsImageKey are repeated here, so a new image key has to be considered in both places.
bool hmiPropIsStyleSkipKey(const QString &key)
{
    static const QStringList keys = QStringList({"text", "textOn", "textOff", "src", "imageOn", "imageOff", "image",
                                              "options", "title", "tooltip", "locked", "radioGroup"});
    return keys.contains(key);
}

// The type classes are the binding resolution's; only the needs differ in form.
bool hmiVarTypeIsBool(const QString &type)
{
    // A blank type is turned down before the resolver is asked, so a variable of unknown type
    // never counts as boolean.
    return !type.trimmed().isEmpty() && hmiTypeMatchesBindNeed(type, QStringLiteral("bool"));
}

bool hmiVarTypeIsNumeric(const QString &type)
{
    return !type.trimmed().isEmpty() && hmiTypeMatchesBindNeed(type, QStringLiteral("numeric"));
}

bool hmiVarTypeIsString(const QString &type)
{
    // Only the whole word matches, after trimming and in any case: " string " passes, "STRING[20]"
    // does not.
    return type.trimmed().toUpper() == QLatin1String("STRING");
}

bool hmiVarTypeMatchesFilter(const QString &type, HmiVarTypeFilter filter)
{
    const int f = int(filter);
    // A filter outside 1 to 4 accepts every type, even an empty one. The bounds have to follow the
    // cases in hmiBindNeedForFilter: a fifth case added there would have no effect here until the
    // upper bound is raised.
    if (f < 1 || f > 4)
        return true;
    return hmiTypeMatchesBindNeed(type, hmiBindNeedForFilter(filter));
}

HmiVarTypeFilter hmiFilterForBindProp(const QString &prop)
{
    static const QStringList boolProps = QStringList({"visible", "enable", "active", "flow"});
    static const QStringList numericProps = QStringList({"x", "y", "w", "h"});
    if (boolProps.contains(prop))
        return HmiVarTypeFilter::Bool;
    if (prop == QLatin1String("value"))
        return HmiVarTypeFilter::Value;
    if (prop == QLatin1String("text"))
        return HmiVarTypeFilter::Text;
    if (numericProps.contains(prop))
        return HmiVarTypeFilter::Numeric;
    // Properties not named above, such as a color, can be bound to a variable of any type.
    return HmiVarTypeFilter::Any;
}

HmiVarTypeFilter hmiFilterForBindProp(const QString &prop, const QString &elementType)
{
    // Only "value" is widened for a ToggleButton; its "visible", for instance, still asks for Bool
    // through the general overload.
    if (prop == QLatin1String("value") && elementType.compare(QLatin1String("ToggleButton"), Qt::CaseInsensitive) == 0)
        return HmiVarTypeFilter::Any;
    return hmiFilterForBindProp(prop);
}

// Toggling and momentary commands need a boolean target, adding and subtracting a numeric one. Any
// other command, including an empty one, leaves the type open.
HmiVarTypeFilter hmiFilterForActionCmd(const QString &cmd)
{
    if (cmd == QLatin1String("toggle") || cmd == QLatin1String("momentary"))
        return HmiVarTypeFilter::Bool;
    if (cmd == QLatin1String("add") || cmd == QLatin1String("sub"))
        return HmiVarTypeFilter::Numeric;
    return HmiVarTypeFilter::Any;
}

QString hmiBindNeedForFilter(HmiVarTypeFilter filter)
{
    // The cases use the numeric values of HmiVarTypeFilter, so reordering that enum would change
    // the needs without a compile error.
    switch (int(filter)) {
    case 1:
        return QStringLiteral("bool");
    case 2:
        return QStringLiteral("numeric");
    case 3:
        return QStringLiteral("value");
    case 4:
        return QStringLiteral("text");
    default:
        return QStringLiteral("any");
    }
}
