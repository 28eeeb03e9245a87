// Writing a store out as a pack folder.

#include "HmiAssets.h"
#include "HmiPackFiles.h"
#include "HmiPackWriter.h"
#include "HmiProjectStore.h"
#include "HmiServicesConfig.h"
#include "HmiTagsWeigher.h"
#include "HmiUiFontPack.h"

#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/script/HmiScriptFiles.h>

#include <hmi-schema/HmiPackBounds.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QFileInfo>
#include <QSet>

namespace {

// Pack files name assets relative to the pack folder, while built-in ones sit in Qt's resources
// under this prefix. Cutting it off gives the pack path, and putting it back gives the resource to
// read.
const QLatin1String kBuiltinPrefix(":/hmi/");

// Turns a property's text into the path an asset has inside the pack. " :/hmi/resources/a.svg "
// becomes "resources/a.svg", while ":/other/a.svg" becomes empty, because a resource outside the
// prefix has no place in the pack. Other text is only trimmed, so callers still have to check that
// it stays inside the folder.
QString normalisedAssetPath(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(kBuiltinPrefix))
        return trimmed.mid(kBuiltinPrefix.size());
    if (trimmed.startsWith(QLatin1String(":/")))
        return QString();
    return trimmed;
}

QJsonObject versioned(const QJsonObject &object)
{
    QJsonObject out = object;
    out.insert(QLatin1String("schemaVersion"), 1);
    return out;
}

// For tables that serialise to an array or other bare value: the value goes under its key beside
// the version. Tables that are already objects go through versioned() instead.
QJsonObject wrapped(const char *key, const QJsonValue &value)
{
    return QJsonObject{{QLatin1String("schemaVersion"), 1}, {QLatin1String(key), value}};
}

// The pictures and component files the screens and their component types name.
QSet<QString> assetReferences(const HmiProjectStore &store)
{
    QSet<QString> references;
    QSet<QString> types;
    for (const HmiDocument &doc : store.documents()) {
        for (const HmiElement &element : doc.elements) {
            for (const QLatin1String &prop : hmiAssetProps()) {
                const QString path = normalisedAssetPath(element.propString(prop));
                if (!path.isEmpty())
                    references.insert(path);
            }
            if (!element.type.isEmpty())
                types.insert(element.type);
        }
    }
    // Types are gathered into a set first, so each one is looked up once however many elements
    // share it, and the catalogue is loaded only when some element has a type. A type the
    // catalogue does not know adds nothing.
    if (!types.isEmpty()) {
        const HmiCatalog catalog = HmiCatalog::loadProduct();
        for (const QString &type : qAsConst(types)) {
            const HmiComponentInfo *info = catalog.find(type);
            if (!info)
                continue;
            for (const QString &path : {normalisedAssetPath(info->resource), normalisedAssetPath(info->icon)}) {
                if (!path.isEmpty())
                    references.insert(path);
            }
        }
    }
    return references;
}

// Starts from the assets the store holds and adds the bytes of those that are only referenced. The
// store's own entry wins over a loaded one, and the store itself is not changed, as the set is a
// copy.
QHash<QString, QByteArray> collectAssets(const HmiProjectStore &store)
{
    QHash<QString, QByteArray> set = store.assets();
    const QSet<QString> references = assetReferences(store);
    for (const QString &reference : references) {
        // A reference that could name a file outside the pack is never looked up.
        if (set.contains(reference) || !Hmi::packPathIsRelativeInside(reference))
            continue;
        // The reference is tried as written, then as a built-in resource. One found in neither
        // place is left out without an error, so a missing picture does not stop a save.
        QByteArray bytes = hmiLoadAssetBytes(&set, reference);
        if (bytes.isEmpty())
            bytes = hmiLoadAssetBytes(&set, kBuiltinPrefix + reference);
        if (!bytes.isEmpty())
            set.insert(reference, bytes);
    }
    return set;
}

} // namespace

QString HmiProjectStore::screenFile(const HmiScreenRef &entry)
{
    // An entry without a file of its own gets one from its id: screenId "main" gives
    // "screens/main.json". The save and packFiles() both ask here, so they agree on the name.
    return entry.file.isEmpty() ? QStringLiteral("screens/") + entry.screenId + QStringLiteral(".json") : entry.file;
}

QString HmiProjectStore::themeFile() const
{
    return QStringLiteral("themes/") + (m.index.themeId.isEmpty() ? QStringLiteral("default") : m.index.themeId)
           + QStringLiteral(".json");
}

