// The AI assistant's write of the HMI project: the index or one content part
// checked part by part, merged (Upsert) or replaced (Write), and installed
// only when every part passed; and SVG text written as a resource.
#include "HmiManagerFrame.h"

#include "HmiAiFacade.h"
#include "HmiScreenEditor.h"

#include <agent/base/AiOutcome.h>
#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/model/HmiPlcVarTags.h>
#include <tavrel/model/HmiTagAddressValidation.h>

#include <QJsonDocument>
#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HmiManagerFrame", text);
}

const char *const kScriptHint = "Fix diagnostics[] at line:column. SCR-001 = JS subset (no eval/loops/try/function). "
                                "Prefer Upsert the same leaf path, or ReadLints.";

struct Counters
{
    int created = 0;
    int updated = 0;
};

// The list merge of an Upsert: same id (any case) replaces the whole entry in
// its place, a new id is appended; blank ids take no part.
template<typename Entry>
void upsertById(QVector<Entry> *list, const QVector<Entry> &incoming, Counters *counters)
{
    if (!list)
        return;
    // The first entry of each lower-cased id, kept up to date as entries are appended.
    QHash<QString, int> firstOf;
    firstOf.reserve(list->size() + incoming.size());
    for (int i = list->size() - 1; i >= 0; --i)
        firstOf.insert(list->at(i).id.toLower(), i);
    for (const Entry &entry : incoming) {
        if (entry.id.trimmed().isEmpty())
            continue;
        const QString key = entry.id.toLower();
        const auto found = firstOf.constFind(key);
        if (found != firstOf.constEnd()) {
            (*list)[found.value()] = entry;
            if (counters)
                ++counters->updated;
        } else {
            firstOf.insert(key, list->size());
            list->append(entry);
            if (counters)
                ++counters->created;
        }
    }
}

