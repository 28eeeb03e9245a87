/*
 * Answers catalogue questions with JSON objects: component types, script functions, industry looks
 * and control skins. run() picks the handler by kind. Without types a handler returns an index
 * narrowed by keywords; with types it returns full entries and collects the names it doesn't know.
 * Components come from the HmiCatalog passed in and script functions from tables, while looks and
 * skins are read from a JSON resource in the chosen language on each call. The skin helpers at the
 * end turn an id into image bytes or a project path after the same id check.
 */
#include "HmiCatalogDiscovery.h"

#include <hmi-schema/HmiResources.h>
#include <hmi-schema/scene/SceneSvg.h>
#include <hmi-schema/script/ScriptVocabulary.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QHash>
#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <array>

namespace Hmi {

// loadLooks picks between this pack and the Chinese one and reads the industries list of either.
const char *kBuiltinIndustryLooksEn()
{
    return ":/hmi/looks/industries.en.json";
}

const char *kBuiltinIndustryLooksZh()
{
    return ":/hmi/looks/industries.zh.json";
}

// loadSkins picks between this catalogue and the Chinese one. Entries of both are paired by id
// when a Chinese query also searches the English texts.
const char *kBuiltinControlSkinCatalogEn()
{
    return ":/hmi/gallery/controls/catalog.en.json";
}

const char *kBuiltinControlSkinCatalogZh()
{
    return ":/hmi/gallery/controls/catalog.zh.json";
}

// builtinControlSkinBytes appends a slash, the skin id and .png to this folder.
const char *kBuiltinControlSkinDir()
{
    return ":/hmi/gallery/controls";
}

} // namespace Hmi

namespace HmiCatalogDiscovery {

namespace {

// The context here must equal the one in the QT_TRANSLATE_NOOP marks at the call sites. Those
// marks let the texts be extracted, since a text passed as a variable can't be; without a
// translation the source text comes back.
QString trDiscovery(const char *text)
{
    return QCoreApplication::translate("HmiCatalogDiscovery", text);
}

// Built once on first use and shared afterwards. Keys are the exact type spelling, so the look-ups
// by info.type find aliases only when the catalogue writes the type as it stands here, even though
// HmiCatalog::find ignores case.
const QHash<QString, QStringList> &aliasTable()
{
    static const QHash<QString, QStringList> table = [] {
        const QStringList scene = {QStringLiteral("scene"), QStringLiteral("svg"), QStringLiteral("设备图")};
        struct Row
        {
            const char *type;
            // Six slots per row; those not filled are null and skipped below. The longest row,
            // Scene, uses five.
            const char *aliases[6];
        };
        static const Row rows[] = {
            {"Lamp", {"lamp", "light", "indicator", "灯"}},
            {"Led", {"led", "numeric led"}},
            {"Button", {"button", "btn", "按钮"}},
            {"Switch", {"switch", "toggle", "开关"}},
            {"Numeric", {"numeric", "value", "number", "数值"}},
            {"Bar", {"bar", "progress", "条"}},
            {"Gauge", {"gauge", "dial", "表盘"}},
            {"Trend", {"trend", "chart", "趋势"}},
            {"Label", {"label", "text", "标签"}},
            {"Input", {"input", "textbox", "输入"}},
            {"StringInput", {"string", "text input", "字符", "扫码"}},
            {"Image", {"image", "picture", "图片"}},
            {"Scene", {"scene", "svg", "animation", "设备图", "动画"}},
            {"AlarmTable", {"alarm", "报警"}},
            {"Scene_motor", {"motor", "电机", "马达"}},
            {"Scene_pump", {"pump", "泵", "水泵"}},
            {"Scene_fan", {"fan", "风机", "风扇"}},
            {"Scene_compressor", {"compressor", "压缩机"}},
            {"Scene_mixer", {"mixer", "搅拌"}},
            {"Scene_screw", {"screw", "螺杆"}},
            {"Scene_conveyor", {"conveyor", "皮带", "输送"}},
            {"Scene_valve_2way", {"valve", "阀", "二通"}},
            {"Scene_valve_gate", {"valve", "闸阀", "阀"}},
            {"Scene_butterfly", {"butterfly", "蝶阀", "阀"}},
            {"Scene_damper", {"damper", "风阀"}},
            {"Scene_tank_level", {"tank", "罐", "液位"}},
            {"Scene_hopper", {"hopper", "料斗"}},
            {"Scene_float_level", {"float", "浮球", "液位"}},
            {"Scene_gauge", {"gauge", "仪表"}},
            {"Scene_indicator", {"indicator", "指示"}},
            {"Scene_cylinder", {"cylinder", "气缸"}},
            {"Scene_heat_exchanger", {"exchanger", "换热器"}},
            {"Scene_elbow", {"elbow", "弯头"}},
            {"Scene_pipe_h", {"pipe", "管道", "横管"}},
            {"Scene_pipe_v", {"pipe", "管道", "竖管"}},
            {"Scene_pipe_tee", {"pipe", "三通", "管道"}},
            {"Scene_robot_arm", {"robot", "机械臂"}},
            {"Scene_agv", {"agv", "小车", "导引"}},
            {"Scene_valve_3way", {"valve", "三通阀", "阀"}},
            {"Scene_gantry", {"gantry", "龙门"}},
        };
        QHash<QString, QStringList> built;
        for (const auto &row : rows) {
            const QString type = QString::fromUtf8(row.type);
            QStringList aliases;
            for (const char *alias : row.aliases) {
                if (alias)
                    aliases << QString::fromUtf8(alias);
            }
            // Scene_pump thus answers to pump, 泵 and 水泵 as well as scene, svg and 设备图. The plain
            // Scene type has no underscore and lists its scene words in its own row.
            if (type.startsWith(QLatin1String("Scene_")))
                aliases += scene;
            built.insert(type, aliases);
        }
        return built;
    }();
    return table;
}

bool isSceneType(const QString &type)
{
    return type.compare(QLatin1String("Scene"), Qt::CaseInsensitive) == 0
           || type.startsWith(QLatin1String("Scene_"), Qt::CaseInsensitive);
}

QJsonArray toArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Builds one line of text. Display name Lamp, category basic and seven bindable props a to g give
// "Lamp (basic); bind: a,b,c,d,e,…": five props at most, and the ellipsis only when some were cut.
QString componentSummary(const HmiComponentInfo &info)
{
    QString summary = info.displayName;
    if (!info.categoryId.isEmpty())
        summary += QStringLiteral(" (") + info.categoryId + QLatin1Char(')');
    if (!info.bindableProps.isEmpty()) {
        QStringList shown = info.bindableProps.mid(0, 5);
        if (info.bindableProps.size() > 5)
            shown << QStringLiteral("\u2026");
        summary += QStringLiteral("; bind: ") + shown.join(QLatin1Char(','));
    }
    if (isSceneType(info.type))
        summary += QStringLiteral("; drivers.map: ") + Hmi::sceneAllowedMaps().join(QLatin1Char('/'));
    return summary;
}

// Shared by the index and by componentSpecEntry, so a key added here shows up in both modes.
// Faceplate, in any case, is listed like other types but carries the policy forbidden.
QJsonObject componentIndexEntry(const HmiComponentInfo &info)
{
    QJsonObject entry{
        {QStringLiteral("type"), info.type},
        {QStringLiteral("displayName"), info.displayName},
        {QStringLiteral("category"), info.categoryId},
        {QStringLiteral("kind"), info.kind},
        {QStringLiteral("summary"), componentSummary(info)},
        {QStringLiteral("policy"), info.type.compare(QLatin1String("Faceplate"), Qt::CaseInsensitive) == 0
                                       ? QStringLiteral("forbidden")
                                       : QStringLiteral("ok")},
    };
    const QStringList aliases = aliasTable().value(info.type);
    if (!aliases.isEmpty())
        entry.insert(QStringLiteral("aliases"), toArray(aliases));
    return entry;
}

// Extends the index entry with sizes, default props and the props, events and commands the type
// offers. Default prop values stay texts, as the catalogue stores them.
QJsonObject componentSpecEntry(const HmiComponentInfo &info)
{
    QJsonObject entry = componentIndexEntry(info);
    entry.insert(QStringLiteral("defaultW"), info.defaultW);
    entry.insert(QStringLiteral("defaultH"), info.defaultH);
    QJsonObject props;
    for (auto it = info.defaultProps.cbegin(); it != info.defaultProps.cend(); ++it)
        props.insert(it.key(), it.value());
    entry.insert(QStringLiteral("defaultProps"), props);
    entry.insert(QStringLiteral("bindable"), toArray(info.bindableProps));
    entry.insert(QStringLiteral("actionEvents"), toArray(info.events));
    entry.insert(QStringLiteral("actionCmds"), toArray(info.cmds));
    // driverMaps follows sceneAllowedMaps, but the action names in the hint are fixed text and
    // have to be kept in step with it by hand.
    if (isSceneType(info.type)) {
        entry.insert(QStringLiteral("driverMaps"), toArray(Hmi::sceneAllowedMaps()));
        entry.insert(QStringLiteral("driversHint"),
                     QStringLiteral("props.drivers=[{node,var,map,min?,max?}]. map is an action name only: "
                                    "height|width|x|y|opacity|spin|swap. Never fill/stroke or color/angle lookup "
                                    "tables (e.g. 0=#hex;1=#hex). Lamps\u2192swap; rotate\u2192spin+min/max; "
                                    "level\u2192height. Paint colors on SVG fill/stroke; show/hide with "
                                    "swap/opacity."));
    }
    return entry;
}

// Every word of the keyword occurs in one of the component's texts.
bool keywordAccepts(const QString &keyword, const HmiComponentInfo &info)
{
    // Words are tested one by one, so they may hit in different texts: "pump svg" accepts
    // Scene_pump, one word through its type and the other through its aliases.
    QStringList texts = {info.type.toLower(), info.displayName.toLower(), info.categoryId.toLower(),
                         info.categoryName.toLower()};
    for (const QString &alias : aliasTable().value(info.type))
        texts << alias.toLower();
    // A blank keyword has no words and so accepts the component.
    const QStringList words = keyword.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QString lower = word.toLower();
        if (std::none_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return text.contains(lower); }))
            return false;
    }
    return true;
}