// Lists the paths that belong to the pack: root files, theme, screens, assets and font files. The
// asset part is built from references and held keys without loading bytes, so it can name a
// picture that collectAssets() finds no bytes for.
QStringList HmiProjectStore::packFiles() const
{
    QStringList files = Hmi::packRootFiles() << themeFile();
    for (const HmiScreenRef &entry : qAsConst(m.index.screens))
        files.append(screenFile(entry));
    // A set, so that a picture both held and referenced is listed once. Its order is not fixed,
    // and the asset part of the list follows it.
    QSet<QString> assetFiles = assetReferences(*this);
    for (auto it = m.assets.cbegin(); it != m.assets.cend(); ++it)
        assetFiles.insert(it.key());
    for (const QString &asset : qAsConst(assetFiles)) {
        if (Hmi::packPathIsRelativeInside(asset))
            files.append(asset);
    }
    files += hmiUiFontPackFiles();
    return files;
}

// Builds the JSON of one root file from the store's members. The size check and the save both use
// it, so what is weighed has the shape that is written. A name it does not know gives an empty
// object, so a new root file needs its branch here.
QJsonObject HmiProjectStore::rootFileJson(const QString &file, bool usersProjectForm) const
{
    if (file == QLatin1String("index.json"))
        return m.index.toJson();
    if (file == QLatin1String("alarms.json"))
        return wrapped("alarms", hmiAlarmsToJson(m.alarms));
    if (file == QLatin1String("recipes.json")) {
        QJsonObject recipesFile = wrapped("recipes", hmiRecipesToJson(m.recipes));
        if (!m.currentRecipeId.isEmpty())
            recipesFile.insert(QLatin1String("currentRecipeId"), m.currentRecipeId);
        return recipesFile;
    }
    if (file == QLatin1String("trends.json"))
        return wrapped("trends", hmiTrendsToJson(m.trends));
    if (file == QLatin1String("nav.json"))
        return versioned(hmiNavToJson(m.nav));
    if (file == QLatin1String("users.json")) {
        QJsonObject usersFile = wrapped("users", hmiUsersToJson(m.users, usersProjectForm));
        usersFile.insert(QLatin1String("settings"), hmiUserSettingsToJson(m.userSettings));
        return usersFile;
    }
    if (file == QLatin1String("runtime.json")) {
        QJsonObject runtimeFile = versioned(m.runtime.toJson());
        // The panel's other security keys stay as the file holds them.
        QJsonObject security = runtimeFile.value(QLatin1String("security")).toObject();
        security.insert(QLatin1String("requireLogin"), m.userSettings.requireLogin);
        security.insert(QLatin1String("guestLevel"), m.userSettings.guestLevel);
        // A positive timeout is written. Otherwise a positive idleTimeoutSec left from earlier is
        // removed, so that switching the timeout off takes effect: a held 300 goes, while a held 0
        // or negative number stays as it was.
        if (m.userSettings.inactivityTimeoutSec > 0)
            security.insert(QLatin1String("idleTimeoutSec"), m.userSettings.inactivityTimeoutSec);
        else if (security.value(QLatin1String("idleTimeoutSec")).toDouble(1) > 0)
            security.remove(QLatin1String("idleTimeoutSec"));
        runtimeFile.insert(QLatin1String("security"), security);
        return runtimeFile;
    }
    if (file == QLatin1String("tags.json"))
        return wrapped("tags", hmiTagsToJson(m.tags));
    if (file == QLatin1String("tasks.json"))
        return wrapped("tasks", Hmi::tasksToJson(m.tasks));
    if (file == QLatin1String("scripts.json"))
        return wrapped("scripts", Hmi::scriptLibsToJson(m.scripts));
    if (file == QLatin1String("connections.json")) {
        // The maps are rebuilt from the tags on a copy, so the written connections match the
        // current tag table while this const method leaves m.connections alone.
        QVector<HmiConnection> rebuilt = m.connections;
        hmiRebuildConnectionMapsFromTags(m.tags, &rebuilt);
        return wrapped("connections", hmiConnectionsToJson(rebuilt));
    }
    if (file == QLatin1String("services.json"))
        return m.services.isEmpty() ? QJsonObject{{QLatin1String("schemaVersion"), 1}} : m.services;
    if (file == QLatin1String("locales.json"))
        return versioned(m.locales.toJson());
    if (file == QLatin1String("alarm-history.json"))
        return wrapped("history", hmiAlarmHistoryToJson(m.alarmHistory));
    return {};
}

// Without persisted history, alarm-history.json is not among the files written. The writer touches
// only files it is given, so one already in the folder is not overwritten by the save.
QStringList HmiProjectStore::writtenRootFiles() const
{
    QStringList files = Hmi::packRootFiles();
    if (!m.runtime.persistAlarmHistory)
        files.removeAll(QStringLiteral("alarm-history.json"));
    return files;
}