QJsonObject mergeJsonObjects(const QJsonObject &base, const QJsonObject &patch)
{
    QJsonObject merged = base;
    for (auto it = patch.begin(); it != patch.end(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

QJsonObject patchObjectFor(const QJsonValue &value, const QString &key)
{
    if (!value.isObject())
        return QJsonObject();
    const QJsonObject object = value.toObject();
    if (object.value(key).isObject())
        return object.value(key).toObject();
    return object;
}

// The request's value under key, the key compared without regard to case.
bool requestValue(const QJsonObject &request, const char *key, QJsonValue *out)
{
    for (auto it = request.begin(); it != request.end(); ++it) {
        if (it.key().compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
            *out = it.value();
            return true;
        }
    }
    return false;
}

QJsonArray rawList(const QJsonValue &value, const char *key)
{
    if (value.isArray())
        return value.toArray();
    return value.toObject().value(QLatin1String(key)).toArray();
}

QString entryLabel(const QString &id, int position)
{
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("#%1").arg(position) : trimmed;
}

bool isTagIdText(const QString &id)
{
    for (const QChar c : id) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

QJsonObject catalogCall(const QString &kind, const QString &root, const QString &driver = QString())
{
    QJsonObject arguments{{QStringLiteral("kind"), kind}, {QStringLiteral("hmi_root"), root}};
    if (!driver.isEmpty())
        arguments.insert(QStringLiteral("types"), QJsonArray{driver});
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("ListHmiCatalog")},
                       {QStringLiteral("arguments"), arguments}};
}

} // namespace

// One write of the project; the checks fill result and return false.
class HmiProjectAiWrite
{
public:
    HmiProjectAiWrite(HmiManagerFrame *frame, HmiProjectEdit &store, const QJsonObject &request, bool upsert)
        : frame(frame), store(store), request(request), upsert(upsert), root(frame->hmiRootDir())
    {
    }

    bool run();
    AiFrameWriteResult result;
    Counters counters;
    QSet<QString> changed;
    bool templateChanged = false;

private:
    bool fail(const QString &code, const QString &message, const QString &hint = QString(),
              const QStringList &diagnostics = QStringList())
    {
        AiOutcome::failure(code, message, hint).fill(result);
        if (!diagnostics.isEmpty())
            result.data.insert(QStringLiteral("diagnostics"), hmiDiagnosticsArray(hmiFindingsOfTexts(diagnostics)));
        return false;
    }
    void checkVarPath(QString *path, const QString &label, QStringList *out)
    {
        if (path->trimmed().isEmpty())
            return;
        QString resolved;
        QStringList errors;
        if (frame->resolveBindingVar(store, *path, &resolved, &errors)) {
            if (resolved != *path)
                rewritten = true;
            *path = resolved;
            return;
        }
        if (errors.isEmpty())
            errors.append(tr("unknown variable %1").arg(*path));
        for (const QString &error : errors)
            out->append(QStringLiteral("%1: %2").arg(label, error));
    }
    bool checkUsers(const QJsonValue &value);
    bool applyUsers(const QJsonValue &value);
    bool checkConnections(const QJsonValue &value);
    bool writeTags(const QJsonValue &value);
    bool writeScripts(const QJsonValue &value);
    bool writeTasks(const QJsonValue &value);
    bool writeLocales();
    template<typename Entry>
    void installList(QVector<Entry> *stored, const QVector<Entry> &parsed, const char *part)
    {
        if (upsert)
            upsertById(stored, parsed, &counters);
        else
            *stored = parsed;
        changed.insert(QLatin1String(part));
    }
    template<typename Part>
    void installObject(Part *stored, const QJsonValue &value, const char *key, QJsonObject (*toJson)(const Part &),
                       Part (*fromValue)(const QJsonValue &))
    {
        if (upsert) {
            *stored = fromValue(mergeJsonObjects(toJson(*stored), patchObjectFor(value, QLatin1String(key))));
            ++counters.updated;
        } else {
            *stored = fromValue(value);
        }
        changed.insert(QLatin1String(key));
    }

    HmiManagerFrame *frame;
    HmiProjectEdit &store;
    const QJsonObject request;
    const bool upsert;
    const QString root;
    bool rewritten = false;
    QVector<HmiConnection> parsedConnections;
    QVector<HmiConnection> tagConnections;
};

bool HmiProjectAiWrite::checkUsers(const QJsonValue &value)
{
    QStringList refusals;
    for (const QJsonValue &entry : rawList(value, "users")) {
        const QJsonObject user = entry.toObject();
        const QJsonValue pin = user.value(QLatin1String("pin"));
        const QString plain = pin.isDouble() ? pin.toVariant().toString() : pin.toString();
        if (plain.isEmpty())
            continue;
        const QJsonValue kindValue = user.value(QLatin1String("secretKind"));
        const QString kind = hmiNormalizeSecretKind(kindValue.isString() ? kindValue.toString()
                                                                          : user.value(QLatin1String("kind")).toString());
        QString reason;
        if (!hmiSecretLooksValid(kind, plain, &reason))
            refusals.append(QStringLiteral("%1 (%2): %3")
                                .arg(user.value(QLatin1String("id")).toString().trimmed(), kind, reason));
    }
    if (refusals.isEmpty())
        return true;
    return fail(QStringLiteral("invalid_user_secret"),
                tr("Invalid HMI user credential: %1").arg(refusals.mid(0, 5).join(QStringLiteral("; "))),
                tr("secretKind=pin needs 4-8 digits; secretKind=password needs 6-32 printable ASCII characters "
                   "0x21-0x7E (no spaces)."));
}

bool HmiProjectAiWrite::applyUsers(const QJsonValue &value)
{
    QVector<HmiUser> parsed = hmiUsersFromJson(value, true);
    const QSet<QString> explicitIds = hmiUsersWithExplicitCredential(value);
    // An entry that says it has a credential and brings none keeps the stored
    // one: the read never returns credentials, so a read-change-Write keeps them.
    QSet<QString> statesPin;
    for (const QJsonValue &entry : rawList(value, "users")) {
        const QJsonObject user = entry.toObject();
        if (user.value(QLatin1String("hasPin")).toBool())
            statesPin.insert(user.value(QLatin1String("id")).toString().trimmed().toLower());
    }
    for (HmiUser &user : parsed) {
        const QString id = user.id.trimmed().toLower();
        if (explicitIds.contains(id) || (!upsert && !statesPin.contains(id)))
            continue;
        if (const HmiUser *stored = hmiFindUser(store.users(), user.id)) {
            user.secretKind = stored->secretKind;
            user.pinHash = stored->pinHash;
            user.pin.clear();
        }
    }
    installList(&store.users(), parsed, "users");
    return true;
}

bool HmiProjectAiWrite::checkConnections(const QJsonValue &value)
{
    const QStringList offered = frame->availableDriverIds();
    QStringList texts;
    for (const QJsonValue &entry : rawList(value, "connections")) {
        const QJsonObject connection = entry.toObject();
        const QString id = connection.value(QLatin1String("id")).toString().trimmed();
        if (id.isEmpty()) {
            texts.append(tr("connection id is required"));
            continue;
        }
        QString driver = connection.value(QLatin1String("driver")).toString().trimmed();
        if (driver.isEmpty())
            driver = QStringLiteral("implicit");
        if (!offered.contains(driver, Qt::CaseInsensitive))
            texts.append(tr("unknown driver %1 on connection %2").arg(driver, id));
    }
    if (!texts.isEmpty()) {
        fail(QStringLiteral("unknown_driver"), texts.join(QStringLiteral("; ")),
             tr("ListHmiCatalog(kind=driver, hmi_root=%1), then Upsert connections with id and driver from "
                "matches[].id.")
                 .arg(root));
        result.suggestedCall = catalogCall(QStringLiteral("driver"), root);
        return false;
    }
    parsedConnections = hmiConnectionsFromJson(value);
    if (upsert) {
        tagConnections = store.connections();
        upsertById(&tagConnections, parsedConnections, nullptr);
    } else {
        tagConnections = parsedConnections;
    }
    return true;
}

bool HmiProjectAiWrite::writeTags(const QJsonValue &value)
{
    const QString writeHint = hmiContentWriteHint(frame);
    bool listOk = false;
    const QJsonArray array = hmiCollectionArray(value, QStringLiteral("tags"), &listOk);
    if (!listOk)
        return fail(QStringLiteral("invalid_tags"), tr("tags must be a JSON array of objects."), writeHint);
    QStringList missing;
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject() || HmiTag::fromJson(array.at(i).toObject()).id.trimmed().isEmpty())
            missing.append(QString::number(i + 1));
    }
    if (!missing.isEmpty())
        return fail(QStringLiteral("invalid_tags"),
                    tr("Each tags[] item needs id (name is accepted as an alias). Missing id at item %1.")
                        .arg(missing.join(QStringLiteral(", "))),
                    writeHint);
    QVector<HmiTag> tags = hmiTagsFromJson(array);
    QStringList paths;
    for (HmiTag &tag : tags)
        checkVarPath(&tag.qualityVar, tr("variable %1 quality").arg(tag.id), &paths);
    if (!paths.isEmpty())
        return fail(QStringLiteral("hmi_path_invalid"), QString(),
                    tr("Tag qualityVar may be a PLC variable, Tag id, or flattened PLC path such as Struct.Member or "
                       "arr[0]; the path root must exist in the PLC variable table."),
                    paths);
    QStringList badIds;
    for (const HmiTag &tag : tags) {
        if (!isTagIdText(tag.id))
            badIds.append(tag.id);
    }
    if (!badIds.isEmpty())
        return fail(QStringLiteral("invalid_tags"),
                    tr("Tag id must be letters, digits, and underscore only (no dots). Invalid: %1.")
                        .arg(badIds.join(QStringLiteral(", "))),
                    writeHint);
    QStringList texts;
    bool unknownConnection = false;
    QString driver;
    for (HmiTag &tag : tags) {
        const QString connectionId = tag.connectionId.trimmed();
        if (connectionId.isEmpty() || tag.kind.compare(QLatin1String("internal"), Qt::CaseInsensitive) == 0)
            continue;
        const int at = hmiIndexOfId(tagConnections, connectionId);
        if (at < 0) {
            texts.append(tr("Tag %1: unknown connection %2").arg(tag.id, connectionId));
            unknownConnection = true;
            continue;
        }
        const HmiConnection &connection = tagConnections.at(at);
        const QString answer = hmiValidateTagAddress(&tag, frame->addressSchemaForConnection(connection));
        if (answer.isEmpty())
            continue;
        texts.append(tr("Tag %1: %2").arg(tag.id, answer));
        if (driver.isEmpty()) {
            driver = connection.driver.trimmed();
            if (driver.isEmpty())
                driver = QStringLiteral("implicit");
        }
    }
    if (unknownConnection) {
        fail(QStringLiteral("unknown_connection"), texts.join(QStringLiteral("; ")),
             tr("Upsert {HmiRoot}/connections first, or ListHmiCatalog(kind=driver, hmi_root=%1).").arg(root));
        result.suggestedCall = catalogCall(QStringLiteral("driver"), root);
        return false;
    }
    if (!texts.isEmpty()) {
        fail(QStringLiteral("invalid_address"), texts.join(QStringLiteral("; ")),
             tr("ListHmiCatalog(kind=addressSchema, types=[\"%1\"], hmi_root=%2) and copy a devices[].prefix. Do "
                "not invent area names.")
                 .arg(driver, root));
        result.suggestedCall = catalogCall(QStringLiteral("addressSchema"), root, driver);
        return false;
    }

    if (upsert) {
        upsertById(&store.tags(), tags, &counters);
    } else {
        // PLC tags that something still names stay after the new list.
        QStringList referenced = hmiCollectReferencedVarNames(store.project());
        auto reference = [&referenced](const QString &name) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty() && !referenced.contains(trimmed, Qt::CaseInsensitive))
                referenced.append(trimmed);
        };
        for (const HmiTag &tag : tags)
            reference(tag.qualityVar);
        QJsonValue tasksValue;
        bool tasksOk = false;
        if (requestValue(request, "tasks", &tasksValue)) {
            for (const QJsonValue &entry : hmiCollectionArray(tasksValue, QStringLiteral("tasks"), &tasksOk)) {
                if (!entry.isObject())
                    continue;
                for (const QString &name : HmiManagerFrame::taskFromAiJson(entry.toObject()).tags)
                    reference(name);
            }
        }
        QSet<QString> incomingIds;
        for (const HmiTag &tag : tags)
            incomingIds.insert(tag.id.toLower());
        QVector<HmiTag> kept = tags;
        for (const HmiTag &tag : qAsConst(store.tags())) {
            if (hmiTagOriginIsPlc(tag) && !tag.plcVarName.trimmed().isEmpty() && !incomingIds.contains(tag.id.toLower()) &&
                (referenced.contains(tag.id, Qt::CaseInsensitive) ||
                 referenced.contains(tag.plcVarName.trimmed(), Qt::CaseInsensitive)))
                kept.append(tag);
        }
        store.tags() = kept;
    }
    changed.insert(QStringLiteral("tags"));
    return true;
}

