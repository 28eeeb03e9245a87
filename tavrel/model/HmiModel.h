#pragma once

// The HMI project as plain values and their JSON forms in the HMI pack.
// Readers never fail: a value of the wrong JSON type, a fraction where an
// integer is read or a missing key gives the field's default; bounded numbers
// are clamped. Writers leave out keys that hold their default.

#include <tavrel/TavrelModelExport.h>
#include <hmi-schema/HmiPackLists.h>
#include <hmi-schema/HmiPackRecords.h>
#include <hmi-schema/HmiPackScreenIndex.h>
#include <hmi-schema/HmiPackScreens.h>
#include <hmi-schema/HmiSchema.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct HmiRuntimeSettings;
namespace Hmi {
struct TagDef;
}

// ---------------------------------------------------------------- screens

using HmiBinding = Hmi::Binding;
using HmiAction = Hmi::ActionRecord;

struct TAVREL_MODEL_EXPORT HmiScript : Hmi::ScreenScript
{
    static HmiScript fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct TAVREL_MODEL_EXPORT HmiElement : Hmi::ElementRecord
{
    static HmiElement fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // A copy of the base with a partial element object applied; wrong-typed
    // values follow the lenient reading rules (a text under "x" sets 0).
    static HmiElement mergePatch(const HmiElement &base, const QJsonObject &patch);
    // The same, but a reserved key holding a value of the wrong JSON type
    // refuses the whole patch: false, *error names the key, *out untouched.
    static bool mergePatchChecked(const HmiElement &base, const QJsonObject &patch, HmiElement *out,
                                  QString *error = nullptr);

    double propNumber(const QString &key, double fallback) const;
    QString propString(const QString &key, const QString &fallback = QString()) const;
};

struct TAVREL_MODEL_EXPORT HmiDocument : Hmi::ScreenHeader
{
    QVector<HmiElement> elements;
    QVector<HmiScript> scripts;

    static HmiDocument fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    static HmiDocument makeEmpty(const QString &screenId, int width, int height);

    int indexOfId(const QString &elementId) const;
    HmiElement *elementById(const QString &elementId);
    const HmiElement *elementById(const QString &elementId) const;

    // The index of each id, case-folded, the first of equal ids: for edits
    // that look many ids up.
    QHash<QString, int> idIndex() const;
    // The ids that two or more elements share in any case ("lamp_1, LAMP_1"), each once.
    QStringList sharedElementIds() const;