// Without types, a component is listed when at least one keyword accepts it, or when there are no
// keywords. With types the keywords are ignored, and the result follows the order of the requested
// names, repeats included.
QJsonObject componentQuery(const HmiCatalog &catalog, const QStringList &types, const QStringList &keywords)
{
    const QList<HmiComponentInfo> components = catalog.components();
    QJsonObject result{{QStringLiteral("kind"), QStringLiteral("component")}};
    QJsonArray matches;
    if (types.isEmpty()) {
        result.insert(QStringLiteral("mode"), QStringLiteral("index"));
        for (const HmiComponentInfo &info : components) {
            if (keywords.isEmpty()
                || std::any_of(keywords.cbegin(), keywords.cend(),
                               [&](const QString &keyword) { return keywordAccepts(keyword, info); }))
                matches.append(componentIndexEntry(info));
        }
        result.insert(QStringLiteral("matches"), matches);
        // An empty catalogue without keywords gives empty matches and no hint, since dropping the
        // keyword couldn't help.
        if (matches.isEmpty() && !keywords.isEmpty()) {
            result.insert(QStringLiteral("hint"),
                          trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery",
                                                        "No component matched. Omit keyword to list all types, "
                                                        "then call again with types[].")));
        }
        return result;
    }
    result.insert(QStringLiteral("mode"), QStringLiteral("spec"));
    result.insert(QStringLiteral("common_props"), toArray(commonPropNames()));
    QJsonArray unknown;
    for (const QString &type : types) {
        // find ignores case and gives the first entry of a type, so where the catalogue holds a
        // type twice only that one is described.
        if (const HmiComponentInfo *info = catalog.find(type))
            matches.append(componentSpecEntry(*info));
        else
            unknown.append(type);
    }
    result.insert(QStringLiteral("matches"), matches);
    // One unknown name is enough to attach the index of all components, so the caller can choose a
    // valid type without a second query.
    if (!unknown.isEmpty()) {
        result.insert(QStringLiteral("unknown_types"), unknown);
        QJsonArray index;
        for (const HmiComponentInfo &info : components)
            index.append(componentIndexEntry(info));
        result.insert(QStringLiteral("component_index"), index);
    }
    return result;
}