bool HmiProjectAiWrite::writeScripts(const QJsonValue &value)
{
    bool listOk = false;
    const QJsonArray array = hmiCollectionArray(value, QStringLiteral("scripts"), &listOk);
    if (!listOk)
        return fail(QStringLiteral("invalid_script"), tr("scripts must be a JSON array of objects."),
                    hmiContentWriteHint(frame));
    QStringList errors;
    QStringList empty;
    QSet<QString> seen;
    QVector<Hmi::ScriptLibDef> parsed;
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject()) {
            errors.append(QStringLiteral("#%1").arg(i + 1));
            continue;
        }
        const Hmi::ScriptLibDef entry = HmiManagerFrame::scriptFromAiJson(array.at(i).toObject());
        const QString label = entryLabel(entry.id, i + 1);
        if (entry.source.trimmed().isEmpty()) {
            empty.append(label);
            continue;
        }
        if (seen.contains(entry.id.toLower()))
            errors.append(tr("duplicate script id %1").arg(label));
        else if (!entry.id.isEmpty())
            seen.insert(entry.id.toLower());
        errors += store.project().scriptLibDefErrors(entry);
        parsed.append(entry);
    }
    const QString hint = tr(kScriptHint);
    const QString emptyText = tr("Empty scripts: %1.").arg(empty.join(QStringLiteral(", ")));
    if (!errors.isEmpty() && !empty.isEmpty())
        return fail(QStringLiteral("script_validate_failed"), emptyText, hint, errors);
    if (!empty.isEmpty())
        return fail(QStringLiteral("empty_script"), emptyText, hint);
    if (!errors.isEmpty())
        return fail(QStringLiteral("invalid_script"), QString(), hint, errors);
    if (upsert)
        upsertById(&store.scripts(), parsed, &counters);
    else
        store.setScriptsFromJson(value);
    changed.insert(QStringLiteral("scripts"));
    return true;
}