// Goes through the files in the order given and returns the message for the first one past a
// bound, or an empty string when all of them fit.
QString HmiProjectStore::tableBoundRefusal(const QStringList &files) const
{
    for (const QString &file : files) {
        // Serialised as the pack writes it; the users' form of the project holds their hashes alike. The tags
        // weighed by the tags changed since their last weighing.
        QString fault;
        if (file == QLatin1String("tags.json")) {
            const HmiTagsWeigher::Weight weight = m_tagsWeigher.weigh(m.tags);
            fault = Hmi::packJsonBoundFault(weight.bytes, weight.containers, weight.values);
        } else {
            fault = Hmi::packJsonBoundFault(QJsonDocument(rootFileJson(file, true)).toJson(QJsonDocument::Indented));
        }
        if (!fault.isEmpty())
            return QCoreApplication::translate("HmiProjectStore",
                                               "%1 would hold %2, past what the panel reads of one file.")
                .arg(file, fault);
    }
    return {};
}

// Asks for the findings of a full save, with every document's scripts and the symbol checks, and
// returns the first. value(0) gives an empty string on an empty list, which callers read as no
// refusal. A name listed twice does no harm, as the list is only searched.
QString HmiProjectStore::saveRefusal() const
{
    return saveFindingsOf(writtenRootFiles() + QStringList{QStringLiteral("index.json")}, m.documents.keys(), true)
        .value(0);
}

// Collects the faults that concern the given files, so a small change need not run every check.
// The order of the checks matters: saveRefusal() and newSaveRefusal() show the user the first text
// that applies.
QStringList HmiProjectStore::saveFindingsOf(const QStringList &files, const QStringList &screens, bool symbols) const
{
    const auto wrote = [&files](std::initializer_list<const char *> names) {
        return std::any_of(names.begin(), names.end(), [&files](const char *name) {
            return files.contains(QLatin1String(name));
        });
    };
    // Tasks and script libraries depend on names defined elsewhere, so symbols asks for both
    // checks even when their files are not in the list. Changed scripts count as changed symbols,
    // because tasks are then checked too.
    symbols = symbols || wrote({"scripts.json"});
    QStringList found;
    if (wrote({"runtime.json"}))
        found += validateTargetProfileErrors();
    // Sorted so that the same project reports its script findings in the same order each time,
    // whatever order the caller's keys came in.
    QStringList screenIds = screens;
    std::sort(screenIds.begin(), screenIds.end());
    for (const QString &key : qAsConst(screenIds)) {
        if (m.documents.contains(key))
            found += hmiFindingTexts(screenScriptFindings(key));
    }
    if (wrote({"tags.json"}))
        found += hmiFindingTexts(tagIdFindings());
    if (symbols || wrote({"tasks.json"}))
        found += hmiFindingTexts(taskFindings());
    if (symbols)
        found += hmiFindingTexts(scriptLibFindings());
    if (wrote({"users.json", "runtime.json"}))
        found += validateLoginErrors();
    // Screen files are checked before anything is written: an imported index must never lead the save out of
    // the folder.
    if (wrote({"index.json"})) {
        for (const QString &fault : Hmi::screenIndexFaults(m.index.screens)) {
            if (!fault.isEmpty())
                found += fault;
        }
    }
    return found;
}