// --- script API -----------------------------------------------------------

struct HostFunction
{
    // Written without the hmi. prefix, which hostEntry adds and scriptSpecEntry strips before
    // comparing.
    const char *name;
    // Both bounds are inclusive: ackAlarm with 0 and 1 takes no argument or one.
    int minArgs;
    int maxArgs;
    int nameLiteralArg;  // -1 when no argument must be a literal
    const char *summary;
    // An empty text means nothing is returned. It must not be null, because scriptSpecEntry reads
    // its first character.
    const char *returns;
};

// Feeds both modes: the index shows name and summary, and the spec entry adds argument counts, the
// literal's position and the return type. Index order is the order here.
const HostFunction kHostFunctions[] = {
    {"read", 1, 1, 0, "Read tag; bad quality returns 0/false. Tag must be a string literal.", "number|bool"},
    {"write", 2, 2, 0, "Write tag. Tag must be a string literal.", ""},
    {"toggle", 1, 1, 0, "Toggle BOOL tag. Tag must be a string literal.", ""},
    {"add", 2, 2, 0, "Atomically add delta to numeric tag. Not allowed in onOpen/onClose (SCR-040).", ""},
    {"goto", 1, 1, 0, "Navigate to page. screenId must be a string literal.", ""},
    {"popup", 1, 1, 0, "Open popup. screenId must be a string literal.", ""},
    {"prev", 0, 0, -1, "Go to previous screen.", ""},
    {"closePopup", 0, 0, -1, "Close current popup.", ""},
    {"log", 2, 2, -1, "Log entry; level and text should be literals.", ""},
    {"ackAlarm", 0, 1, 0, "Ack alarm; optional alarm id literal.", ""},
    {"logout", 0, 0, -1, "Log out current user on this channel.", ""},
    {"setLanguage", 1, 1, 0, "Switch UI language; code must be a string literal.", ""},
};

// These names appear in the index with the policy forbidden and in the forbidden list of each spec
// reply. scriptSpecEntry doesn't know them, so a request for hmi.show ends up in unknown_types.
const char *const kForbiddenNames[] = {"hide",  "show",    "enable", "disable", "setProp",
                                       "setVisible", "setEnabled", "setInterval", "login", "confirm",
                                       "exec", "getTag", "setTag", "readStr"};

// The policy follows from the category: exactly "forbidden" gives forbidden, any other text gives
// ok.
QJsonObject scriptEntry(const QString &name, const char *category, const QString &summary)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("category"), QLatin1String(category)},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("policy"), qstrcmp(category, "forbidden") == 0 ? QStringLiteral("forbidden")
                                                                           : QStringLiteral("ok")}};
}

QJsonObject hostEntry(const HostFunction &function)
{
    return scriptEntry(QStringLiteral("hmi.") + QLatin1String(function.name), "host",
                       QLatin1String(function.summary));
}

// Builds the whole script index anew on each call, in the order host functions, Math, context
// fields, forbidden names; scriptQuery filters it without changing that order.
QVector<QJsonObject> scriptIndexEntries()
{
    QVector<QJsonObject> entries;
    for (const HostFunction &function : kHostFunctions)
        entries << hostEntry(function);
    for (const QString &name : Hmi::scriptMathFunctions)
        entries << scriptEntry(QStringLiteral("Math.") + name, "math",
                               trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery", "Math helper (whitelist only).")));
    for (const QString &field : Hmi::scriptCtxFields)
        entries << scriptEntry(QStringLiteral("hmi.ctx.") + field, "ctx",
                               trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery", "Read-only context field.")));
    for (const char *name : kForbiddenNames)
        entries << scriptEntry(QStringLiteral("hmi.") + QLatin1String(name), "forbidden",
                               trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery",
                                                             "Deprecated or not allowed (SCR-012/031).")));
    return entries;
}