bool HmiProjectAiWrite::writeTasks(const QJsonValue &value)
{
    bool listOk = false;
    const QJsonArray array = hmiCollectionArray(value, QStringLiteral("tasks"), &listOk);
    if (!listOk)
        return fail(QStringLiteral("invalid_task"), tr("tasks must be a JSON array of objects."),
                    hmiContentWriteHint(frame));
    QStringList errors;
    QStringList paths;
    QSet<QString> seen;
    QVector<Hmi::TaskDef> parsed;
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject()) {
            errors.append(QStringLiteral("#%1").arg(i + 1));
            continue;
        }
        Hmi::TaskDef task = HmiManagerFrame::taskFromAiJson(array.at(i).toObject());
        const QString label = entryLabel(task.id, i + 1);
        for (QString &tag : task.tags)
            checkVarPath(&tag, tr("task %1").arg(label), &paths);
        const QString id = task.id.trimmed().toLower();
        if (seen.contains(id))
            errors.append(tr("duplicate task id %1").arg(label));
        else if (!id.isEmpty())
            seen.insert(id);
        errors += store.project().taskDefErrors(task);
        parsed.append(task);
    }
    if (!paths.isEmpty())
        return fail(QStringLiteral("hmi_path_invalid"), QString(),
                    tr("Task tags may be PLC variables, Tag ids, or flattened PLC paths such as Struct.Member or "
                       "arr[0]; the path root must exist in the PLC variable table."),
                    paths);
    if (!errors.isEmpty())
        return fail(QStringLiteral("invalid_task"), QString(), tr(kScriptHint), errors);
    installList(&store.tasks(), parsed, "tasks");
    return true;
}