// Tells whether turning this store into trial by writing the given files would bring in a finding
// that was not there. It returns the first new one, or an empty string.
QString HmiProjectStore::newSaveRefusal(const HmiProjectStore &trial, const QStringList &files) const
{
    // The names scripts may use changed when the tags', screens' or alarms' ids did.
    const auto ids = [](const auto &rows) {
        QStringList list;
        list.reserve(rows.size());
        for (const auto &row : rows)
            list << row.id;
        return list;
    };
    // A tag's findings are its own (its id, kind, scope and persistence): a change that kept them for every tag
    // brings none, and is not read against the whole table again.
    const auto sameScriptTags = [](const QVector<HmiTag> &a, const QVector<HmiTag> &b) {
        return hmiTagsAlike(a, b, [](const HmiTag &x, const HmiTag &y) {
            return x.id == y.id && x.kind == y.kind && x.scope == y.scope && x.persist == y.persist;
        });
    };
    const bool tagsRead = files.contains(QLatin1String("tags.json")) && !sameScriptTags(m.tags, trial.m.tags);
    // Only ids count for tags and alarms, so editing another field there does not recheck tasks
    // and libraries. A write of index.json counts as a symbol change without comparing the
    // screens.
    const bool symbols = (tagsRead && ids(m.tags) != ids(trial.m.tags)) || files.contains(QLatin1String("index.json"))
                         || (files.contains(QLatin1String("alarms.json")) && ids(m.alarms) != ids(trial.m.alarms));
    // The screens' scripts are left to the save (an editor's write is never refused for a script half typed), so
    // are the login and the target profile, which the simulation's gate names.
    QStringList read = files;
    if (!tagsRead)
        read.removeAll(QStringLiteral("tags.json"));
    read.removeAll(QStringLiteral("users.json"));
    read.removeAll(QStringLiteral("runtime.json"));
    // The trial is checked first, and the current project only when the trial has findings, so a
    // change without any costs one pass. Both passes must use the same files and symbols, or an
    // old finding could look new.
    const QStringList after = trial.saveFindingsOf(read, {}, symbols);
    if (after.isEmpty())
        return QString();
    // A finding the project held before the change is not the change's: a project read with one still changes.
    const QStringList beforeList = saveFindingsOf(read, {}, symbols);
    const QSet<QString> before(beforeList.cbegin(), beforeList.cend());
    // Findings are compared by their text. With A held before and A and B after, B is returned;
    // with only A after, the change passes.
    for (const QString &finding : after) {
        if (!before.contains(finding))
            return finding;
    }
    return QString();
}

// Checks first, then queues everything in the writer, commits, and last packs the font. Up to
// commit() nothing is written to the folder, so each earlier return leaves the files there as they
// were.
bool HmiProjectStore::saveToFolder(const QString &folder, QString *error, bool usersProjectForm)
{
    const QString refusal = saveRefusal();
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }

    // The MQTT broker password stands in services.json as entered: only the owner may read it.
    if (m.services.isEmpty())
        m.services.insert(QLatin1String("schemaVersion"), 1);
    // Works on the store's own services, not on a copy, and has to come before the loop below,
    // which serialises them into services.json.
    hmiHashServicePasswords(&m.services);
    HmiPackWriter writer(folder);
    for (const QString &file : writtenRootFiles())
        writer.addJson(file, rootFileJson(file, usersProjectForm), file == QLatin1String("services.json"));

    for (const HmiScreenRef &entry : qAsConst(m.index.screens)) {
        const QString file = screenFile(entry);
        // The elements are brought into their saved form on a copy, so the open document keeps its
        // own. A screen in the index without a document is written as a default one.
        HmiDocument doc = m.documents.value(entry.screenId);
        for (HmiElement &element : doc.elements)
            element = hmiSavedElement(element);
        writer.addJson(file, doc.toJson());
    }

    const QString themeFile = this->themeFile();
    // The theme's file name is built from the index's themeId, so it is checked here before the
    // path is used to look at the disk.
    if (!Hmi::packPathIsRelativeInside(themeFile)) {
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(folder + QLatin1Char('/') + themeFile);
        return false;
    }
    const QFileInfo themeInfo(folder + QLatin1Char('/') + themeFile);
    // The theme file is written only when the folder has none, so a theme already there is kept.
    // exists() is false for a link whose target is gone, hence the separate isSymLink(): such a
    // link also counts as present.
    if (!themeInfo.exists() && !themeInfo.isSymLink()) {
        const QString builtin = QStringLiteral(":/hmi/themes/default.json");
        QFile resource(builtin);
        if (!resource.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read builtin theme %1").arg(builtin);
            return false;
        }
        writer.add(themeFile, resource.readAll());
    }

    const QHash<QString, QByteArray> assetSet = collectAssets(*this);
    for (auto it = assetSet.cbegin(); it != assetSet.cend(); ++it) {
        // The store's own keys did not pass the path check in collectAssets(), so they pass it
        // here. Files queued earlier win: an asset keyed "index.json" does not replace the real
        // index.
        if (Hmi::packPathIsRelativeInside(it.key()) && !writer.has(it.key()))
            writer.add(it.key(), it.value());
    }
    if (!writer.commit(error))
        return false;

    // Notices of a successful font step (a whole copy, no bold) are dropped.
    QString fontError;
    // Runs once the pack files are in place. The font is sought from sourceFolder, or from the
    // target folder when the store has no source. A failure without a text of its own gets a
    // general one.
    if (!hmiUiFontPacker()(*this, folder, sourceFolder.isEmpty() ? folder : sourceFolder, &fontError)) {
        if (error)
            *error = fontError.isEmpty() ? QStringLiteral("failed to pack fonts/ui.ttf") : fontError;
        return false;
    }
    return true;
}
