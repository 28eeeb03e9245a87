// The assistant's write of the HMI project's tables: the index or one content part checked part by part,
// merged (Upsert) or replaced (Write), and installed only when every part passed, as one change of the
// document through HmiProjectStore::apply.
#include "HmiTableWrite.h"
#include "HmiTableWriteHost.h"

#include <hmi-schema/script/ScriptLibrary.h>
#include <tavrel/model/HmiAiTexts.h>
#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/model/HmiPlcVarTags.h>
#include <tavrel/model/HmiTagAddressValidation.h>
#include <tavrel/store/HmiProjectCommands.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QCoreApplication>
#include <QJsonArray>

#include <memory>

namespace {

const char *const kScriptHint = "Fix diagnostics[] at line:column. SCR-001 = JS subset (no eval/loops/try/function). "
                                "Prefer Upsert the same leaf path, or ReadLints.";

// Filled only by the merges of an Upsert; a replacing Write reports 0 and 0.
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
    // A null list is ignored, and null counters mean the merge is not to be counted.
    if (!list)
        return;
    // The first entry of each lower-cased id, kept up to date as entries are appended.
    QHash<QString, int> firstOf;
    firstOf.reserve(list->size() + incoming.size());
    // Runs from the back so that the lowest index is inserted last and wins: with "A" at 0 and "a"
    // at 2, the key "a" points to 0, and an update lands there.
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
            // The index is taken before the append, when size() is the place the entry is about to
            // get. Recording it makes a second incoming entry of the same id an update of the
            // first: "X" then "x" counts one created and one updated.
            firstOf.insert(key, list->size());
            list->append(entry);
            if (counters)
                ++counters->created;
        }
    }
}

// Merges one level deep: a key of the patch takes the place of the whole value in base. Base
// {"a":{"x":1,"y":2}} with patch {"a":{"x":3}} gives {"a":{"x":3}}.
QJsonObject mergeJsonObjects(const QJsonObject &base, const QJsonObject &patch)
{
    QJsonObject merged = base;
    for (auto it = patch.begin(); it != patch.end(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

// Accepts a part both wrapped and bare: {"nav":{...}} and {...} give the same patch. A value that
// is no object gives an empty patch, which changes nothing in the merge.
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
            // The first match in the object's key order wins; out is left untouched when there is
            // none, so callers go by the returned bool.
            return true;
        }
    }
    return false;
}

// A lenient reading: a value of any other shape gives an empty array and no error, unlike
// collectionArray, which tells the caller.
QJsonArray rawList(const QJsonValue &value, const char *key)
{
    if (value.isArray())
        return value.toArray();
    return value.toObject().value(QLatin1String(key)).toArray();
}

// Names an entry in messages even when it has no id: the third entry with a blank id is "#3".
QString entryLabel(const QString &id, int position)
{
    const QString trimmed = id.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("#%1").arg(position) : trimmed;
}

// An empty text passes, so blank ids have to be caught before this is asked; writeTags does so.
// Letters and digits are Qt's, hence not limited to ASCII.
bool isTagIdText(const QString &id)
{
    for (const QChar c : id) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

// Builds the follow-up call offered with a refusal, ready to be sent as it is; types is added only
// when a driver is given.
QJsonObject catalogCall(const QString &kind, const QString &root, const QString &driver = QString())
{
    QJsonObject arguments{{QStringLiteral("kind"), kind}, {QStringLiteral("hmi_root"), root}};
    if (!driver.isEmpty())
        arguments.insert(QStringLiteral("types"), QJsonArray{driver});
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("ListHmiCatalog")},
                       {QStringLiteral("arguments"), arguments}};
}

// The value itself when it is an array, its key member when that is one; else empty and !ok.
QJsonArray collectionArray(const QJsonValue &value, const QString &key, bool *ok)
{
    bool found = true;
    QJsonArray array;
    if (value.isArray())
        array = value.toArray();
    else if (value.isObject() && value.toObject().value(key).isArray())
        array = value.toObject().value(key).toArray();
    else
        found = false;
    if (ok)
        *ok = found;
    // An empty array with ok set is a valid empty list, which a Write takes as clearing the table;
    // callers must not read emptiness as a failure.
    return array;
}

