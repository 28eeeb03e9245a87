/*
 * Loads an HMI pack folder into a project and checks the project's scripts, tag ids, login and
 * target profile. Loading goes through readFolder() on a fresh store that then replaces this one:
 * index first, then screens, assets and the optional files, in an order that matters because later
 * files depend on earlier ones. A full load stops at the first fault, a partial one skips what
 * does not read. The script checks share scriptAnalyzeContext(), which lists the names a script
 * may use, and their diagnostics become findings gathered by scriptErrorFindings().
 */
#include "HmiProjectStore.h"

#include "HmiPackFiles.h"
#include "HmiServicesConfig.h"
#include "HmiStoreHelpers.h"

#include <tavrel/script/HmiScriptFiles.h>
#include <hmi-schema/script/FaceplateExpansion.h>
#include <hmi-schema/script/ScriptLibrary.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

// exists() follows links and is false for a link whose target is gone. Counting the link itself as
// present makes such a file fail on reading instead of passing for an absent one.
bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Reads a file the pack layout names, refusing one that leads out of the folder.
bool readPackFile(const QString &folder, const QString &name, QJsonObject *out, QString *error)
{
    if (!Hmi::packPathIsConfined(folder, name)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: it leads out of the pack folder").arg(folder + QLatin1Char('/') + name);
        return false;
    }
    return hmiReadJsonFile(folder + QLatin1Char('/') + name, out, error);
}

// With withWarnings false only errors are kept, which is what the checks of a single task or
// library ask for.
QStringList diagLines(const QVector<Hmi::ScriptDiag> &diags, bool withWarnings = true)
{
    QStringList lines;
    for (const Hmi::ScriptDiag &d : diags) {
        if (withWarnings || !d.isWarning())
            lines << Hmi::formatScriptDiag(d);
    }
    return lines;
}

// The findings of a script's diagnostics, each naming the element (or task) the diagnostic is of; their screen
// is the caller's.
QVector<HmiFinding> diagFindings(const QVector<Hmi::ScriptDiag> &diags)
{
    QVector<HmiFinding> findings;
    for (const Hmi::ScriptDiag &d : diags)
        findings.append({QString(), Hmi::formatScriptDiag(d), d.elementId});
    return findings;
}

// The first few files of an HMI pack that lie in the folder beside no index: the files a store writes at
// the root and the screens of each kind.
QStringList hmiFilesWithoutIndex(const QString &folder)
{
    constexpr int kNamed = 3;
    QStringList found;
    // A default store is asked for the root file names it would write, so this list follows
    // packFiles() with no second copy here. The index is left out since its absence is what
    // brought the caller here.
    for (const QString &file : HmiProjectStore().packFiles()) {
        if (file != QLatin1String("index.json") && fileExists(folder + QLatin1Char('/') + file))
            found.append(file);
    }
    for (const char *kind : {"screens", "templates", "dialogs"}) {
        const QDir screens(folder + QLatin1Char('/') + QLatin1String(kind));
        for (const QString &name : screens.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden))
            found.append(QLatin1String(kind) + QLatin1Char('/') + name);
    }
    // At most three names are told: five files found give three names and "2 more".
    if (found.size() > kNamed)
        found = found.mid(0, kNamed) << QStringLiteral("%1 more").arg(found.size() - kNamed);
    return found;
}

} // namespace

// All reading goes into a separate store, so a failed load leaves this one as it was.
bool HmiProjectStore::loadFromFolder(const QString &folder, QString *error)
{
    HmiProjectStore fresh;
    if (!fresh.readFolder(folder, error, false))
        return false;
    *this = std::move(fresh);
    return true;
}

// Takes over whatever was read, even when readFolder() returns false. With an unreadable index
// that is a project without screens, holding the default languages and the source folder.
void HmiProjectStore::loadReadablePart(const QString &folder)
{
    HmiProjectStore fresh;
    QString ignored;
    fresh.readFolder(folder, &ignored, true);
    *this = std::move(fresh);
}