// The spec entry of one requested name, or an empty object when it names nothing callable.
QJsonObject scriptSpecEntry(const QString &requested)
{
    // Different spellings are brought to one form first. "hmi.ctx.f" loses hmi., then the ctx.
    // step turns it back into hmi.ctx.f; "ctx.f" joins at that second step, and "hmi.Math.abs"
    // becomes "Math.abs".
    QString name = requested.trimmed();
    if (name.startsWith(QLatin1String("hmi."), Qt::CaseInsensitive))
        name.remove(0, 4);
    if (name.startsWith(QLatin1String("ctx."), Qt::CaseInsensitive))
        name = QStringLiteral("hmi.ctx.") + name.mid(4);
    // The field starts after the eight characters of hmi.ctx. and is looked up ignoring case,
    // while the entry repeats it as the caller spelled it.
    if (name.startsWith(QLatin1String("hmi.ctx."), Qt::CaseInsensitive)) {
        const QString field = name.mid(8);
        if (!Hmi::scriptCtxFields.contains(field, Qt::CaseInsensitive))
            return {};
        return scriptEntry(QStringLiteral("hmi.ctx.") + field, "ctx",
                           trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery", "Read-only context field snapshot.")));
    }
    if (name.startsWith(QLatin1String("Math."), Qt::CaseInsensitive)) {
        const QString function = name.mid(5);
        if (!Hmi::scriptMathFunctions.contains(function, Qt::CaseInsensitive))
            return {};
        // min and max are reported with 2 to 8 arguments, other Math names with exactly one.
        const bool variadic = function == QLatin1String("min") || function == QLatin1String("max");
        return {{QStringLiteral("name"), QStringLiteral("Math.") + function},
                {QStringLiteral("category"), QStringLiteral("math")},
                {QStringLiteral("minArgs"), variadic ? 2 : 1},
                {QStringLiteral("maxArgs"), variadic ? 8 : 1},
                {QStringLiteral("policy"), QStringLiteral("ok")}};
    }
    // A host name matches ignoring case but is reported in the table's spelling: "HMI.READ" gives
    // hmi.read.
    for (const HostFunction &function : kHostFunctions) {
        if (name.compare(QLatin1String(function.name), Qt::CaseInsensitive) != 0)
            continue;
        QJsonObject entry = hostEntry(function);
        entry.insert(QStringLiteral("minArgs"), function.minArgs);
        entry.insert(QStringLiteral("maxArgs"), function.maxArgs);
        // Keys without a meaning for this function are omitted, not filled: no nameLiteralArg at
        // -1, and no returns for an empty text.
        if (function.nameLiteralArg >= 0)
            entry.insert(QStringLiteral("nameLiteralArg"), function.nameLiteralArg);
        if (*function.returns)
            entry.insert(QStringLiteral("returns"), QLatin1String(function.returns));
        return entry;
    }
    return {};
}

// With types the keywords play no part. Unknown names bring no index with them, unlike in
// componentQuery; a spec reply carries the forbidden names instead.
QJsonObject scriptQuery(const QStringList &types, const QStringList &keywords)
{
    QJsonObject result{{QStringLiteral("kind"), QStringLiteral("script")}};
    QJsonArray matches;
    if (types.isEmpty()) {
        result.insert(QStringLiteral("mode"), QStringLiteral("index"));
        for (const QJsonObject &entry : scriptIndexEntries()) {
            const QString name = entry.value(QStringLiteral("name")).toString();
            const QString summary = entry.value(QStringLiteral("summary")).toString();
            // A keyword counts as one phrase here and isn't split into words: "context field" hits
            // the untranslated summary of the context entries, "field context" doesn't. A blank
            // keyword becomes an empty text, which every name contains.
            const bool taken = keywords.isEmpty()
                               || std::any_of(keywords.cbegin(), keywords.cend(), [&](const QString &keyword) {
                                      const QString k = keyword.trimmed();
                                      return name.contains(k, Qt::CaseInsensitive)
                                             || summary.contains(k, Qt::CaseInsensitive);
                                  });
            if (taken)
                matches.append(entry);
        }
        result.insert(QStringLiteral("matches"), matches);
        if (matches.isEmpty() && !keywords.isEmpty()) {
            result.insert(QStringLiteral("hint"),
                          trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery",
                                                        "No script API matched. Omit keyword for the full index, "
                                                        "then types[] for signatures.")));
        }
        return result;
    }
    result.insert(QStringLiteral("mode"), QStringLiteral("spec"));
    QJsonArray unknown;
    for (const QString &type : types) {
        const QJsonObject entry = scriptSpecEntry(type);
        // scriptSpecEntry signals an unknown name by an empty object; real entries have at least a
        // name.
        if (entry.isEmpty())
            unknown.append(type);
        else
            matches.append(entry);
    }
    result.insert(QStringLiteral("matches"), matches);
    if (!unknown.isEmpty())
        result.insert(QStringLiteral("unknown_types"), unknown);
    QJsonArray forbidden;
    for (const char *name : kForbiddenNames)
        forbidden.append(QStringLiteral("hmi.") + QLatin1String(name));
    result.insert(QStringLiteral("forbidden"), forbidden);
    return result;
}

// --- looks and skins --------------------------------------------------------

QString normalisedLocale(const QJsonObject &options)
{
    // en-US gives en; zh_CN and cn give zh. Any other value, a missing one included, goes by the
    // default QLocale, where everything but English counts as zh: a request for fr under a German
    // default gives zh.
    const QString locale = options.value(QStringLiteral("locale")).toString().trimmed().toLower();
    if (locale.startsWith(QLatin1String("en")))
        return QStringLiteral("en");
    if (locale.startsWith(QLatin1String("zh")) || locale == QLatin1String("cn"))
        return QStringLiteral("zh");
    return QLocale().name().trimmed().toLower().startsWith(QLatin1String("en")) ? QStringLiteral("en")
                                                                               : QStringLiteral("zh");
}

// The pack's whole object and its entries that carry an id, in file order.
struct Pack
{
    // Kept whole because lookQuery also passes on its version and conventions.
    QJsonObject document;
    QVector<QJsonObject> entries;

    // The entry a requested id names, trimmed and ignoring case; null when none.
    const QJsonObject *entryFor(const QString &requested) const
    {
        // Entries without an id were dropped on loading, so a blank request matches nothing. When
        // two ids differ only in case the first wins. The pointer is good for as long as the pack
        // lives and its list stays unchanged.
        const QString wanted = requested.trimmed().toLower();
        for (const QJsonObject &entry : entries) {
            if (entry.value(QStringLiteral("id")).toString().toLower() == wanted)
                return &entry;
        }
        return nullptr;
    }
};

// Reads the resource again on each call. A file that can't be opened, broken JSON or a missing
// list all end in a pack without entries, which lookQuery and skinQuery report through
// packMissing.
Pack loadPack(const QString &path, const char *listKey)
{
    Pack pack;
    Hmi::initSchemaResources();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        pack.document = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue &value : pack.document.value(QLatin1String(listKey)).toArray()) {
        const QJsonObject entry = value.toObject();
        // Items that aren't objects read as empty objects, have no id and drop out here as well.
        if (!entry.value(QStringLiteral("id")).toString().isEmpty())
            pack.entries << entry;
    }
    return pack;
}

// Any locale but en selects the Chinese pack. The signature is also what englishCounterparts takes
// as its load parameter.
Pack loadLooks(const QString &locale)
{
    return loadPack(locale == QLatin1String("en") ? QString::fromUtf8(Hmi::kBuiltinIndustryLooksEn())
                                                   : QString::fromUtf8(Hmi::kBuiltinIndustryLooksZh()),
                    "industries");
}