// Lower-case ids of the users array entries that bring a credential of their own.
QSet<QString> usersWithExplicitCredential(const QJsonValue &value)
{
    QSet<QString> ids;
    const QJsonArray users = value.isArray() ? value.toArray() : value.toObject().value(QStringLiteral("users")).toArray();
    for (const QJsonValue &entry : users) {
        const QJsonObject user = entry.toObject();
        const QString id = user.value(QStringLiteral("id")).toString().trimmed();
        if (id.isEmpty())
            continue;
        const QJsonValue pin = user.value(QStringLiteral("pin"));
        // A pin counts when it is a text or a number, a pinHash by its mere presence. An entry
        // with only hasPin is not listed, which lets applyUsers keep the stored credential.
        if (pin.isString() || pin.isDouble() || user.contains(QStringLiteral("pinHash")))
            ids.insert(id.toLower());
    }
    return ids;
}

// For refusals made outside the part checks, so there is no hint, diagnostic or suggested call in
// them.
HmiTableWriteResult refusedWith(const QString &code, const QString &message)
{
    HmiTableWriteResult result;
    result.errorCode = code;
    result.message = message;
    return result;
}

// One write of the project; the checks fill result and return false.
class TableWrite
{
    Q_DECLARE_TR_FUNCTIONS(HmiTableWrite)
public:
    // Works on the open edit directly. A part may already be installed when a later one fails, so
    // the caller must refuse the edit whenever run returns false.
    TableWrite(HmiTableWriteHost &host, HmiProjectEdit &store, const QJsonObject &request, bool upsert)
        : host(host), store(store), request(request), upsert(upsert), root(host.hmiRoot())
    {
    }

    // May be called once per object: result, counters and the rewritten mark gather over the run
    // and are not reset.
    bool run();
    HmiTableWriteResult result;
    Counters counters;

private:
    // Returns false so that a check can end with return fail(...). It leaves suggestedCall alone;
    // a check that offers one sets it after this call.
    bool fail(const QString &code, const QString &message, const QString &hint = QString(),
              const QStringList &diagnostics = QStringList())
    {
        result.ok = false;
        result.errorCode = code;
        result.message = message;
        result.hint = hint;
        result.diagnostics = diagnostics;
        return false;
    }
    // Turns a name from the request into the one the host resolves it to, writing it back through
    // path. A blank name is allowed and left as it is. Failures are gathered in out, so that one
    // refusal can list every bad name of a part.
    void checkVarPath(QString *path, const QString &label, QStringList *out)
    {
        if (path->trimmed().isEmpty())
            return;
        QString resolved;
        QStringList errors;
        // The host gets the edit itself, not a copy, so resolving a name can act on the project
        // being written.
        if (host.resolveBindingVar(store, *path, &resolved, &errors)) {
            if (resolved != *path)
                rewritten = true;
            *path = resolved;
            return;
        }
        // Makes sure a failed name leaves a line even when the host gives no reason; callers take
        // an empty list as success.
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
    // Used for the lists that need nothing beyond merge or replace. Records the part in
    // result.changed even when the list came out the same.
    template<typename Entry>
    void installList(QVector<Entry> *stored, const QVector<Entry> &parsed, const char *part)
    {
        if (upsert)
            upsertById(stored, parsed, &counters);
        else
            *stored = parsed;
        result.changed.insert(QLatin1String(part));
    }
    // The Upsert goes through JSON: the stored part is written out, the patch laid over it and the
    // result read back, so fields the request does not name keep their values. A Write reads the
    // request alone.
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
        result.changed.insert(QLatin1String(key));
    }

    HmiTableWriteHost &host;
    HmiProjectEdit &store;
    // Held by value, because writeTags and writeLocales look up further parts of it besides the
    // one run hands them.
    const QJsonObject request;
    const bool upsert;
    const QString root;
    // Set once a name was changed to its resolved form; run then rebuilds the connection maps at
    // the end.
    bool rewritten = false;
    // The request's connections, parsed in checkConnections and installed by run only after the
    // tags have passed.
    QVector<HmiConnection> parsedConnections;
    // The connections as they will stand after this write. Tags are checked against these, so one
    // request can bring a connection and the tags on it.
    QVector<HmiConnection> tagConnections;
};