// With partial set, a fault in a screen, an asset folder or an optional file is told and passed
// over; a missing index beside HMI files, or an index that does not read, still returns false. The
// error text should come in empty on a partial read, as only an empty one is filled by later
// faults.
bool HmiProjectStore::readFolder(const QString &folder, QString *error, bool partial)
{
    // These languages stand for a pack without locales.json; one that is present replaces the
    // whole locales value further down.
    m.locales.languages = QStringList{QStringLiteral("en"), QStringLiteral("zh")};
    sourceFolder = folder;
    if (!fileExists(folder + QStringLiteral("/index.json"))) {
        // Without its index, a folder of an HMI's files is an HMI that could not be read, never a new one.
        const QStringList found = hmiFilesWithoutIndex(folder);
        if (!found.isEmpty()) {
            if (error)
                *error = QStringLiteral("Cannot read %1/index.json: it is missing, but the folder holds the HMI's "
                                        "files (%2)")
                             .arg(folder, found.join(QStringLiteral(", ")));
            return false;
        }
        // A folder with no index and none of the HMI's files is taken as a new, empty project and
        // loads successfully.
        m.index.schemaVersion = 1;
        m.index.mode = QStringLiteral("embedded");
        return true;
    }
    QJsonObject root;
    if (!readPackFile(folder, QStringLiteral("index.json"), &root, error))
        return false;
    m.index = HmiIndex::fromJson(root);

    // A partial read goes on past what does not read; the first fault is the one told.
    auto failed = [&](const QString &why) {
        if (error && (!partial || error->isEmpty()))
            *error = why;
        // The result tells the caller whether to go on: true in a partial read, false in a full
        // one.
        return partial;
    };
    QVector<HmiScreenRef> readScreens;
    // Faults are worked out over the whole index at once and used by position, so
    // entryFaults.at(i) belongs to screens.at(i). The index must not be changed before the loop
    // ends.
    const QStringList entryFaults = Hmi::screenIndexFaults(m.index.screens);
    for (int i = 0; i < m.index.screens.size(); ++i) {
        HmiScreenRef entry = m.index.screens.at(i);
        // The entry keeps the file that screenFile() gives it, and this copy is what goes back
        // into the index.
        entry.file = screenFile(entry);
        const QString &file = entry.file;
        // The id, then a file leading out (through a link too), then the index's rule of files: a file that is
        // no screen file is never read as one.
        QString why;
        // An entry with a valid id and a file outside the folder gets the outside text; any other
        // takes its index fault, which is empty when the entry is sound. Only an empty `why` lets
        // the file be opened.
        if (Hmi::isValidScreenId(entry.screenId) && !Hmi::packPathIsConfined(folder, file))
            why = Hmi::screenFileOutsideText(entry.screenId, file);
        else
            why = entryFaults.at(i);
        if (why.isEmpty() && readPackFile(folder, file, &root, &why)) {
            const QString bound = hmiScreenBoundFault(root);
            if (!bound.isEmpty())
                why = QStringLiteral("Cannot read %1: %2").arg(folder + QLatin1Char('/') + file, bound);
        }
        if (!why.isEmpty()) {
            // In a partial read the entry is skipped and never reaches readScreens, so it drops
            // out of the index as well.
            if (!failed(why))
                return false;
            continue;
        }
        // A screen is the index entry's, as on the panel: a file naming another screen never stands in for it.
        HmiDocument doc = HmiDocument::fromJson(root);
        // A mismatch is a finding, not a failure: an entry "pump" whose file says "valve" is
        // loaded as pump and reported. A file that gives no id is accepted silently.
        if (!doc.screenId.isEmpty() && doc.screenId != entry.screenId)
            readFindings << HmiFinding{entry.screenId,
                                       QStringLiteral("%1: its file %2 names the screen '%3'; it is read as %1")
                                           .arg(entry.screenId, file, doc.screenId),
                                       QString()};
        doc.screenId = entry.screenId;
        readFindings += hmiScreenNumberFindings(doc.screenId, root);
        m.documents.insert(doc.screenId, doc);
        readScreens.append(entry);
    }
    // From here the index lists just the screens whose documents were loaded. This must come
    // before nav.json, whose items are checked against the index.
    m.index.screens = readScreens;

    for (const char *sub : {"resources", "components"}) {
        QString why;
        if (!hmiScanPackAssets(folder, QLatin1String(sub), &m.assets, &why) && !failed(why))
            return false;
    }

    auto optional = [&](const char *name, const std::function<void(const QJsonObject &)> &take) {
        const QString file = QLatin1String(name);
        // An absent file is no fault and leaves the defaults in place; a file that is there but
        // does not read goes through failed().
        if (!fileExists(folder + QLatin1Char('/') + file))
            return true;
        QJsonObject object;
        QString why;
        if (!readPackFile(folder, file, &object, &why))
            return failed(why);
        take(object);
        return true;
    };
    // Kept outside the lambdas because runtime.json needs to know which settings users.json really
    // gave.
    QJsonObject settings;
    // The && chain reads the files in the order written and stops at the first one that returns
    // false. Keep users.json before runtime.json.
    const bool read =
        optional("alarms.json", [&](const QJsonObject &o) { m.alarms = hmiAlarmsFromJson(o); })
        && optional("recipes.json", [&](const QJsonObject &o) {
               m.recipes = hmiRecipesFromJson(o);
               m.currentRecipeId = o.value(QLatin1String("currentRecipeId")).toString();
           })
        && optional("trends.json", [&](const QJsonObject &o) { m.trends = hmiTrendsFromJson(o); })
        && optional("nav.json", [&](const QJsonObject &o) {
               m.nav = hmiNavFromJson(o);
               const QVector<int> off = m.nav.itemsOffTheBar(m.index);
               // Removal runs from the end of the list so that the remaining positions stay right:
               // for {1, 3} item 3 goes first, then 1. Removing 1 first would shift item 3 to
               // position 2.
               for (int i = off.size() - 1; i >= 0; --i)
                   m.nav.items.removeAt(off.at(i));
           })
        && optional("users.json", [&](const QJsonObject &o) {
               m.users = hmiUsersFromJson(o, true);
               settings = o.value(QLatin1String("settings")).toObject();
               m.userSettings = hmiUserSettingsFromJson(settings);
           })
        && optional("runtime.json", [&](const QJsonObject &o) {
               m.runtime = hmiRuntimeFromJson(o);
               const QJsonObject security = o.value(QLatin1String("security")).toObject();
               // The security block of runtime.json only fills in what the settings of users.json
               // do not name. The test is on the key, not the value, so a requireLogin written as
               // false there is kept.
               if (!settings.contains(QLatin1String("requireLogin")) && security.contains(QLatin1String("requireLogin")))
                   m.userSettings.requireLogin = security.value(QLatin1String("requireLogin")).toBool(false);
               // The level is held within 0 to 9: 12 becomes 9, -1 becomes 0, and a value that is
               // no number gives 0.
               if (!settings.contains(QLatin1String("guestLevel")) && security.contains(QLatin1String("guestLevel")))
                   m.userSettings.guestLevel = qBound(0, security.value(QLatin1String("guestLevel")).toInt(0), 9);
               if (!settings.contains(QLatin1String("inactivityTimeoutSec"))
                   && security.contains(QLatin1String("idleTimeoutSec"))) {
                   const int seconds = security.value(QLatin1String("idleTimeoutSec")).toInt(0);
                   // Anything below one second is stored as 0, so -5 and 0 end up the same.
                   m.userSettings.inactivityTimeoutSec = seconds < 1 ? 0 : seconds;
               }
           })
        && optional("tags.json", [&](const QJsonObject &o) { m.tags = hmiTagsFromJson(o); })
        && optional("tasks.json", [&](const QJsonObject &o) { m.tasks = Hmi::tasksFromJson(o); })
        && optional("scripts.json", [&](const QJsonObject &o) { m.scripts = Hmi::scriptLibsFromJson(o); })
        && optional("connections.json", [&](const QJsonObject &o) { m.connections = hmiConnectionsFromJson(o); })
        && optional("services.json", [&](const QJsonObject &o) {
               m.services = o;
               // A pack written by hand may name a password in the clear: the project holds only its hash.
               hmiHashServicePasswords(&m.services);
           });
    if (!read)
        return false;
    // Runs after the chain because it needs both the tags and the connections loaded.
    hmiApplyConnectionMapsToTags(m.connections, &m.tags);
    if (!optional("locales.json", [&](const QJsonObject &o) { m.locales = hmiLocalesFromJson(o); }))
        return false;
    // The history file is opened only when runtime.json turns persistence on, so it has to come
    // after that file. With it off, even a broken history file cannot fail the load.
    if (m.runtime.persistAlarmHistory
        && !optional("alarm-history.json", [&](const QJsonObject &o) { m.alarmHistory = hmiAlarmHistoryFromJson(o); }))
        return false;
    // Checked last, so a full load reports any earlier fault first. A partial read keeps the
    // project whatever its version and still returns true.
    if (m.index.schemaVersion != 1)
        return failed(QStringLiteral("unsupported schemaVersion %1 (need %2)").arg(m.index.schemaVersion).arg(1));
    return true;
}