Pack loadSkins(const QString &locale)
{
    return loadPack(locale == QLatin1String("en") ? QString::fromUtf8(Hmi::kBuiltinControlSkinCatalogEn())
                                                   : QString::fromUtf8(Hmi::kBuiltinControlSkinCatalogZh()),
                    "components");
}

QString idOf(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("id")).toString();
}

// For a Chinese query, the English entries by lower-cased id, so English keywords still hit.
QHash<QString, QJsonObject> englishCounterparts(const QString &locale, Pack (*load)(const QString &))
{
    QHash<QString, QJsonObject> counterparts;
    // For an English query the table stays empty, so the callers' look-ups miss and no second pack
    // is read.
    if (locale != QLatin1String("zh"))
        return counterparts;
    for (const QJsonObject &entry : load(QStringLiteral("en")).entries)
        counterparts.insert(idOf(entry).toLower(), entry);
    return counterparts;
}

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// A missing or non-array value adds nothing, and an item that isn't a string adds an empty text.
void addTexts(QStringList &texts, const QJsonValue &list)
{
    for (const QJsonValue &value : list.toArray())
        texts << value.toString();
}

// Some keyword has all its words in the search text; blank keywords are skipped.
bool keywordsAccept(const QStringList &keywords, const QStringList &texts)
{
    if (keywords.isEmpty())
        return true;
    // The texts are joined into one, with a space after each. Search words hold no spaces, so no
    // word can match across the seam of two texts: "pu" followed by "mp" doesn't answer to "pump".
    QString search;
    for (const QString &t : texts)
        search += t.toLower() + QLatin1Char(' ');
    for (const QString &keyword : keywords) {
        const QStringList words = keyword.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A list with only blank keywords therefore accepts nothing, whereas an empty list accepts
        // everything.
        if (words.isEmpty())
            continue;
        if (std::all_of(words.cbegin(), words.cend(),
                        [&](const QString &word) { return search.contains(word.toLower()); }))
            return true;
    }
    return false;
}

// Keeps the shape of an index reply with empty matches, so a reader of matches needs no special
// case. The mode is index even when types were asked for; error is a fixed code for programs, hint
// the text to show.
QJsonObject packMissing(const char *kind, const QString &locale, const char *error, const QString &hint)
{
    return {{QStringLiteral("kind"), QLatin1String(kind)},
            {QStringLiteral("locale"), locale},
            {QStringLiteral("mode"), QStringLiteral("index")},
            {QStringLiteral("matches"), QJsonArray()},
            {QStringLiteral("error"), QLatin1String(error)},
            {QStringLiteral("hint"), hint}};
}

// withLines adds the longer layout, controls and forbid lists. lookQuery asks for them in the
// query's language only; the English counterpart adds just industry, name, whenToUse and mood.
QStringList lookSearchTexts(const QJsonObject &industry, bool withLines)
{
    QStringList texts = {text(industry, "industry")};
    for (const QJsonValue &value : industry.value(QStringLiteral("styles")).toArray()) {
        const QJsonObject style = value.toObject();
        texts << text(style, "name") << text(style, "whenToUse") << text(style, "mood");
        if (withLines) {
            addTexts(texts, style.value(QStringLiteral("layout")));
            addTexts(texts, style.value(QStringLiteral("controls")));
            addTexts(texts, style.value(QStringLiteral("forbid")));
        }
    }
    return texts;
}

// The short form of an industry, with style names and their count only. The id is repeated inside
// the summary so that it spells out the follow-up request.
QJsonObject lookIndexEntry(const QJsonObject &industry)
{
    const QJsonArray styles = industry.value(QStringLiteral("styles")).toArray();
    QJsonArray names;
    for (const QJsonValue &style : styles)
        names.append(style.toObject().value(QStringLiteral("name")));
    return {{QStringLiteral("id"), idOf(industry)},
            {QStringLiteral("industry"), text(industry, "industry")},
            {QStringLiteral("styleCount"), styles.size()},
            {QStringLiteral("styles"), names},
            {QStringLiteral("summary"),
             trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery",
                                           "%1 \u2014 %2 style(s). Use types=[\"%3\"] for full styles."))
                 .arg(text(industry, "industry"))
                 .arg(styles.size())
                 .arg(idOf(industry))}};
}

QJsonObject lookQuery(const QStringList &types, const QStringList &keywords, const QJsonObject &options)
{
    const QString locale = normalisedLocale(options);
    const Pack pack = loadLooks(locale);
    if (pack.entries.isEmpty()) {
        return packMissing("look", locale, "look_pack_missing",
                           trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery",
                                                         "Builtin industry look pack not found for locale=%1."))
                               .arg(locale));
    }
    QJsonObject result{{QStringLiteral("kind"), QStringLiteral("look")},
                       {QStringLiteral("locale"), locale},
                       {QStringLiteral("version"), pack.document.value(QStringLiteral("version"))}};
    const QJsonValue conventions = pack.document.value(QStringLiteral("conventions"));
    QJsonArray matches;
    if (types.isEmpty()) {
        result.insert(QStringLiteral("mode"), QStringLiteral("index"));
        const QHash<QString, QJsonObject> english = englishCounterparts(locale, &loadLooks);
        for (const QJsonObject &industry : pack.entries) {
            // The id is added here because lookSearchTexts leaves it out. The pairing with the
            // English entry goes by the same id in lower case.
            QStringList texts = QStringList{idOf(industry)} + lookSearchTexts(industry, true);
            const auto counterpart = english.constFind(idOf(industry).toLower());
            if (counterpart != english.constEnd())
                texts += lookSearchTexts(*counterpart, false);
            if (keywordsAccept(keywords, texts))
                matches.append(lookIndexEntry(industry));
        }
        // On a keyword miss matches isn't empty: it holds id and name of each industry to choose
        // from, keyword_miss marks them as no hits, and the conventions are left out.
        if (!matches.isEmpty() || keywords.isEmpty()) {
            result.insert(QStringLiteral("conventions"), conventions);
        } else {
            result.insert(QStringLiteral("keyword_miss"), true);
            for (const QJsonObject &industry : pack.entries)
                matches.append(QJsonObject{{QStringLiteral("id"), idOf(industry)},
                                           {QStringLiteral("industry"), text(industry, "industry")}});
            result.insert(QStringLiteral("hint"),
                          trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery",
                                                        "No keyword hit. Pick closest id from matches[], then "
                                                        "types=[id].")));
        }
        result.insert(QStringLiteral("matches"), matches);
        return result;
    }
    result.insert(QStringLiteral("conventions"), conventions);
    result.insert(QStringLiteral("mode"), QStringLiteral("spec"));
    QJsonArray unknown;
    for (const QString &type : types) {
        // A requested look is returned as it stands in the pack, with all its styles.
        if (const QJsonObject *found = pack.entryFor(type))
            matches.append(*found);
        else
            unknown.append(type);
    }
    result.insert(QStringLiteral("matches"), matches);
    if (!unknown.isEmpty())
        result.insert(QStringLiteral("unknown_types"), unknown);
    return result;
}