// Reads the raw JSON and changes nothing. Only plain pins and passwords are judged; an entry
// without one, or with an empty one, is passed over.
bool TableWrite::checkUsers(const QJsonValue &value)
{
    QStringList refusals;
    for (const QJsonValue &entry : rawList(value, "users")) {
        const QJsonObject user = entry.toObject();
        const QJsonValue pin = user.value(QLatin1String("pin"));
        // QJsonValue::toString gives an empty text for a number, so a pin sent as 1234 goes
        // through QVariant to become "1234".
        const QString plain = pin.isDouble() ? pin.toVariant().toString() : pin.toString();
        if (plain.isEmpty())
            continue;
        const QJsonValue kindValue = user.value(QLatin1String("secretKind"));
        // The kind is read from secretKind when that is a text, else from kind, and normalized
        // before the rule for it is chosen.
        const QString kind = hmiNormalizeSecretKind(kindValue.isString() ? kindValue.toString()
                                                                          : user.value(QLatin1String("kind")).toString());
        QString reason;
        if (!hmiSecretLooksValid(kind, plain, &reason))
            refusals.append(QStringLiteral("%1 (%2): %3")
                                .arg(user.value(QLatin1String("id")).toString().trimmed(), kind, reason));
    }
    if (refusals.isEmpty())
        return true;
    // At most five users are named in the message, however many were refused.
    return fail(QStringLiteral("invalid_user_secret"),
                tr("Invalid HMI user credential: %1").arg(refusals.mid(0, 5).join(QStringLiteral("; "))),
                tr("secretKind=pin needs 4-8 digits; secretKind=password needs 6-32 printable ASCII characters "
                   "0x21-0x7E (no spaces)."));
}

// Three cases. An entry with a credential of its own is taken as sent. An Upsert entry without one
// keeps the stored credential. A Write entry without one keeps it only when it says hasPin, and
// otherwise replaces the user without it.
bool TableWrite::applyUsers(const QJsonValue &value)
{
    QVector<HmiUser> parsed = hmiUsersFromJson(value, true);
    const QSet<QString> explicitIds = usersWithExplicitCredential(value);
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
        // Must run before the list is installed, as the stored users are the source. A user not
        // stored yet has nothing to take over and stays as parsed.
        if (const HmiUser *stored = hmiFindUser(store.users(), user.id)) {
            user.secretKind = stored->secretKind;
            // The kind and the hash go together, since a hash kept under another kind would not
            // fit it; the plain pin is cleared so that it cannot stand beside the kept hash.
            user.pinHash = stored->pinHash;
            user.pin.clear();
        }
    }
    installList(&store.users(), parsed, "users");
    return true;
}

// Checks every entry before refusing, so the message lists all the faults at once. Nothing in the
// project changes here; the results wait in parsedConnections and tagConnections.
bool TableWrite::checkConnections(const QJsonValue &value)
{
    const QStringList offered = host.availableDriverIds();
    QStringList texts;
    for (const QJsonValue &entry : rawList(value, "connections")) {
        const QJsonObject connection = entry.toObject();
        const QString id = connection.value(QLatin1String("id")).toString().trimmed();
        if (id.isEmpty()) {
            texts.append(tr("connection id is required"));
            continue;
        }
        QString driver = connection.value(QLatin1String("driver")).toString().trimmed();
        // A connection without a driver is judged as "implicit", which must itself be among the
        // offered drivers.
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
        // No counters here: run merges the same entries again into the project's own list and
        // counts them there, and counting both would double the numbers.
        upsertById(&tagConnections, parsedConnections, nullptr);
    } else {
        tagConnections = parsedConnections;
    }
    return true;
}