QString HmiProjectStore::resolvedScriptSource(const QString &libraryId, const QString &inlineSource) const
{
    return Hmi::resolveScriptSource(m.scripts, libraryId, inlineSource);
}

QJsonArray HmiProjectStore::scriptsJson() const
{
    return Hmi::scriptLibsToJson(m.scripts);
}

QJsonArray HmiProjectStore::tasksJson() const
{
    return Hmi::tasksToJson(m.tasks);
}

void HmiProjectEdit::setScriptsFromJson(const QJsonValue &value)
{
    scripts() = Hmi::scriptLibsFromJson(value);
}

void HmiProjectEdit::setTasksFromJson(const QJsonValue &value)
{
    tasks() = Hmi::tasksFromJson(value);
}

// Builds the names that scripts are checked against from the project as it stands, afresh on each
// call. The ids passed in say where the script sits.
Hmi::ScriptAnalyzeContext HmiProjectStore::scriptAnalyzeContext(const QString &event, const QString &screenId,
                                                                const QString &elementId, const QString &sourceId) const
{
    Hmi::ScriptAnalyzeContext ctx;
    ctx.event = event;
    ctx.screenId = screenId;
    ctx.elementId = elementId;
    ctx.scriptName = sourceId;
    ctx.checkSymbols = true;
    for (const HmiTag &tag : m.tags) {
        // A tag with an invalid id is left out of the known names; tagIdFindings() hands every tag
        // to its check, this one included.
        if (!Hmi::isValidId(tag.id))
            continue;
        ctx.knownTags.insert(tag.id);
        // A denied tag is in both sets, which keeps it apart from a tag that does not exist.
        if (Hmi::tagTypeIsScriptDenied(tag.type, tag.scriptAccess))
            ctx.deniedTags.insert(tag.id);
    }
    for (const HmiScreenRef &entry : m.index.screens) {
        if (!entry.screenId.isEmpty())
            ctx.knownScreens.insert(entry.screenId);
    }
    for (const HmiAlarmDef &alarm : m.alarms) {
        if (!alarm.id.isEmpty())
            ctx.knownAlarms.insert(alarm.id);
    }
    // Callers also pass ids that need not be a screen's, such as "task" or "scriptlib"; value()
    // then gives a default document. Placeholders are allowed only where the document's kind is
    // faceplate.
    const HmiDocument doc = m.documents.value(screenId);
    ctx.allowPlaceholders = doc.kind.compare(QLatin1String("faceplate"), Qt::CaseInsensitive) == 0;
    return ctx;
}