// Compares the whole word, trimmed and lower-cased, and never a part of it: "btn" and "按钮" give
// button, "buttons" gives an empty role.
QString roleOf(const QString &word)
{
    // Eight slots per role with null in the unused ones; toggle fills all eight, so another word
    // for it needs a larger array.
    static const std::pair<const char *, std::array<const char *, 8>> table[] = {
        {"start", {"start", "run", "启动", "开始"}},
        {"stop", {"stop", "estop", "e-stop", "停止", "急停"}},
        {"button", {"button", "btn", "push", "cmd", "command", "按钮", "功能按钮"}},
        {"toggle", {"toggle", "switch", "slide", "slider", "rocker", "开关", "滑块", "拨动"}},
        {"lamp", {"lamp", "led", "indicator", "灯", "指示灯"}},
        {"fkey", {"fkey", "f-key", "nav", "navigation", "导航", "功能键"}},
        {"jog", {"jog", "点动"}},
    };
    const QString key = word.trimmed().toLower();
    for (const auto &row : table) {
        for (const char *candidate : row.second) {
            if (candidate && key == QString::fromUtf8(candidate))
                return QLatin1String(row.first);
        }
    }
    return {};
}

QString lowerText(const QJsonObject &object, const char *key)
{
    return text(object, key).trimmed().toLower();
}

// Decides by type first. start and stop need a push button that also has a matching semantic
// colour, accent or primary colour: a green command_button fits start, a green indicator_led
// doesn't.
bool fitsRole(const QJsonObject &skin, const QString &role)
{
    const QString type = lowerText(skin, "type");
    const QString semantic = lowerText(skin, "semanticColor");
    const QString accent = lowerText(skin, "accentRole");
    const QString colour = lowerText(skin.value(QStringLiteral("primaryColor")).toObject(), "name");
    static const QStringList pushButtons = {QStringLiteral("command_button"), QStringLiteral("power_button"),
                                            QStringLiteral("dome_button"), QStringLiteral("push_pull_button"),
                                            QStringLiteral("jog_button")};
    const bool push = pushButtons.contains(type);
    if (role == QLatin1String("button"))
        return push;
    if (role == QLatin1String("start"))
        return push && (semantic == QLatin1String("ok") || accent == QLatin1String("run") || colour == QLatin1String("green"));
    if (role == QLatin1String("stop"))
        return push && (semantic == QLatin1String("stop") || accent == QLatin1String("stop") || colour == QLatin1String("red"));
    if (role == QLatin1String("toggle"))
        return type == QLatin1String("slide_switch") || type == QLatin1String("rocker_switch")
               || type == QLatin1String("joystick_switch");
    if (role == QLatin1String("lamp"))
        return type == QLatin1String("indicator_led");
    if (role == QLatin1String("fkey"))
        return type == QLatin1String("command_button") || type == QLatin1String("dome_button")
               || type == QLatin1String("power_button");
    if (role == QLatin1String("jog"))
        return type == QLatin1String("jog_button");
    // A role that roleOf can return needs a branch above, or skinQuery would refuse each skin for
    // it.
    return false;
}

// The ids of a theme list, whose entries are objects with an id or plain texts.
QStringList themeIds(const QJsonObject &skin, const char *key)
{
    // Lower-cased because skinQuery compares them with a lower-cased theme option. An object with
    // the id Dark and the plain text Dark both give dark.
    QStringList ids;
    for (const QJsonValue &value : skin.value(QLatin1String(key)).toArray())
        ids << (value.isObject() ? value.toObject().value(QStringLiteral("id")).toString() : value.toString()).toLower();
    return ids;
}

// A theme name given as a keyword can hit a skin through its compatible themes; the incompatible
// ones aren't searched.
QStringList skinSearchTexts(const QJsonObject &skin)
{
    QStringList texts;
    for (const char *key : {"id", "type", "category", "typeLabel", "label", "description", "styleFamily",
                            "styleFamilyLabel", "formFactor", "formFactorLabel", "semanticColor", "semanticColorLabel",
                            "accentRole", "accentRoleLabel", "surfaceBias", "surfaceBiasLabel", "state", "stateLabel",
                            "direction", "directionLabel"})
        texts << text(skin, key);
    const QJsonObject primary = skin.value(QStringLiteral("primaryColor")).toObject();
    texts << text(primary, "name") << text(primary, "label");
    for (const QJsonValue &value : skin.value(QStringLiteral("compatibleThemes")).toArray()) {
        if (value.isObject())
            texts << text(value.toObject(), "id") << text(value.toObject(), "label");
        else
            texts << value.toString();
    }
    addTexts(texts, skin.value(QStringLiteral("tags")));
    return texts;
}

struct RankedSkin
{
    // Sum of the preference and colour points given in skinQuery; higher comes first.
    int score = 0;
    // Position among the accepted skins, which settles equal scores in pack order.
    int order = 0;
    // Stays true when neither theme nor family was asked for, so without a preference each ranked
    // skin counts as a hit.
    bool preferHit = true;
    QJsonObject skin;
};