    QString nextElementId(const QString &componentType) const;
    QString nextGroupId() const;
    // The first of g_<from>, g_<from + 1>, ... that used does not hold; from is left just past it, so that
    // one paste of many groups hands out each id once without counting from 1 again.
    static QString freshGroupId(const QSet<QString> &used, int *from);
    void snapGeometry(int grid);
    // Snaps only the geometry values that differ from the element of the same
    // id in before (all of a new element's), so what an edit left alone keeps
    // its place even off the grid.
    void snapChangedGeometry(const HmiDocument &before, int grid);
    QStringList boundVars() const;
    QString scriptLibId(const QString &event) const;
    QString scriptSource(const QString &event) const;
    void setScriptLibId(const QString &event, const QString &scriptId);
    void setScriptSource(const QString &event, const QString &source);
};

// Whether two elements hold the same but for their place (x and y): compared member by member, which for
// copies of one element costs next to nothing, as they share their texts and objects.
TAVREL_MODEL_EXPORT bool hmiSameButPlace(const HmiElement &a, const HmiElement &b);
// The same but for their place and props.
TAVREL_MODEL_EXPORT bool hmiSameButPlaceAndProps(const HmiElement &a, const HmiElement &b);
// The same but for their place, stacking, id and group: what the canvas draws of an element.
TAVREL_MODEL_EXPORT bool hmiSameButPlaceAndName(const HmiElement &a, const HmiElement &b);
// Whether two elements are written out alike: member by member first, which costs next to nothing for
// copies of one element, then as JSON (a missing and a null value are written alike).
TAVREL_MODEL_EXPORT bool hmiWrittenAlike(const HmiElement &a, const HmiElement &b);
// The element's angle ("angle", in degrees) turned by degrees, as a rotation writes it: whole degrees from 0 to
// 359, the angle it turns from taken in whole degrees (a fraction dropped, any text that is no number as 0).
TAVREL_MODEL_EXPORT int hmiTurnedAngle(const HmiElement &element, int degrees);
TAVREL_MODEL_EXPORT void hmiTurnElement(HmiElement *element, int degrees);
// Whether two texts hold the same characters: copies of one text share its buffer and are told alike without
// reading it (a screen's elements, compared with the copies an edit started from, are mostly such copies).
inline bool hmiSameCharacters(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

// Whether var names the variable from (in any case); renamed to "to" then, unless it is null.
TAVREL_MODEL_EXPORT bool hmiRenameVar(QString *var, const QString &from, const QString &to);
// The references of the elements to the variable from (bindings, their
// quality variables and the actions' variables, in any case): counted, and
// renamed to "to" unless it is null. The count of them.
TAVREL_MODEL_EXPORT int hmiRenameVarReferences(QVector<HmiElement> *elements, const QString &from, const QString &to);

// Fresh element ids for a run of new elements of one document: each type counts on from the last number it
// handed out, past any number of digits, and the ids in use are read once for each base a type names, not
// gathered for every id of the screen.
class TAVREL_MODEL_EXPORT HmiElementIdPool
{
public:
    explicit HmiElementIdPool(const HmiDocument &document);
    // "<type in lower-case letters and digits>_<n>", free in any case; it counts as used from then on.
    QString take(const QString &componentType);

private:
    // The ids "<base>_<n>" of one base: the numbers the screen holds in any case, ascending, and the last one
    // handed out.
    struct Series
    {
        QString prefix; // "<base>_"
        QVector<qint64> used;
        int passed = 0; // the used numbers up to the last handed out
        qint64 last = 0;
    };
    Series &seriesOf(const QString &componentType);
    QVector<qint64> numbersAfter(const QString &prefix);

    QVector<HmiElement> elements; // as the document held them
    QStringList foldedOthers;     // its ids beyond ASCII, case-folded, gathered at the first base
    bool othersFolded = false;
    QVector<Series> series;
    QHash<QString, int> seriesByType;
    QHash<QString, int> seriesByPrefix;
};

namespace Hmi {
// Nearest multiple of grid, halves away from zero; grid <= 0 leaves the value.
TAVREL_MODEL_EXPORT int snap(int value, int grid);
} // namespace Hmi

TAVREL_MODEL_EXPORT void hmiMergeJsonObject(QJsonObject *target, const QJsonObject &patch);
TAVREL_MODEL_EXPORT void hmiCollectScriptTagRefs(const QString &script, QStringList *names);

TAVREL_MODEL_EXPORT QJsonObject hmiActionToJson(const HmiAction &action);
TAVREL_MODEL_EXPORT QJsonObject hmiBindingToJson(const HmiBinding &binding);

// The members of an element as its JSON form holds them, in one place for the writer and for what weighs the
// form without building it: visit.text(key, text) and visit.number(key, number) for the plain members,
// visit.json(key, value) for the objects and arrays.
template <class Visitor>
void hmiVisitElementMembers(const HmiElement &element, Visitor &visit)
{
    visit.text(QLatin1String("id"), element.id);
    visit.text(QLatin1String("type"), element.type);
    if (!element.description.isEmpty())
        visit.text(QLatin1String("description"), element.description);
    visit.number(QLatin1String("x"), element.x);
    visit.number(QLatin1String("y"), element.y);
    visit.number(QLatin1String("w"), element.w);
    visit.number(QLatin1String("h"), element.h);
    visit.number(QLatin1String("z"), element.z);
    if (!element.groupId.isEmpty())
        visit.text(QLatin1String("groupId"), element.groupId);
    if (!element.props.isEmpty())
        visit.json(QLatin1String("props"), element.props);
    if (!element.params.isEmpty())
        visit.json(QLatin1String("params"), element.params);
    if (!element.bindings.isEmpty()) {
        QJsonArray array;
        for (const HmiBinding &binding : element.bindings)
            array.append(hmiBindingToJson(binding));
        visit.json(QLatin1String("bindings"), array);
    }
    if (!element.actions.isEmpty()) {
        QJsonArray array;
        for (const HmiAction &action : element.actions)
            array.append(hmiActionToJson(action));
        visit.json(QLatin1String("actions"), array);
    }
}
// The keys of a patch beside the element's members, set as props (a null key removes its prop).
TAVREL_MODEL_EXPORT void hmiLiftElementKeysToProps(QJsonObject *props, const QJsonObject &element);

// ---------------------------------------------------------------- index and navigation

using HmiScreenRef = Hmi::ScreenIndexEntry;

struct TAVREL_MODEL_EXPORT HmiNavItem
{
    QString label;
    QString screenId;

    // Whether the item goes to that screen: its id trimmed, in any case or Unicode form.
    bool names(const QString &id) const;
};

struct TAVREL_MODEL_EXPORT HmiIndex
{
    int schemaVersion = 1;
    QString mode = QStringLiteral("embedded");
    QString startupScreenId;
    QString themeId = QStringLiteral("default");
    QVector<HmiScreenRef> screens;

    static HmiIndex fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    int indexOfScreen(const QString &screenId) const;
    QString fileForScreen(const QString &screenId) const;
};

struct TAVREL_MODEL_EXPORT HmiNav
{
    QString title;
    bool showClock = true;
    QVector<HmiNavItem> items;

    static HmiNav fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    // The places of the items that are none of the bar's: one naming no screen the index lists, or the screen an
    // earlier item names. A project's open leaves them out, so no change of the project may bring one in.
    QVector<int> itemsOffTheBar(const HmiIndex &index) const;
};

// Why a screen id cannot be taken under the panel's rule (Hmi::isValidScreenId):
// "Invalid screen id." or too long; empty when it can.
TAVREL_MODEL_EXPORT QString hmiScreenIdFault(const QString &id);
// The pack folder of a screen of that kind: "screens", "templates" or "dialogs".
TAVREL_MODEL_EXPORT QString hmiScreenFolder(const QString &kind);

TAVREL_MODEL_EXPORT HmiNav hmiNavFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonObject hmiNavToJson(const HmiNav &nav);
TAVREL_MODEL_EXPORT QString hmiResolveTemplateScreenId(const HmiDocument &screen, const HmiRuntimeSettings &runtime);
TAVREL_MODEL_EXPORT bool hmiIsAiWriteSoftWarning(const QString &diagnostic);
TAVREL_MODEL_EXPORT QString hmiDiagnosticSeverity(const QString &diagnostic);

// ---------------------------------------------------------------- address schemas

struct TAVREL_MODEL_EXPORT HmiAddressArea
{
    QString prefix;
    QString name;
    QString kind;
    int radix = 10;
    int minAddr = 0;
    int maxAddr = -1;
    bool bitAddressing = false;
    int bitWidth = 16;
    QStringList dataTypes;
    QString note;
};

struct TAVREL_MODEL_EXPORT HmiAddressSchema
{
    QString family;
    QString series;
    QString description;
    QStringList syntax;
    QString addressJoiner;
    QVector<HmiAddressArea> areas;

    const HmiAddressArea *findArea(const QString &area) const;
    bool isValid() const;
};

TAVREL_MODEL_EXPORT HmiAddressSchema hmiLoadAddressSchema(const QString &path);
TAVREL_MODEL_EXPORT bool hmiSplitDeviceAddress(const QString &address, const HmiAddressSchema &schema,
                                         QString *area = nullptr, QString *offset = nullptr,
                                         int *bit = nullptr);
TAVREL_MODEL_EXPORT bool hmiAddressAreaMatchesTagType(const HmiAddressArea &area, const QString &tagType);

// ---------------------------------------------------------------- tags

struct TAVREL_MODEL_EXPORT HmiTag
{
    QString id;
    QString type = QStringLiteral("BOOL");
    QString comment;
    // A numeric tag's limits, each held only where it has one: a tag the file gives without them stays bounded by
    // its type alone; a tag the designer makes starts with 0 .. 100.
    double min = 0;
    double max = 100;
    bool hasMin = true;
    bool hasMax = true;
    int decimals = 0;
    QString unit;
    bool scaleEnabled = false;
    double rawMin = 0;
    double rawMax = 100;
    int cycleMs = 200;
    QString rw = QStringLiteral("rw");
    QString qualityVar;
    bool confirmWrite = false;
    QString connectionId;
    QString addrType;
    QString addrOffset;
    int addrBit = -1;
    QString address;
    QString kind = QStringLiteral("plc");
    QString scope = QStringLiteral("global");
    bool persist = false;
    bool scanAlways = false;
    QVariant init;
    QString scriptAccess = QStringLiteral("rw");
    // The runtime's wait for the tag's answer, -1 for the reading's default (none without a connection, else
    // 800 ms), and the user level its writes ask; kept as the file gives them.
    int timeoutMs = -1;
    int minLevel = 0;
    QString origin;
    QString plcVarName;

    static HmiTag fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// The tag as the runtime's rules read it.
TAVREL_MODEL_EXPORT Hmi::TagDef hmiScriptTagDef(const HmiTag &tag);
// Why the panel refuses the tag's id as the tag stands (its kind, scope and persistence read with it, by the
// runtime's one rule); empty when it takes it.
TAVREL_MODEL_EXPORT QString hmiTagIdRuleError(const HmiTag &tag);
TAVREL_MODEL_EXPORT QVector<HmiTag> hmiTagsFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonArray hmiTagsToJson(const QVector<HmiTag> &tags);
TAVREL_MODEL_EXPORT const HmiTag *hmiFindTag(const QVector<HmiTag> &tags, const QString &id);
TAVREL_MODEL_EXPORT int hmiIndexOfId(const QVector<HmiTag> &tags, const QString &id);
TAVREL_MODEL_EXPORT bool hmiTagTypeIsNumeric(const QString &type);
TAVREL_MODEL_EXPORT double hmiTagRawToEng(const HmiTag &tag, double raw);
TAVREL_MODEL_EXPORT double hmiTagEngToRaw(const HmiTag &tag, double eng);
TAVREL_MODEL_EXPORT bool hmiQualityIsGood(const QHash<QString, QString> *values, const QString &qualityVar);

// ---------------------------------------------------------------- connections

using HmiConnectionMap = Hmi::ConnectionMapEntry;

// A connection as the pack's one reading gives it, which the designer writes back.
struct TAVREL_MODEL_EXPORT HmiConnection : Hmi::ConnectionRecord
{
    static HmiConnection fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

TAVREL_MODEL_EXPORT QVector<HmiConnection> hmiConnectionsFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonArray hmiConnectionsToJson(const QVector<HmiConnection> &connections);
TAVREL_MODEL_EXPORT int hmiIndexOfId(const QVector<HmiConnection> &connections, const QString &id);
TAVREL_MODEL_EXPORT bool hmiConnectionsShareEndpoint(const HmiConnection &a, const HmiConnection &b);
TAVREL_MODEL_EXPORT QString hmiFindDuplicateEndpointId(const QVector<HmiConnection> &connections,
                                                 const HmiConnection &connection);
TAVREL_MODEL_EXPORT void hmiApplyConnectionMapsToTags(const QVector<HmiConnection> &connections, QVector<HmiTag> *tags);
TAVREL_MODEL_EXPORT void hmiRebuildConnectionMapsFromTags(const QVector<HmiTag> &tags,
                                                    QVector<HmiConnection> *connections);

// ---------------------------------------------------------------- alarms

// An alarm as the pack's one reading gives it, which the designer writes back.
struct TAVREL_MODEL_EXPORT HmiAlarmDef : Hmi::AlarmDef
{
    static HmiAlarmDef fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct TAVREL_MODEL_EXPORT HmiAlarmRecord
{
    QString id;
    QString message;
    QString severity;
    QString state;
    qint64 raisedMs = 0;
    qint64 goneMs = 0;
    qint64 ackedMs = 0;

    static HmiAlarmRecord fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

TAVREL_MODEL_EXPORT QVector<HmiAlarmDef> hmiAlarmsFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonArray hmiAlarmsToJson(const QVector<HmiAlarmDef> &alarms);
TAVREL_MODEL_EXPORT QVector<HmiAlarmRecord> hmiAlarmHistoryFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonArray hmiAlarmHistoryToJson(const QVector<HmiAlarmRecord> &history);
TAVREL_MODEL_EXPORT bool hmiAlarmIsActive(const HmiAlarmDef &alarm, const QHash<QString, QString> *values);
TAVREL_MODEL_EXPORT int hmiIndexOfId(const QVector<HmiAlarmDef> &alarms, const QString &id);

namespace Hmi {

struct AlarmLine
{
    QString id;
    QString severity;
    QString message;
};

// The "alarms" prop of an alarm view: "id|severity|message" or "id|message" per ';'.
TAVREL_MODEL_EXPORT QVector<AlarmLine> parseAlarmLines(const QString &text);

} // namespace Hmi

// ---------------------------------------------------------------- recipes and trends

// What recipes.json holds a recipe's value as. Json: a null, array or object, or no value at all, which no tag
// takes; the designer shows its JSON text (empty when absent) and writes back what the text says.
enum class HmiRecipeValueKind { Text, Number, Bool, Json };

// A recipe's value as the recipe page edits it: its text, and the kind the file gave it or its tag takes, which the
// save writes it as.
struct TAVREL_MODEL_EXPORT HmiRecipeParam
{
    QString var;
    QString value;
    HmiRecipeValueKind kind = HmiRecipeValueKind::Text;

    QJsonValue json() const;
};

// The value text typed for a tag of the type takes: a number for a numeric type, true or false for BOOL, the text
// for STRING and for a type the tag table does not know. False with the reason when the text is no value of it.
TAVREL_MODEL_EXPORT bool hmiRecipeValueOfType(const QString &tagType, const QString &text, HmiRecipeParam *param,
                                              QString *reason);
// The same for the tag the row's variable names among the tags; the text as it is when it names none.
TAVREL_MODEL_EXPORT bool hmiRecipeValueForTag(const QVector<HmiTag> &tags, const QString &text, HmiRecipeParam *param,
                                              QString *reason);
// Why a value's text is not what its kind writes; empty when it is.
TAVREL_MODEL_EXPORT QString hmiRecipeValueFault(const HmiRecipeParam &param);

struct TAVREL_MODEL_EXPORT HmiRecipe
{
    QString id;
    QString name;
    QString description;
    bool persist = true;
    QVector<HmiRecipeParam> params;

    static HmiRecipe fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

using HmiTrendPen = Hmi::TrendPen;

// A trend as the pack's one reading gives it, which the designer writes back.
struct TAVREL_MODEL_EXPORT HmiTrendDef : Hmi::TrendDef
{
    static HmiTrendDef fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

TAVREL_MODEL_EXPORT QVector<HmiRecipe> hmiRecipesFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonArray hmiRecipesToJson(const QVector<HmiRecipe> &recipes);
TAVREL_MODEL_EXPORT QVector<HmiTrendDef> hmiTrendsFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonArray hmiTrendsToJson(const QVector<HmiTrendDef> &trends);
TAVREL_MODEL_EXPORT const HmiTrendDef *hmiFindTrend(const QVector<HmiTrendDef> &trends, const QString &id);
TAVREL_MODEL_EXPORT int hmiIndexOfId(const QVector<HmiRecipe> &recipes, const QString &id);
TAVREL_MODEL_EXPORT int hmiIndexOfId(const QVector<HmiTrendDef> &trends, const QString &id);

// ---------------------------------------------------------------- users

// A user as the pack's one reading gives it, which the designer writes back.
struct TAVREL_MODEL_EXPORT HmiUser : Hmi::UserRecord
{
    QString pin; // a secret being entered; cleared once hashed, never written

    static HmiUser fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    QJsonObject toProjectJson() const;
};

struct TAVREL_MODEL_EXPORT HmiUserSettings : Hmi::UserSettingsRecord
{
    static HmiUserSettings fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

TAVREL_MODEL_EXPORT QVector<HmiUser> hmiUsersFromJson(const QJsonValue &value, bool acceptPlainPin);
TAVREL_MODEL_EXPORT QJsonArray hmiUsersToJson(const QVector<HmiUser> &users, bool projectForm);
TAVREL_MODEL_EXPORT HmiUserSettings hmiUserSettingsFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonObject hmiUserSettingsToJson(const HmiUserSettings &settings);
TAVREL_MODEL_EXPORT QString hmiMakeSecretHash(const QString &secret);
TAVREL_MODEL_EXPORT bool hmiSecretHashLooksValid(const QString &stored);
TAVREL_MODEL_EXPORT bool hmiVerifySecretHash(const QString &stored, const QString &secret);
TAVREL_MODEL_EXPORT QString hmiNormalizeSecretKind(const QString &kind);
TAVREL_MODEL_EXPORT bool hmiSecretLooksValid(const QString &kind, const QString &secret, QString *error = nullptr);
TAVREL_MODEL_EXPORT bool hmiSetUserSecret(HmiUser *user, const QString &kind, const QString &secret);
TAVREL_MODEL_EXPORT void hmiSetUserPin(HmiUser *user, const QString &pin);
TAVREL_MODEL_EXPORT bool hmiUserHasPin(const HmiUser &user);
TAVREL_MODEL_EXPORT bool hmiVerifyUserPin(const HmiUser &user, const QString &secret);
TAVREL_MODEL_EXPORT const HmiUser *hmiFindUser(const QVector<HmiUser> &users, const QString &id);
TAVREL_MODEL_EXPORT int hmiIndexOfId(const QVector<HmiUser> &users, const QString &id);
TAVREL_MODEL_EXPORT int hmiEffectiveUserLevel(const QVector<HmiUser> &users, const HmiUserSettings &settings,
                                        const QString &userId);
TAVREL_MODEL_EXPORT QString hmiEffectiveUserName(const QVector<HmiUser> &users, const QString &userId);

// ---------------------------------------------------------------- locales

using HmiLocaleRow = QHash<QString, QString>;

struct TAVREL_MODEL_EXPORT HmiLocales
{
    QString defaultLang = QStringLiteral("en");
    QStringList languages;
    QHash<QString, HmiLocaleRow> strings;

    static HmiLocales fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

TAVREL_MODEL_EXPORT HmiLocales hmiLocalesFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonObject hmiLocalesToJson(const HmiLocales &locales);
TAVREL_MODEL_EXPORT void hmiNormalizeLocales(HmiLocales *locales);
TAVREL_MODEL_EXPORT QStringList hmiEffectiveLocaleLanguages(const HmiLocales &locales);
TAVREL_MODEL_EXPORT QString hmiLookupLocale(const HmiLocales &locales, const QString &key, const QString &language,
                                      const QString &fallback);
TAVREL_MODEL_EXPORT bool hmiIsLocaleLangCode(const QString &text);
TAVREL_MODEL_EXPORT bool hmiLocaleRowHasText(const HmiLocaleRow &row);
TAVREL_MODEL_EXPORT QStringList hmiLocalesWriteErrors(const QJsonValue &value);

// ---------------------------------------------------------------- runtime settings

struct TAVREL_MODEL_EXPORT HmiRuntimeSettings
{
    int deviceWidth = 800;
    int deviceHeight = 480;
    QString historyLocale = QStringLiteral("startup");
    QString startupLanguage = QStringLiteral("en");
    QString templateScreenId;
    QString projectId;
    QString targetProfile = QStringLiteral("full");
    int alarmHistoryMax = 200;
    bool persistAlarmHistory = false;
    int logIntervalMs = 1000;
    int logCapacity = 3600;
    bool persistLogs = false;
    QString keyboard = QStringLiteral("numeric");
    QString runtimeHost = QStringLiteral("127.0.0.1");
    int runtimeHttpPort = 8080;
    // The object the record was read from: the keys it does not model (the panel's own among them) are written back
    // as they stood, and a record left as read writes this object again.
    QJsonObject read;

    // What the Runtime page offers to set. A project may hold any number here: the panel takes it as written.
    static constexpr int kAlarmHistoryLowest = 10;
    static constexpr int kAlarmHistoryHighest = 5000;
    static constexpr int kLogCapacityLowest = 16;
    static constexpr int kLogCapacityHighest = 100000;
    // What an edit may set. A project read with another number keeps it as the file holds it.
    static constexpr int kDeviceWidthLowest = 160;
    static constexpr int kDeviceWidthHighest = 7680;
    static constexpr int kDeviceHeightLowest = 120;
    static constexpr int kDeviceHeightHighest = 4320;
    static constexpr int kLogIntervalLowest = 50;
    static constexpr int kHttpPortLowest = 1;
    static constexpr int kHttpPortHighest = 65535;

    // The size the designer gives a screen it makes for the device: the device's, within what an edit may set.
    QSize screenSize() const;

    static HmiRuntimeSettings fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

private:
    QJsonObject ownKeys() const;
};

TAVREL_MODEL_EXPORT HmiRuntimeSettings hmiRuntimeFromJson(const QJsonValue &value);
TAVREL_MODEL_EXPORT QJsonObject hmiRuntimeToJson(const HmiRuntimeSettings &settings);