QStringList HmiProjectStore::validateScriptErrors() const
{
    return hmiFindingTexts(scriptErrorFindings());
}

QVector<HmiFinding> HmiProjectStore::scriptErrorFindings() const
{
    QStringList screenIds = m.documents.keys();
    // Sorting gives the findings the same order on each run, whatever order the container keeps
    // its keys in.
    std::sort(screenIds.begin(), screenIds.end());
    QVector<HmiFinding> findings;
    for (const QString &key : qAsConst(screenIds))
        findings += screenScriptFindings(key);
    return findings + tagIdFindings() + taskFindings() + scriptLibFindings();
}

// Collects the findings of one document: its own scripts, its elements' actions, and the
// faceplates its elements place. The screen is filled in once at the end.
QVector<HmiFinding> HmiProjectStore::screenScriptFindings(const QString &key) const
{
    QVector<HmiFinding> lines;
    const HmiDocument &doc = m.documents[key];
    const QString &screen = doc.screenId;
    for (const HmiScript &script : doc.scripts) {
        const auto ctx = scriptAnalyzeContext(script.event, screen, QString(), script.id);
        lines += diagFindings(Hmi::validateEventScript(m.scripts, script.scriptId, script.source, ctx));
    }
    for (const HmiElement &element : doc.elements) {
        for (const HmiAction &action : element.actions) {
            const QString cmd = action.cmd.trimmed();
            if (cmd == QLatin1String("hide") || cmd == QLatin1String("show") || cmd == QLatin1String("enable")
                || cmd == QLatin1String("disable")) {
                lines << HmiFinding{QString(),
                                    QStringLiteral("SCR-030: hide/show/enable/disable removed; use bindings (%1/%2)")
                                        .arg(screen, element.id),
                                    element.id};
            } else if (action.cmd == QLatin1String("script")) {
                // An action without an event is named "script" in the context, while the event
                // itself is still passed on empty.
                const QString source = action.event.isEmpty() ? QStringLiteral("script") : action.event;
                const auto ctx = scriptAnalyzeContext(action.event, screen, element.id, source);
                lines += diagFindings(Hmi::validateEventScript(m.scripts, action.scriptId,
                                                            action.value.toVariant().toString(), ctx));
            }
        }
        if (element.type.compare(QLatin1String("Faceplate"), Qt::CaseInsensitive) != 0)
            continue;
        const QJsonValue fpValue = element.props.value(QLatin1String("faceplateId"));
        // templateId is read only when faceplateId is absent or null. A faceplateId that is there
        // but empty does not fall back to it, and the element is skipped below.
        const QString faceplateId = (fpValue.isUndefined() || fpValue.isNull())
                                        ? element.propString(QStringLiteral("templateId"))
                                        : element.propString(QStringLiteral("faceplateId"));
        if (faceplateId.isEmpty() || !m.documents.contains(faceplateId))
            continue;
        const QVariantMap params = Hmi::jsonToVariant(element.params).toMap();
        for (const HmiElement &inner : m.documents[faceplateId].elements) {
            // The context names the host screen and the placed element, not the faceplate's
            // document, so the expansion is checked in the place where it is used.
            auto ctx = scriptAnalyzeContext(QStringLiteral("click"), screen, element.id, QString());
            // For a placed element "pump1" and an inner element "start" the path is
            // "fp/pump1/start", which tells apart two uses of one faceplate.
            ctx.instancePath = QStringLiteral("fp/") + element.id + QLatin1Char('/') + inner.id;
            // Expansion works on a converted copy, so the faceplate's own element keeps its
            // placeholders for the next use.
            Hmi::Element expanded = Hmi::scriptElement(inner);
            QVector<Hmi::ScriptDiag> diags;
            Hmi::expandFaceplateElement(&expanded, params, ctx, &diags);
            lines += diagFindings(diags);
        }
    }
    for (HmiFinding &line : lines)
        line.screenId = key;
    return lines;
}