bool HmiProjectAiWrite::writeLocales()
{
    QJsonValue value;
    if (!requestValue(request, "locales", &value)) {
        QJsonObject loose;
        for (const char *key : {"strings", "languages", "defaultLang"}) {
            QJsonValue member;
            if (requestValue(request, key, &member))
                loose.insert(QLatin1String(key), member);
        }
        if (loose.isEmpty())
            return true;
        value = loose;
    }
    const QStringList errors = hmiLocalesWriteErrors(value);
    if (!errors.isEmpty())
        return fail(QStringLiteral("invalid_locale"), QString(), hmiLocalesWriteHint(frame), errors);
    if (!upsert) {
        store.locales() = hmiLocalesFromJson(value);
    } else {
        QJsonObject object = value.toObject();
        if (object.value(QLatin1String("locales")).isObject())
            object = object.value(QLatin1String("locales")).toObject();
        HmiLocales &locales = store.locales();
        const QString defaultLang = object.value(QLatin1String("defaultLang")).toString().trimmed();
        if (!defaultLang.isEmpty())
            locales.defaultLang = defaultLang;
        for (const QJsonValue &code : object.value(QLatin1String("languages")).toArray()) {
            const QString text = code.toString().trimmed();
            if (!text.isEmpty() && !locales.languages.contains(text, Qt::CaseInsensitive))
                locales.languages.append(text);
        }
        const QJsonObject strings = object.value(QLatin1String("strings")).toObject();
        for (auto it = strings.begin(); it != strings.end(); ++it) {
            const QString key = it.key().trimmed();
            if (key.isEmpty() || !it.value().isObject())
                continue;
            const bool known = locales.strings.contains(key);
            HmiLocaleRow row = locales.strings.value(key);
            const QJsonObject texts = it.value().toObject();
            for (auto text = texts.begin(); text != texts.end(); ++text) {
                if (text.value().isString())
                    row.insert(text.key(), text.value().toString());
            }
            locales.strings.insert(key, row);
            ++(known ? counters.updated : counters.created);
        }
    }
    hmiNormalizeLocales(&store.locales());
    changed.insert(QStringLiteral("locales"));
    return true;
}