// Goes through the checks from form to meaning: list, ids, quality variables, id characters, then
// connection and address. Each stage gathers all its faults and refuses before the next begins,
// and the tags are installed only at the end.
bool TableWrite::writeTags(const QJsonValue &value)
{
    const QString writeHint = HmiAiTexts::contentWriteHint().arg(root);
    bool listOk = false;
    const QJsonArray array = collectionArray(value, QStringLiteral("tags"), &listOk);
    if (!listOk)
        return fail(QStringLiteral("invalid_tags"), tr("tags must be a JSON array of objects."), writeHint);
    QStringList missing;
    for (int i = 0; i < array.size(); ++i) {
        // Items are counted from 1 in the message. The id is read through HmiTag::fromJson rather
        // than from the raw object, so the check sees the same id the tag will have.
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
        // A tag without a connection, or of the internal kind, has no address to check and may
        // leave the connection out.
        if (connectionId.isEmpty() || tag.kind.compare(QLatin1String("internal"), Qt::CaseInsensitive) == 0)
            continue;
        const int at = hmiIndexOfId(tagConnections, connectionId);
        if (at < 0) {
            texts.append(tr("Tag %1: unknown connection %2").arg(tag.id, connectionId));
            unknownConnection = true;
            continue;
        }
        const HmiConnection &connection = tagConnections.at(at);
        // The address rules come from the host for the driver of this connection. The tag is
        // passed by pointer, so the validator can also alter it, and the altered tag is the one
        // stored.
        const QString answer = hmiValidateTagAddress(&tag, host.addressSchemaForConnection(connection));
        if (answer.isEmpty())
            continue;
        texts.append(tr("Tag %1: %2").arg(tag.id, answer));
        // Only the first driver with a refused address goes into the hint and the suggested call,
        // although texts may hold faults on several.
        if (driver.isEmpty()) {
            driver = connection.driver.trimmed();
            if (driver.isEmpty())
                driver = QStringLiteral("implicit");
        }
    }
    // Comes before the address refusal because a tag whose connection is unknown was never checked
    // for its address. The message still lists the address faults found on the other tags.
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
        // Gathers names trimmed and once in any letter case; blank ones are dropped so that they
        // match no tag.
        auto reference = [&referenced](const QString &name) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty() && !referenced.contains(trimmed, Qt::CaseInsensitive))
                referenced.append(trimmed);
        };
        // The new tags are not in the project yet, so the names their quality variables use are
        // added by hand.
        for (const HmiTag &tag : tags)
            reference(tag.qualityVar);
        QJsonValue tasksValue;
        bool tasksOk = false;
        // Tasks are written after tags, so those of the same request have to be read ahead here;
        // otherwise a PLC tag that only a new task names would be dropped before the task arrives.
        // A malformed part gives no entries here and is refused later in writeTasks.
        if (requestValue(request, "tasks", &tasksValue)) {
            for (const QJsonValue &entry : collectionArray(tasksValue, QStringLiteral("tasks"), &tasksOk)) {
                if (!entry.isObject())
                    continue;
                for (const QString &name : Hmi::taskFromJson(entry).tags)
                    reference(name);
            }
        }
        QSet<QString> incomingIds;
        for (const HmiTag &tag : tags)
            incomingIds.insert(tag.id.toLower());
        QVector<HmiTag> kept = tags;
        for (const HmiTag &tag : qAsConst(store.tags())) {
            // A stored tag stays when it came from the PLC, is not in the new list and is named by
            // its id or its PLC variable. With tags Speed and Level stored from the PLC, a new
            // list of Pump alone and an alarm on Speed, the result is Pump, Speed: Level goes.
            if (hmiTagOriginIsPlc(tag) && !tag.plcVarName.trimmed().isEmpty() && !incomingIds.contains(tag.id.toLower()) &&
                (referenced.contains(tag.id, Qt::CaseInsensitive) ||
                 referenced.contains(tag.plcVarName.trimmed(), Qt::CaseInsensitive)))
                kept.append(tag);
        }
        store.tags() = kept;
    }
    result.changed.insert(QStringLiteral("tags"));
    return true;
}