// description is passed on as summary. A field the skin lacks is absent in the entry too, because
// QJsonObject keeps no key whose value is undefined.
QJsonObject skinIndexEntry(const QJsonObject &skin, const QString &locale)
{
    QJsonObject entry;
    for (const char *key : {"id", "type", "label"})
        entry.insert(QLatin1String(key), skin.value(QLatin1String(key)));
    entry.insert(QStringLiteral("summary"), skin.value(QStringLiteral("description")));
    for (const char *key : {"styleFamily", "styleFamilyLabel", "semanticColor", "surfaceBias", "compatibleThemes", "tags"})
        entry.insert(QLatin1String(key), skin.value(QLatin1String(key)));
    if (locale == QLatin1String("en")) {
        entry.insert(QStringLiteral("labelEn"), skin.value(QStringLiteral("label")));
        entry.insert(QStringLiteral("summaryEn"), skin.value(QStringLiteral("description")));
    } else {
        entry.insert(QStringLiteral("labelZh"), skin.value(QStringLiteral("label")));
    }
    return entry;
}

// Works on its own copy, so the pack entry stays unchanged. Both image states are suggested with
// the same projectRel, and the file key is taken out of the reply.
QJsonObject skinSpecEntry(QJsonObject skin)
{
    skin.remove(QStringLiteral("file"));
    const QString projectRel = text(skin, "projectRel");
    skin.insert(QStringLiteral("suggested_props"), QJsonObject{{QStringLiteral("imageOff"), projectRel},
                                                               {QStringLiteral("imageOn"), projectRel},
                                                               {QStringLiteral("keepAspect"), true}});
    skin.insert(QStringLiteral("hint"),
                trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery",
                                              "Import with ListHmiCatalog(kind=skin, types=[id], import=true, "
                                              "hmi_root=...), then set Button/ToggleButton/Lamp/ImageButton "
                                              "imageOff/imageOn to projectRel.")));
    return skin;
}

QJsonObject skinQuery(const QStringList &types, const QStringList &keywords, const QJsonObject &options)
{
    const QString locale = normalisedLocale(options);
    const Pack pack = loadSkins(locale);
    if (pack.entries.isEmpty()) {
        return packMissing("skin", locale, "skin_catalog_missing",
                           trDiscovery(QT_TRANSLATE_NOOP("HmiCatalogDiscovery",
                                                         "Builtin control-skin catalog not found for locale=%1."))
                               .arg(locale));
    }
    const QString theme = options.value(QStringLiteral("theme")).toString().trimmed().toLower();
    const QString family = options.value(QStringLiteral("style_family")).toString().trimmed().toLower();
    const bool preference = !theme.isEmpty() || !family.isEmpty();
    // An explicit role wins; if it is missing or unknown, the first keyword word that names a role
    // is used. For "red stop button", red gives nothing, stop ends both loops and button is never
    // looked at.
    QString role = roleOf(options.value(QStringLiteral("role")).toString());
    for (auto keyword = keywords.cbegin(); role.isEmpty() && keyword != keywords.cend(); ++keyword) {
        for (const QString &word : keyword->trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            role = roleOf(word);
            if (!role.isEmpty())
                break;
        }
    }

    QJsonObject result{{QStringLiteral("kind"), QStringLiteral("skin")}, {QStringLiteral("locale"), locale}};
    QJsonArray matches;
    if (types.isEmpty()) {
        result.insert(QStringLiteral("mode"), QStringLiteral("index"));
        const QHash<QString, QJsonObject> english = englishCounterparts(locale, &loadSkins);
        QVector<RankedSkin> ranked;
        for (const QJsonObject &skin : pack.entries) {
            bool accepted = true;
            // A role replaces the keyword test: with "red stop button" all skins that fit stop are
            // taken, whatever else the keywords say.
            if (!role.isEmpty()) {
                accepted = fitsRole(skin, role);
            } else if (!keywords.isEmpty()) {
                QStringList texts = skinSearchTexts(skin);
                const auto counterpart = english.constFind(idOf(skin).toLower());
                if (counterpart != english.constEnd())
                    texts += skinSearchTexts(*counterpart);
                accepted = keywordsAccept(keywords, texts);
            }
            if (!accepted)
                continue;
            RankedSkin entry;
            entry.order = ranked.size();
            entry.skin = skin;
            const QStringList compatible = themeIds(skin, "compatibleThemes");
            const QStringList incompatible = themeIds(skin, "incompatibleThemes");
            const bool familyHit = lowerText(skin, "styleFamily") == family;
            // A family hit gives 100, while theme and colour give at most 40 + 15 = 55, so the
            // family outweighs them. A skin with the family alone and the theme listed once as
            // incompatible still has 100 - 20 = 80.
            if (!family.isEmpty()) {
                entry.preferHit = familyHit;
                entry.score += familyHit ? 100 : 0;
            }
            if (!theme.isEmpty()) {
                // When both were asked for, only a skin that meets both is a hit. A theme listed
                // as incompatible spoils it even if it is also listed as compatible.
                entry.preferHit = entry.preferHit && compatible.contains(theme) && !incompatible.contains(theme);
                entry.score += compatible.contains(theme) ? 40 : 0;
                entry.score -= 20 * incompatible.count(theme);
            }
            const QString semantic = lowerText(skin, "semanticColor");
            // Puts a skin with the matching semantic colour ahead of an otherwise equal one that
            // fitsRole took for its accent or primary colour alone.
            if ((role == QLatin1String("start") && semantic == QLatin1String("ok"))
                || (role == QLatin1String("stop") && semantic == QLatin1String("stop")))
                entry.score += 15;
            if (role == QLatin1String("lamp") && (semantic == QLatin1String("ok") || semantic == QLatin1String("stop")))
                entry.score += 8;
            ranked << entry;
        }
        // One hit is enough to drop the skins that miss the preference. With no hit the accepted
        // ones all stay, ranked by score, and fallback tells the caller so.
        const int hits = std::count_if(ranked.cbegin(), ranked.cend(), [](const RankedSkin &r) { return r.preferHit; });
        const bool fallback = preference && hits == 0 && !ranked.isEmpty();
        if (preference && hits > 0) {
            ranked.erase(std::remove_if(ranked.begin(), ranked.end(), [](const RankedSkin &r) { return !r.preferHit; }),
                         ranked.end());
        }
        std::stable_sort(ranked.begin(), ranked.end(), [](const RankedSkin &a, const RankedSkin &b) {
            return a.score != b.score ? a.score > b.score : a.order < b.order;
        });
        // Twenty answers keep an AI reply short; a gallery asks for every skin with a cap of 0.
        const int asked = options.value(QStringLiteral("match_cap")).toInt(20);
        // A missing or non-numeric option counts as 20, and a value of 0 or less lifts the limit.
        const int cap = asked > 0 ? asked : int(ranked.size());
        for (int i = 0; i < std::min<int>(ranked.size(), cap); ++i) {
            QJsonObject entry = skinIndexEntry(ranked[i].skin, locale);
            entry.insert(QStringLiteral("rank"), i + 1);
            entry.insert(QStringLiteral("prefer_hit"), ranked[i].preferHit);
            if (!role.isEmpty())
                entry.insert(QStringLiteral("role"), role);
            matches.append(entry);
        }
        result.insert(QStringLiteral("matches"), matches);
        // match_cap is the limit in force and total_hits the count before it but after the
        // preference filter: 35 ranked skins under the default give 20 matches and total_hits 35.
        result.insert(QStringLiteral("match_cap"), cap);
        result.insert(QStringLiteral("total_hits"), ranked.size());
        // Also true without a preference when anything was ranked, so it says something about
        // theme or family only next to prefer_theme or prefer_family.
        result.insert(QStringLiteral("prefer_hit"), hits > 0);
        result.insert(QStringLiteral("fallback"), fallback);
        if (!role.isEmpty())
            result.insert(QStringLiteral("role"), role);
        if (matches.isEmpty()) {
            result.insert(QStringLiteral("hint"),
                          trDiscovery(QT_TRANSLATE_NOOP(
                              "HmiCatalogDiscovery",
                              "No skins matched role/keywords. Use role=button|lamp|toggle|start|stop|fkey|jog (or "
                              "keyword aliases). style_family/theme only rank; they do not drop role hits.")));
        } else if (fallback) {
            result.insert(QStringLiteral("hint"),
                          trDiscovery(QT_TRANSLATE_NOOP(
                              "HmiCatalogDiscovery",
                              "Preferred style_family/theme had 0 hits; returning role-matched skins (capped at 20). "
                              "Pick an id, then types[] + import=true.")));
        }
    } else {
        // Role, keywords and preference don't narrow this mode; the ids alone decide.
        result.insert(QStringLiteral("mode"), QStringLiteral("spec"));
        QJsonArray unknown;
        for (const QString &type : types) {
            if (const QJsonObject *found = pack.entryFor(type))
                matches.append(skinSpecEntry(*found));
            else
                unknown.append(type);
        }
        result.insert(QStringLiteral("matches"), matches);
        if (!unknown.isEmpty())
            result.insert(QStringLiteral("unknown_types"), unknown);
    }
    // Echoed in both modes, in the trimmed and lower-cased form used for comparing.
    if (!theme.isEmpty())
        result.insert(QStringLiteral("prefer_theme"), theme);
    if (!family.isEmpty())
        result.insert(QStringLiteral("prefer_family"), family);
    return result;
}