bool HmiProjectAiWrite::run()
{
    QJsonValue value;
    const bool hasUsers = requestValue(request, "users", &value);
    const QJsonValue usersValue = value;
    if (hasUsers && !checkUsers(usersValue))
        return false;

    if (requestValue(request, "startupScreenId", &value)) {
        const QString id = value.toString().trimmed();
        if (!id.isEmpty() && store.index().indexOfScreen(id) < 0)
            return fail(QStringLiteral("unknown_screen"), tr("startupScreenId %1 does not exist.").arg(id),
                        tr("Create the screen at %1 first.").arg(root + QStringLiteral("/screens/") + id));
        store.index().startupScreenId = id;
        changed.insert(QStringLiteral("startupScreenId"));
    }
    if (requestValue(request, "themeId", &value) && !value.toString().trimmed().isEmpty()) {
        store.index().themeId = value.toString().trimmed();
        changed.insert(QStringLiteral("themeId"));
    }

    if (requestValue(request, "alarms", &value)) {
        QVector<HmiAlarmDef> alarms = hmiAlarmsFromJson(value);
        QStringList paths;
        for (HmiAlarmDef &alarm : alarms)
            checkVarPath(&alarm.var, tr("alarm %1").arg(alarm.id), &paths);
        if (!paths.isEmpty())
            return fail(QStringLiteral("hmi_path_invalid"), QString(),
                        tr("Alarm var may be a PLC variable, Tag id, or flattened PLC path such as Struct.Member or "
                           "arr[0]; the path root must exist in the PLC variable table."),
                        paths);
        installList(&store.alarms(), alarms, "alarms");
    }
    if (requestValue(request, "recipes", &value)) {
        QVector<HmiRecipe> recipes = hmiRecipesFromJson(value);
        QStringList paths;
        for (HmiRecipe &recipe : recipes) {
            for (HmiRecipeParam &param : recipe.params)
                checkVarPath(&param.var, tr("recipe %1").arg(recipe.id), &paths);
        }
        if (!paths.isEmpty())
            return fail(QStringLiteral("hmi_path_invalid"), QString(),
                        tr("Recipe param var may be a PLC variable, Tag id, or flattened PLC path such as "
                           "Struct.Member or arr[0]; the path root must exist in the PLC variable table."),
                        paths);
        installList(&store.recipes(), recipes, "recipes");
    }
    if (requestValue(request, "trends", &value)) {
        QVector<HmiTrendDef> trends = hmiTrendsFromJson(value);
        QStringList paths;
        for (HmiTrendDef &trend : trends) {
            for (HmiTrendPen &pen : trend.pens)
                checkVarPath(&pen.var, tr("trend %1").arg(trend.id), &paths);
        }
        if (!paths.isEmpty())
            return fail(QStringLiteral("hmi_path_invalid"), QString(),
                        tr("Trend pen var may be a PLC variable, Tag id, or flattened PLC path such as "
                           "Struct.Member or arr[0]; the path root must exist in the PLC variable table."),
                        paths);
        installList(&store.trends(), trends, "trends");
    }
    if (requestValue(request, "nav", &value))
        installObject(&store.nav(), value, "nav", &hmiNavToJson, &hmiNavFromJson);
    if (hasUsers)
        applyUsers(usersValue);
    if (requestValue(request, "settings", &value))
        installObject(&store.userSettings(), value, "settings", &hmiUserSettingsToJson, &hmiUserSettingsFromJson);
    if (requestValue(request, "runtime", &value)) {
        const QString oldTemplate = store.runtime().templateScreenId;
        installObject(&store.runtime(), value, "runtime", &hmiRuntimeToJson, &hmiRuntimeFromJson);
        templateChanged = store.runtime().templateScreenId.compare(oldTemplate, Qt::CaseInsensitive) != 0;
    }

    QJsonValue connectionsValue;
    const bool hasConnections = requestValue(request, "connections", &connectionsValue);
    tagConnections = store.connections();
    if (hasConnections && !checkConnections(connectionsValue))
        return false;
    if (requestValue(request, "tags", &value) && !writeTags(value))
        return false;
    if (hasConnections) {
        QVector<HmiConnection> connections = store.connections();
        if (upsert)
            upsertById(&connections, parsedConnections, &counters);
        else
            connections = parsedConnections;
        store.connections() = connections;
        changed.insert(QStringLiteral("connections"));
    }
    if (changed.contains(QStringLiteral("tags")) || hasConnections)
        hmiRebuildConnectionMapsFromTags(store.tags(), &store.connections());

    if (requestValue(request, "scripts", &value) && !writeScripts(value))
        return false;
    if (requestValue(request, "tasks", &value) && !writeTasks(value))
        return false;
    if (!writeLocales())
        return false;
    if (requestValue(request, "currentRecipeId", &value)) {
        store.currentRecipeId() = value.isString() ? value.toString() : QString();
        changed.insert(QStringLiteral("currentRecipeId"));
    }
    if (rewritten) {
        hmiRebuildConnectionMapsFromTags(store.tags(), &store.connections());
        changed.insert(QStringLiteral("tags"));
        changed.insert(QStringLiteral("connections"));
    }
    return true;
}