// Runs through all entries before it answers, keeping faults and empty scripts apart, since the
// two are reported under different codes.
bool TableWrite::writeScripts(const QJsonValue &value)
{
    bool listOk = false;
    const QJsonArray array = collectionArray(value, QStringLiteral("scripts"), &listOk);
    if (!listOk)
        return fail(QStringLiteral("invalid_script"), tr("scripts must be a JSON array of objects."),
                    HmiAiTexts::contentWriteHint().arg(root));
    QStringList errors;
    QStringList empty;
    QSet<QString> seen;
    QVector<Hmi::ScriptLibDef> parsed;
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject()) {
            errors.append(QStringLiteral("#%1").arg(i + 1));
            continue;
        }
        const Hmi::ScriptLibDef entry = Hmi::scriptLibFromJson(array.at(i));
        const QString label = entryLabel(entry.id, i + 1);
        // A script without source is only noted by its label; validating it as well would add
        // errors about a text that is not there.
        if (entry.source.trimmed().isEmpty()) {
            empty.append(label);
            continue;
        }
        // Duplicates are sought within the request alone; an id already in the project is the
        // ordinary update of an Upsert. Two entries without an id are not called duplicates of
        // each other.
        if (seen.contains(entry.id.toLower()))
            errors.append(tr("duplicate script id %1").arg(label));
        else if (!entry.id.isEmpty())
            seen.insert(entry.id.toLower());
        errors += store.project().scriptLibDefErrors(entry);
        parsed.append(entry);
    }
    const QString hint = tr(kScriptHint);
    const QString emptyText = tr("Empty scripts: %1.").arg(empty.join(QStringLiteral(", ")));
    // With both kinds of fault the empty scripts go into the message and the errors into the
    // diagnostics, so neither hides the other.
    if (!errors.isEmpty() && !empty.isEmpty())
        return fail(QStringLiteral("script_validate_failed"), emptyText, hint, errors);
    if (!empty.isEmpty())
        return fail(QStringLiteral("empty_script"), emptyText, hint);
    if (!errors.isEmpty())
        return fail(QStringLiteral("invalid_script"), QString(), hint, errors);
    // The Write hands the raw JSON to the project's own reader; the parsed list serves the checks
    // and the merge.
    if (upsert)
        upsertById(&store.scripts(), parsed, &counters);
    else
        store.setScriptsFromJson(value);
    result.changed.insert(QStringLiteral("scripts"));
    return true;
}

// Like the scripts, but the names in tags are resolved too, and unknown ones are refused before
// the other faults.
bool TableWrite::writeTasks(const QJsonValue &value)
{
    bool listOk = false;
    const QJsonArray array = collectionArray(value, QStringLiteral("tasks"), &listOk);
    if (!listOk)
        return fail(QStringLiteral("invalid_task"), tr("tasks must be a JSON array of objects."),
                    HmiAiTexts::contentWriteHint().arg(root));
    QStringList errors;
    QStringList paths;
    QSet<QString> seen;
    QVector<Hmi::TaskDef> parsed;
    for (int i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject()) {
            errors.append(QStringLiteral("#%1").arg(i + 1));
            continue;
        }
        Hmi::TaskDef task = Hmi::taskFromJson(array.at(i));
        const QString label = entryLabel(task.id, i + 1);
        // Rewrites the names in the parsed task, so the checks below and the stored task see the
        // resolved form.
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
    // Installs the parsed tasks in both modes, because the request's JSON still holds the names as
    // they were sent.
    installList(&store.tasks(), parsed, "tasks");
    return true;
}