// A skin id names a file of the skin folder only: no separators, no "..".
QString safeSkinId(const QString &id)
{
    const QString trimmed = id.trimmed();
    // A bad id is refused whole, not cut to a legal part, and both callers treat the empty result
    // as no skin. A blank id ends the same way.
    if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\')) || trimmed.contains(QLatin1String("..")))
        return {};
    return trimmed;
}

} // namespace

// The names componentQuery sends as common_props with each spec reply, whatever types were asked
// for.
QStringList commonPropNames()
{
    static const QStringList names = {
        QStringLiteral("textKey"),  QStringLiteral("tooltip"),    QStringLiteral("angle"),   QStringLiteral("flipH"),
        QStringLiteral("flipV"),    QStringLiteral("opacity"),    QStringLiteral("locked"),  QStringLiteral("animType"),
        QStringLiteral("animAmp"),  QStringLiteral("animPeriod"), QStringLiteral("animWhen"), QStringLiteral("animMin"),
        QStringLiteral("animMax"),  QStringLiteral("minLevel"),   QStringLiteral("accessMode")};
    return names;
}

// Reads the image from the resource folder. A refused id and one without a file both give an empty
// array, and upper and lower case matter here, unlike in Pack::entryFor.
QByteArray builtinControlSkinBytes(const QString &id)
{
    const QString skin = safeSkinId(id);
    if (skin.isEmpty())
        return {};
    Hmi::initSchemaResources();
    QFile file(QString::fromUtf8(Hmi::kBuiltinControlSkinDir()) + QLatin1Char('/') + skin + QStringLiteral(".png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only forms the path, without looking whether the skin exists: "btn01" gives
// resources/skins/btn01.png.
QString builtinControlSkinProjectRel(const QString &id)
{
    const QString skin = safeSkinId(id);
    return skin.isEmpty() ? QString() : QStringLiteral("resources/skins/%1.png").arg(skin);
}

// kind is compared ignoring case but not trimmed, and any value other than script, look or skin,
// an empty one included, is answered as a component query. The catalogue serves only that last
// case, and options only looks and skins.
QJsonObject run(const HmiCatalog &catalog, const QString &kind, const QStringList &types,
                const QStringList &keywords, const QJsonObject &options)
{
    if (kind.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
        return scriptQuery(types, keywords);
    if (kind.compare(QLatin1String("look"), Qt::CaseInsensitive) == 0)
        return lookQuery(types, keywords, options);
    if (kind.compare(QLatin1String("skin"), Qt::CaseInsensitive) == 0)
        return skinQuery(types, keywords, options);
    return componentQuery(catalog, types, keywords);
}

} // namespace HmiCatalogDiscovery