QVector<HmiFinding> HmiProjectStore::tagIdFindings() const
{
    QVector<Hmi::TagDef> defs;
    defs.reserve(m.tags.size());
    for (const HmiTag &tag : m.tags)
        defs << hmiScriptTagDef(tag);
    return diagFindings(Hmi::validateTagIds(defs));
}

// All tasks are checked in one call under one context, with onTagChange as the event and no ids of
// their own; taskDefErrors() gives a single task its own event and id.
QVector<HmiFinding> HmiProjectStore::taskFindings() const
{
    return diagFindings(
        Hmi::validateTasks(m.tasks, scriptAnalyzeContext(QStringLiteral("onTagChange"), {}, {}, {}), m.scripts));
}

QVector<HmiFinding> HmiProjectStore::scriptLibFindings() const
{
    return diagFindings(Hmi::validateScriptLibs(
        m.scripts, scriptAnalyzeContext(QStringLiteral("click"), QStringLiteral("scriptlib"), {}, {})));
}

QStringList HmiProjectStore::taskDefErrors(const Hmi::TaskDef &task) const
{
    // A task with no library script, or only blanks for its id, is named by its own id. Warnings
    // are dropped from the result, unlike in taskFindings().
    const QString source = task.scriptId.trimmed().isEmpty() ? task.id : task.scriptId.trimmed();
    const auto ctx = scriptAnalyzeContext(task.event, QStringLiteral("task"), task.id, source);
    return diagLines(Hmi::validateTask(task, ctx, m.scripts), false);
}

QStringList HmiProjectStore::scriptLibDefErrors(const Hmi::ScriptLibDef &lib) const
{
    const auto ctx = scriptAnalyzeContext(QStringLiteral("click"), QStringLiteral("scriptlib"), lib.id, lib.id);
    return diagLines(Hmi::validateScriptLib(lib, ctx), false);
}

// One user with a PIN is enough to pass. With login required and no users at all, the error is
// returned.
QStringList HmiProjectStore::validateLoginErrors() const
{
    if (!m.userSettings.requireLogin)
        return {};
    for (const HmiUser &user : m.users) {
        if (hmiUserHasPin(user))
            return {};
    }
    return {QCoreApplication::translate("HmiProjectStore",
                                        "LOG-001 Require login is enabled but no user has a PIN/password; add one or turn it off")};
}

QStringList HmiProjectStore::validateTargetProfileErrors() const
{
    const QString profile = m.runtime.targetProfile.trimmed();
    // An empty profile passes, and so does "full" in any case and with blanks around it: " Full "
    // is accepted, "lite" is reported.
    if (profile.isEmpty() || profile.toLower() == QLatin1String("full"))
        return {};
    return {QStringLiteral("HMI target profile '%1' is not supported; only full remains").arg(profile)};
}