// Takes the whole request, as the locales may come under their own key or as strings, languages
// and defaultLang at the top level.
bool TableWrite::writeLocales()
{
    QJsonValue value;
    if (!requestValue(request, "locales", &value)) {
        QJsonObject loose;
        for (const char *key : {"strings", "languages", "defaultLang"}) {
            QJsonValue member;
            if (requestValue(request, key, &member))
                loose.insert(QLatin1String(key), member);
        }
        // No locale member at all is no fault: the part is skipped and not marked as changed.
        if (loose.isEmpty())
            return true;
        value = loose;
    }
    // Both shapes pass this check before the stored locales are touched.
    const QStringList errors = hmiLocalesWriteErrors(value);
    if (!errors.isEmpty())
        return fail(QStringLiteral("invalid_locale"), QString(), HmiAiTexts::localesHint().arg(root), errors);
    if (!upsert) {
        store.locales() = hmiLocalesFromJson(value);
    } else {
        QJsonObject object = value.toObject();
        // Takes off one more wrapping, so a value that itself holds a locales object is read like
        // the bare one.
        if (object.value(QLatin1String("locales")).isObject())
            object = object.value(QLatin1String("locales")).toObject();
        HmiLocales &locales = store.locales();
        const QString defaultLang = object.value(QLatin1String("defaultLang")).toString().trimmed();
        if (!defaultLang.isEmpty())
            locales.defaultLang = defaultLang;
        for (const QJsonValue &code : object.value(QLatin1String("languages")).toArray()) {
            const QString text = code.toString().trimmed();
            // Languages are only added, never taken out by an Upsert; "EN" adds nothing when "en"
            // is listed.
            if (!text.isEmpty() && !locales.languages.contains(text, Qt::CaseInsensitive))
                locales.languages.append(text);
        }
        const QJsonObject strings = object.value(QLatin1String("strings")).toObject();
        for (auto it = strings.begin(); it != strings.end(); ++it) {
            const QString key = it.key().trimmed();
            if (key.isEmpty() || !it.value().isObject())
                continue;
            const bool known = locales.strings.contains(key);
            // Starts from the stored row, so texts in languages the request leaves out survive:
            // {"en":"Stop","de":"Halt"} with {"de":"Aus"} becomes {"en":"Stop","de":"Aus"}.
            HmiLocaleRow row = locales.strings.value(key);
            const QJsonObject texts = it.value().toObject();
            for (auto text = texts.begin(); text != texts.end(); ++text) {
                if (text.value().isString())
                    row.insert(text.key(), text.value().toString());
            }
            locales.strings.insert(key, row);
            // Counts keys, not texts: a key with three languages is one. known was read before the
            // insert, after which the key would always be found.
            ++(known ? counters.updated : counters.created);
        }
    }
    result.changed.insert(QStringLiteral("locales"));
    return true;
}