AiFrameWriteResult HmiManagerFrame::aiWriteContent(const QString &content, const AiFrameContext &context)
{
    if (contentUnread())
        return AiOutcome::failure(QStringLiteral("read_only"), readOnlyText()).to<AiFrameWriteResult>();
    const HmiResourcePath resource = hmiParseResourcePath(context.target);
    if (resource.valid)
        return aiWriteSvgContent(content, context.upsert, resource);

    AiFrameWriteResult failure;
    const QJsonDocument parsed = QJsonDocument::fromJson(content.trimmed().toUtf8());
    if (!parsed.isObject()) {
        failure.errorCode = QStringLiteral("invalid_json");
        failure.message = tr("HMI index Write expects a JSON object.");
        failure.hint = hmiContentWriteHint(this);
        return failure;
    }
    const QJsonObject document = aiUnwrapJsonContent(parsed.object());
    if (document.contains(QLatin1String("schemaVersion")) &&
        document.value(QLatin1String("schemaVersion")).toInt(1) != 1) {
        failure.errorCode = QStringLiteral("unsupported_schema");
        failure.message = tr("HMI schemaVersion must be %1.").arg(1);
        return failure;
    }
    if (document.contains(QLatin1String("mode"))) {
        const QString mode = document.value(QLatin1String("mode")).toString().trimmed();
        const bool accepted = mode.isEmpty() || mode.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0 ||
                              (device && mode.compare(QLatin1String("standalone"), Qt::CaseInsensitive) == 0);
        if (!accepted) {
            failure.errorCode = QStringLiteral("invalid_mode");
            failure.message = device ? tr("This HMI only supports mode=standalone.")
                                     : tr("This HMI only supports mode=embedded.");
            return failure;
        }
    }
    QStringList ignored;
    const QJsonObject request = hmiFilterPartKeys(document, hmiContentPartKeys(context.target), &ignored);

    // Every part works on one change of the project: a failure of any takes none of it.
    flushOpenEditors();
    const QString refusedBefore = store.saveRefusal();
    std::unique_ptr<HmiProjectAiWrite> write;
    bool checksFailed = false;
    const HmiApplied applied = store.apply({tr("Assistant's write of the HMI"), [&](HmiProjectEdit &edit) {
        write = std::make_unique<HmiProjectAiWrite>(this, edit, request, context.upsert);
        if (!write->run()) {
            checksFailed = true;
            edit.refuse(write->result.message);
            return;
        }
        // The save's own rules: a write the next save would refuse would fail every save of the project after it.
        const QString refusal = edit.project().saveRefusal();
        if (!refusal.isEmpty() && refusal != refusedBefore) {
            checksFailed = true;
            const QString why = tr("The write is refused: the save would refuse the HMI: %1").arg(refusal);
            write->result = AiOutcome::failure(QStringLiteral("hmi_save_refused"), why).to<AiFrameWriteResult>();
            edit.refuse(write->result.message);
        }
    }});
    if (checksFailed)
        return write->result;
    // A table the panel would not read makes the whole HMI unread at its next open.
    if (!applied.taken())
        return AiOutcome::failure(QStringLiteral("hmi_bound_exceeded"), applied.refusal).to<AiFrameWriteResult>();

    // The pages and the tree follow the project's notice of the change; what it does not redraw is redrawn here.
    const QSet<QString> &changed = write->changed;
    if (changed.contains(QStringLiteral("users"))) {
        const HmiUser *previewUser = hmiFindUser(store.users(), previewUserId);
        if (!previewUserId.isEmpty() && (!previewUser || !hmiUserHasPin(*previewUser)))
            setPreviewUserId(QString());
    }
    if (changed.contains(QStringLiteral("runtime")) && write->templateChanged) {
        refreshTemplatesPage();
        if (galleryRefreshTimer)
            galleryRefreshTimer->start();
    }
    const QSet<QString> redrawnByTheNotice = {QStringLiteral("alarms"), QStringLiteral("locales"), QStringLiteral("nav"),
                                              QStringLiteral("users"), QStringLiteral("settings")};
    if (!(changed - redrawnByTheNotice).isEmpty())
        rebuildEditorCanvases();

    AiFrameWriteResult result;
    result.ok = true;
    result.writtenUnits = 1;
    result.data.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
    if (context.upsert) {
        result.data.insert(QStringLiteral("upsert"), true);
        result.data.insert(QStringLiteral("created"), write->counters.created);
        result.data.insert(QStringLiteral("updated"), write->counters.updated);
    }
    if (document.contains(QLatin1String("screens"))) {
        result.data.insert(QStringLiteral("screens_ignored"), true);
        result.hint = hmiContentWriteHint(this);
    }
    if (!ignored.isEmpty())
        result.data.insert(QStringLiteral("ignored_fields"), QJsonArray::fromStringList(ignored));
    const QVector<HmiFinding> warnings = validationFindings(QString());
    if (!warnings.isEmpty()) {
        result.data.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(hmiFindingTexts(warnings)));
        result.data.insert(QStringLiteral("diagnostics"), hmiDiagnosticsArray(warnings));
    }
    return result;
}