// Takes the parts in a fixed order, whatever their order in the request. Connections are checked
// before tags, which are judged by them; tasks follow tags, so a host that looks names up among
// the project's tags finds the new ones. The first failing part ends the run.
bool TableWrite::run()
{
    QJsonValue value;
    const bool hasUsers = requestValue(request, "users", &value);
    // Copied because value is reused for each following part, while the users are checked here and
    // applied further down.
    const QJsonValue usersValue = value;
    if (hasUsers && !checkUsers(usersValue))
        return false;

    if (requestValue(request, "startupScreenId", &value)) {
        const QString id = value.toString().trimmed();
        // An empty id passes and clears the startup screen; any other must be in the index
        // already, as this write makes no screens.
        if (!id.isEmpty() && store.index().indexOfScreen(id) < 0)
            return fail(QStringLiteral("unknown_screen"), tr("startupScreenId %1 does not exist.").arg(id),
                        tr("Create the screen at %1 first.").arg(root + QStringLiteral("/screens/") + id));
        store.index().startupScreenId = id;
        result.changed.insert(QStringLiteral("startupScreenId"));
    }
    // A blank theme id is ignored and not treated as a clearing, unlike the startup screen.
    if (requestValue(request, "themeId", &value) && !value.toString().trimmed().isEmpty()) {
        store.index().themeId = value.toString().trimmed();
        result.changed.insert(QStringLiteral("themeId"));
    }

    if (requestValue(request, "alarms", &value)) {
        QVector<HmiAlarmDef> alarms = hmiAlarmsFromJson(value);
        QStringList paths;
        // The names are resolved in the parsed list, and the list is installed only when all of
        // them are known. Recipes and trends below follow the same pattern.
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
        // Remembered before the install overwrites it; a change of letter case alone does not
        // count as another template.
        const QString oldTemplate = store.runtime().templateScreenId;
        installObject(&store.runtime(), value, "runtime", &hmiRuntimeToJson, &hmiRuntimeFromJson);
        result.templateChanged = store.runtime().templateScreenId.compare(oldTemplate, Qt::CaseInsensitive) != 0;
    }

    QJsonValue connectionsValue;
    const bool hasConnections = requestValue(request, "connections", &connectionsValue);
    // The stored connections stand in when the request brings none; checkConnections overwrites
    // them otherwise.
    tagConnections = store.connections();
    if (hasConnections && !checkConnections(connectionsValue))
        return false;
    if (requestValue(request, "tags", &value) && !writeTags(value))
        return false;
    if (hasConnections) {
        // Installed only now, after the tags passed against tagConnections, which holds the same
        // outcome.
        QVector<HmiConnection> connections = store.connections();
        if (upsert)
            upsertById(&connections, parsedConnections, &counters);
        else
            connections = parsedConnections;
        store.connections() = connections;
        result.changed.insert(QStringLiteral("connections"));
    }
    // The connections carry maps derived from the tags, so a change on either side means building
    // them again. A replaced connection list in particular comes from the request and not from the
    // present tags.
    if (result.changed.contains(QStringLiteral("tags")) || hasConnections)
        hmiRebuildConnectionMapsFromTags(store.tags(), &store.connections());

    if (requestValue(request, "scripts", &value) && !writeScripts(value))
        return false;
    if (requestValue(request, "tasks", &value) && !writeTasks(value))
        return false;
    if (!writeLocales())
        return false;
    if (requestValue(request, "currentRecipeId", &value)) {
        // Anything but a text, such as null, clears the current recipe. The id is not looked up
        // here.
        store.currentRecipeId() = value.isString() ? value.toString() : QString();
        result.changed.insert(QStringLiteral("currentRecipeId"));
    }
    // Resolving a name can touch parts the request did not send, so tags and connections are
    // rebuilt and reported as changed even when only an alarm was written.
    if (rewritten) {
        hmiRebuildConnectionMapsFromTags(store.tags(), &store.connections());
        result.changed.insert(QStringLiteral("tags"));
        result.changed.insert(QStringLiteral("connections"));
    }
    return true;
}


} // namespace

HmiTableWriteResult HmiTableWrite::write(const QJsonObject &request, bool upsert)
{
    // Asked before the edit, so a fault the project already had does not block this write.
    const QString refusedBefore = m_store.saveRefusal();
    // Lives outside the lambda because its result and counters are read after apply returns,
    // whereas the edit it works on exists only inside.
    std::unique_ptr<TableWrite> write;
    bool checksFailed = false;
    const HmiApplied applied = m_store.apply({tr("Assistant's write of the HMI"), [&](HmiProjectEdit &edit) {
        write = std::make_unique<TableWrite>(m_host, edit, request, upsert);
        if (!write->run()) {
            // A flag of its own is needed: several checks leave the message empty and put their
            // findings in diagnostics, so the text cannot tell whether they failed.
            checksFailed = true;
            edit.refuse(write->result.message);
            return;
        }
        // The save's own rules: a write the next save would refuse would fail every save of the project after it.
        const QString refusal = edit.project().saveRefusal();
        // If the save already refused with text A, a write that leaves A in place goes through,
        // while one that turns it into text B is refused.
        if (!refusal.isEmpty() && refusal != refusedBefore) {
            checksFailed = true;
            write->result = refusedWith(QStringLiteral("hmi_save_refused"),
                                        tr("The write is refused: the save would refuse the HMI: %1").arg(refusal));
            edit.refuse(write->result.message);
        }
    }});
    // Asked before applied, so the caller gets the full result with its hint, diagnostics and
    // suggested call, not just the refusal text.
    if (checksFailed)
        return write->result;
    // A table the panel would not read makes the whole HMI unread at its next open.
    if (!applied.taken())
        return refusedWith(QStringLiteral("hmi_bound_exceeded"), applied.refusal);
    // ok is set only here, once both the checks and apply have accepted the change.
    HmiTableWriteResult result = write->result;
    result.ok = true;
    result.created = write->counters.created;
    result.updated = write->counters.updated;
    return result;
}

namespace {

// The document alone, with no PLC: no drivers, and a binding names a tag of the project or nothing.
class DocumentHost : public HmiTableWriteHost
{
public:
    QString hmiRoot() const override { return QStringLiteral("HMI"); }
    // With nothing offered, a connection in the request is refused as an unknown driver, so
    // requests for this host should leave connections out.
    QStringList availableDriverIds() const override { return {}; }
    HmiAddressSchema addressSchemaForConnection(const HmiConnection &) override { return HmiAddressSchema(); }
    bool resolveBindingVar(HmiProjectEdit &edit, const QString &name, QString *resolved, QStringList *messages) override
    {
        // Gives back the id as the project spells it. The tags are those of the open edit, so ones
        // installed earlier in the same write are found.
        const int tag = hmiIndexOfId(edit.project().tags(), name);
        if (tag < 0) {
            messages->append(QStringLiteral("No tag %1.").arg(name));
            return false;
        }
        *resolved = edit.project().tags().at(tag).id;
        return true;
    }
};

// The assistant's write of one request drawn on the project, merged or replacing.
HmiCommandSampler writing(const char *what, std::function<QJsonObject(const HmiProjectStore &, QRandomGenerator &)> request)
{
    // The request and the mode are drawn when the sampler is called and captured by value, so the
    // returned use writes the same thing however often it is run.
    return [what, request](const HmiProjectStore &project, QRandomGenerator &random) -> std::optional<HmiCommandUse> {
        const QJsonObject parts = request(project, random);
        // Draws 0, 1 or 2 and takes 0 as the replacing Write, so about two writes in three merge.
        const bool upsert = random.bounded(3u) != 0;
        return HmiCommandUse{QLatin1String(what) + (upsert ? QStringLiteral(" (upsert)") : QString()),
                             [parts, upsert](HmiProjectStore &store) {
                                 // A fresh host for each run; it holds no state and need only
                                 // outlive this one write.
                                 DocumentHost host;
                                 const HmiTableWriteResult result = HmiTableWrite(store, host).write(parts, upsert);
                                 // Empty means taken, as with the project's other commands;
                                 // otherwise the code stands before the message, which may itself
                                 // be empty.
                                 return result.ok ? QString() : QStringLiteral("%1 %2").arg(result.errorCode, result.message);
                             }};
    };
}

} // namespace

// Each row pairs a name with a sampler that draws a small request for one part.
std::vector<HmiProjectCommand> hmiTableWriteCommandTable()
{
    return {
        {QStringLiteral("assistant's write of tags"), writing("write tags", [](const HmiProjectStore &, QRandomGenerator &random) {
             HmiTag tag;
             // Only twelve ids, HMI_N0 to HMI_N11, so repeated draws soon meet a tag already there
             // and exercise updates as well as additions.
             tag.id = QStringLiteral("HMI_N%1").arg(random.bounded(12u));
             tag.type = QStringLiteral("INT");
             // The internal kind spares the tag the connection and address checks, which this
             // document alone could not answer.
             tag.kind = QStringLiteral("internal");
             tag.unit = QStringLiteral("w%1").arg(random.bounded(5u));
             return QJsonObject{{QStringLiteral("tags"), QJsonArray{tag.toJson()}}};
         })},
        {QStringLiteral("assistant's write of alarms"),
         writing("write alarms", [](const HmiProjectStore &project, QRandomGenerator &random) {
             HmiAlarmDef alarm;
             alarm.id = QStringLiteral("A%1").arg(random.bounded(6u));
             // Drawn from the project, because the host resolves a variable only when it names one
             // of the project's tags.
             alarm.var = hmiDrawnTag(project, random);
             return QJsonObject{{QStringLiteral("alarms"), QJsonArray{alarm.toJson()}}};
         })},
        {QStringLiteral("assistant's write of the startup screen"),
         writing("write startup screen", [](const HmiProjectStore &project, QRandomGenerator &random) {
             return QJsonObject{{QStringLiteral("startupScreenId"), hmiDrawnScreen(project, random)}};
         })},
    };
}