AiFrameWriteResult HmiManagerFrame::aiWriteSvgContent(const QString &content, bool upsert,
                                                      const HmiResourcePath &resource)
{
    AiFrameWriteResult result;
    const QString root = hmiRootDir();
    if (upsert) {
        result.errorCode = QStringLiteral("upsert_not_supported");
        result.message = tr("HMI resources do not support Upsert.");
        result.hint = tr("Write %1/resources/<file> to create or replace. Delete removes a file. Write SVG text to "
                         "replace an existing SVG.")
                          .arg(root);
        return result;
    }
    if (resource.isFolder) {
        result.errorCode = QStringLiteral("invalid_resource");
        result.message = tr("Write a resource file, not the resources folder.");
        result.hint = tr("Example: %1/resources/pump.svg with SVG text, or %1/resources/pump.png with from=file: "
                         "after ViewAttachImage.")
                          .arg(root);
        return result;
    }
    if (!resource.relPath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        result.errorCode = QStringLiteral("binary_resource");
        result.message = tr("Photo resources are not written as text content.");
        result.hint = tr("Write {\"path\":\"%1/%2\",\"from\":\"file:…\"} after ViewAttachImage.").arg(root, resource.relPath);
        return result;
    }
    QString text = content.trimmed();
    if (text.startsWith(QLatin1Char('{'))) {
        const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
        if (!parsed.isObject()) {
            result.errorCode = QStringLiteral("invalid_svg");
            result.message = tr("SVG Write content must be SVG text or {\"content\":\"<svg…>\"}.");
            return result;
        }
        const QJsonObject object = parsed.object();
        text = object.value(QLatin1String("content")).toString();
        if (text.trimmed().isEmpty())
            text = object.value(QLatin1String("svg")).toString();
        text = text.trimmed();
    }
    if (!text.startsWith(QLatin1Char('<'))) {
        result.errorCode = QStringLiteral("invalid_svg");
        result.message = tr("SVG Write content must start with '<'.");
        return result;
    }
    bool created = false;
    if (!aiWriteResource(resource.relPath, text.toUtf8(), &created, &result.errorCode, &result.message))
        return result;
    result.ok = true;
    result.writtenUnits = 1;
    result.data.insert(QStringLiteral("src"), resource.relPath);
    result.data.insert(QStringLiteral("created"), created);
    result.hint = tr("Stored %1. Set the widget props.src to this src, then Upsert the screen.").arg(resource.relPath);
    return result;
}
