// The HMI project as the AI assistant reads it: capabilities, the index and
// the named content parts, the resource listing and files, and diagnostics.
#include "HmiManagerFrame.h"

#include "HmiAiFacade.h"
#include "HmiDesignerScreenWrite.h"
#include "HmiScreenEditor.h"

#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <hmi-schema/script/ScriptLibrary.h>
#include <tavrel/paint/HmiPaintHelpers.h>
#include <tavrel/script/HmiScriptFiles.h>

#include <QJsonDocument>
#include <QTimer>

// JSON is the general shape; reading a single SVG file answers with the content kind svg instead.
AiFrameCapabilities HmiManagerFrame::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = capabilities.canWrite = capabilities.canUpsert = true;
    capabilities.contentShape = QStringLiteral("json");
    return capabilities;
}

// The assistant gets hasPin in place of the pin and pinHash fields, which are removed from the
// model's own JSON. The name falls back to the id when empty, and the level is held to 0 to 9: 12
// is given as 9 and -3 as 0.
QJsonArray HmiManagerFrame::usersToAiJson(const QVector<HmiUser> &users)
{
    QJsonArray array;
    for (const HmiUser &user : users) {
        QJsonObject object = user.toJson();
        object.remove(QStringLiteral("pinHash"));
        object.remove(QStringLiteral("pin"));
        object.insert(QStringLiteral("name"), user.name.isEmpty() ? user.id : user.name);
        object.insert(QStringLiteral("level"), user.level > 9 ? 9 : qMax(0, user.level));
        object.insert(QStringLiteral("secretKind"), hmiNormalizeSecretKind(user.secretKind));
        object.insert(QStringLiteral("hasPin"), hmiUserHasPin(user));
        array.append(object);
    }
    return array;
}

// The description key is left out when there is none, while id and source are present even if
// empty.
QJsonObject HmiManagerFrame::scriptToAiJson(const Hmi::ScriptLibDef &entry)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), entry.id);
    if (!entry.description.isEmpty())
        object.insert(QStringLiteral("description"), entry.description);
    object.insert(QStringLiteral("source"), entry.source);
    return object;
}

QJsonObject HmiManagerFrame::taskToAiJson(const Hmi::TaskDef &task)
{
    return Hmi::taskToJson(task);
}

Hmi::ScriptLibDef HmiManagerFrame::scriptFromAiJson(const QJsonObject &object)
{
    return Hmi::scriptLibFromJson(object);
}

Hmi::TaskDef HmiManagerFrame::taskFromAiJson(const QJsonObject &object)
{
    return Hmi::taskFromJson(object);
}

// Builds the document of one content part, its name taken without regard to case or surrounding
// blanks. An unknown name gives an empty object; a known one holds at least schemaVersion, and
// aiReadContent relies on that difference to report an unknown part.
QJsonObject HmiManagerFrame::contentPartJson(const QString &part) const
{
    const QString name = part.trimmed().toLower();
    if (hmiContentPartKeys(name).isEmpty())
        return QJsonObject();
    QJsonObject document;
    // These three parts put their keys at the top level of the document, whereas the parts below
    // are nested under their own name, as in "alarms" beside schemaVersion.
    if (name == QLatin1String("nav"))
        document = hmiNavToJson(store.nav());
    else if (name == QLatin1String("runtime"))
        document = hmiRuntimeToJson(store.runtime());
    else if (name == QLatin1String("locales"))
        document = hmiLocalesToJson(store.locales());
    // This has to follow the assignments above, since they replace the whole object and would drop
    // the version.
    document.insert(QStringLiteral("schemaVersion"), 1);
    if (name == QLatin1String("alarms")) {
        document.insert(name, hmiAlarmsToJson(store.alarms()));
    } else if (name == QLatin1String("recipes")) {
        document.insert(name, hmiRecipesToJson(store.recipes()));
        // A blank current recipe is expressed by leaving the key out.
        if (!store.currentRecipeId().trimmed().isEmpty())
            document.insert(QStringLiteral("currentRecipeId"), store.currentRecipeId());
    } else if (name == QLatin1String("trends")) {
        document.insert(name, hmiTrendsToJson(store.trends()));
    } else if (name == QLatin1String("users")) {
        document.insert(name, usersToAiJson(store.users()));
    } else if (name == QLatin1String("settings")) {
        document.insert(name, hmiUserSettingsToJson(store.userSettings()));
    } else if (name == QLatin1String("tags")) {
        document.insert(name, hmiTagsToJson(store.tags()));
    } else if (name == QLatin1String("scripts")) {
        QJsonArray scripts;
        for (const Hmi::ScriptLibDef &entry : store.scripts())
            scripts.append(scriptToAiJson(entry));
        document.insert(name, scripts);
    } else if (name == QLatin1String("tasks")) {
        QJsonArray tasks;
        for (const Hmi::TaskDef &task : store.tasks())
            tasks.append(taskToAiJson(task));
        document.insert(name, tasks);
    } else if (name == QLatin1String("connections")) {
        document.insert(name, hmiConnectionsToJson(store.connections()));
    }
    return document;
}

// The device's own list comes first; without a device the ids are derived from the project's
// family and type, and with neither the list is empty.
QStringList HmiManagerFrame::availableDriverIds() const
{
    if (device)
        return device->driverIds();
    if (plcProject)
        return hmiDeviceDriverIds(plcProject->family, plcProject->type);
    return {};
}

// The target decides the answer, in this order: the resource folder, one resource file, the index,
// then a content part. The two line arguments are not used, and the result counts as a single line
// whatever its length.
AiFrameReadResult HmiManagerFrame::aiReadContent(int, int, const AiFrameContext &context)
{
    AiFrameReadResult result;
    // Success is assumed from here on, so each failing branch has to set ok to false together with
    // its error code and message.
    result.ok = true;
    result.firstLine = result.lastLine = result.totalLines = 1;
    result.contentKind = QStringLiteral("json");

    const HmiResourcePath resource = hmiParseResourcePath(context.target);
    if (resource.valid && resource.isFolder) {
        QStringList paths;
        for (auto it = store.assets().constBegin(); it != store.assets().constEnd(); ++it) {
            // Other assets may share the store; just the keys under resources/ are listed.
            if (it.key().startsWith(QLatin1String("resources/")))
                paths.append(it.key());
        }
        // Sorted by path, the listing reads the same however the store orders its assets.
        std::sort(paths.begin(), paths.end());
        QJsonArray listing;
        for (const QString &path : paths) {
            // The kind rests on the file name's ending alone, in any case: a.SVG is svg, and every
            // other ending is listed as image.
            const bool svg = path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
            const QByteArray bytes = store.assets().value(path);
            QJsonObject entry;
            entry.insert(QStringLiteral("src"), path);
            entry.insert(QStringLiteral("kind"), svg ? QStringLiteral("svg") : QStringLiteral("image"));
            entry.insert(QStringLiteral("bytes"), bytes.size());
            if (svg)
                entry.insert(QStringLiteral("nodes"), QJsonArray::fromStringList(hmiSceneSvgNodeIds(bytes)));
            listing.append(entry);
        }
        result.content = aiJsonContentText(
            QJsonObject{{QStringLiteral("schemaVersion"), 1}, {QStringLiteral("resources"), listing}});
        result.metadata.insert(QStringLiteral("hint"),
                               tr("Write, Delete, or Rename %1/resources/<file>. Widget props.src is "
                                  "resources/<file>, without the HMI root.")
                                   .arg(hmiRootDir()));
        return result;
    }
    // A path that names a file rather than the folder. A missing one is answered here with
    // not_found and never falls through to the content parts below.
    if (resource.valid) {
        if (!store.assets().contains(resource.relPath)) {
            result.ok = false;
            result.errorCode = QStringLiteral("not_found");
            result.errorMessage = tr("Resource %1 does not exist.").arg(resource.relPath);
            return result;
        }
        const QByteArray bytes = store.assets().value(resource.relPath);
        result.metadata.insert(QStringLiteral("src"), resource.relPath);
        result.metadata.insert(QStringLiteral("bytes"), bytes.size());
        if (resource.relPath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            result.contentKind = QStringLiteral("svg");
            // An SVG is given as its text, with its size and node ids in the metadata. For other
            // files the content is a short JSON description that marks them binary, without their
            // bytes.
            result.content = QString::fromUtf8(bytes);
            result.metadata.insert(QStringLiteral("nodes"), QJsonArray::fromStringList(hmiSceneSvgNodeIds(bytes)));
        } else {
            result.content = aiJsonContentText(QJsonObject{{QStringLiteral("schemaVersion"), 1},
                                                           {QStringLiteral("src"), resource.relPath},
                                                           {QStringLiteral("kind"), QStringLiteral("image")},
                                                           {QStringLiteral("bytes"), bytes.size()},
                                                           {QStringLiteral("binary"), true}});
            result.metadata.insert(QStringLiteral("hint"),
                                   tr("This file is binary. Replace it with Write from=file: after ViewAttachImage."));
        }
        return result;
    }

    // From here the target is taken as the name of a content part, so a path that did not parse as
    // a resource ends as an unknown part unless it matches one.
    const QString name = context.target.trimmed().toLower();
    QJsonObject catalog;
    // The variable names accompany both the index and the parts, and the key is absent when there
    // are none.
    const QJsonArray names = aiVariableNames(300);
    if (!names.isEmpty())
        catalog.insert(QStringLiteral("bindable_vars"), names);
    // An empty target reads the index, the same as naming it.
    if (name.isEmpty() || name == QLatin1String("index")) {
        QJsonObject index = store.index().toJson();
        // The index shows resources as an empty array; the files are listed by reading the
        // resource folder.
        index.insert(QStringLiteral("resources"), QJsonArray());
        QJsonObject hints;
        hints.insert(QStringLiteral("write"), hmiContentWriteHint(this));
        hints.insert(QStringLiteral("upsert"),
                     tr("Upsert merges collection leaves by id/key without removing omitted entries. Prefer Upsert "
                        "for tags/scripts/locales/tasks/alarms when adding a screen."));
        result.content = aiJsonContentText(index, catalog, hints);
        return result;
    }
    const QJsonObject document = contentPartJson(name);
    if (document.isEmpty()) {
        result.ok = false;
        result.errorCode = QStringLiteral("unknown_hmi_leaf");
        result.errorMessage = tr("Unknown HMI collection path segment: %1.").arg(name);
        return result;
    }
    result.content = aiJsonContentText(document, catalog);
    return result;
}

// For any target but scripts or tasks, all findings are returned. For those two, a finding must
// contain SCR- and is then sorted by how its text begins: "task/" or "task " puts it under tasks,
// anything else under scripts.
AiFrameLintResult HmiManagerFrame::aiCollectDiagnostics(ProjectMag *, bool, const AiFrameContext &context)
{
    const QVector<HmiFinding> warnings = validationFindings(QString());
    const QString scope = context.target.trimmed().toLower();
    if (scope != QLatin1String("scripts") && scope != QLatin1String("tasks"))
        return hmiLintResultFromDiagnostics(warnings);
    const bool wantTasks = scope == QLatin1String("tasks");
    QVector<HmiFinding> kept;
    for (const HmiFinding &warning : warnings) {
        // The script checks' texts are never translated.
        if (!warning.text.contains(QLatin1String("SCR-")))
            continue;
        const bool taskWarning = warning.text.startsWith(QLatin1String("task/"))
                                 || warning.text.startsWith(QLatin1String("task "));
        // Both being true or both false keeps the finding, so one script finding shows up under
        // exactly one of the two targets.
        if (taskWarning == wantTasks)
            kept.append(warning);
    }
    return hmiLintResultFromDiagnostics(kept);
}

// Returns the opened editor, or null when nothing was created. The reason lies in refusal if the
// id was turned down, with write left untouched, and in write if the content could not be read or
// the screen write failed.
QObject *HmiManagerFrame::aiCreateScreenWithContent(const QString &screenId, const QString &kind, const QString &content,
                                                    AiFrameWriteResult *write, QString *refusal)
{
    if (refusedScreenCreation(screenId, refusal))
        return nullptr;
    // The payload is read before the store is handed to the write, so content that is no JSON
    // object leaves the store unchanged.
    HmiScreenWriteRequest request;
    request.root = hmiRootDir();
    if (!hmiScreenWritePayload(content, &request, write))
        return nullptr;
    HmiDesignerScreenWriteProject project(this, catalog);
    const HmiScreenWriteOutcome outcome =
        hmiWriteScreen(&store, screenId, kind, request.payload, false, request.root, &project);
    *write = hmiScreenWriteAnswer(outcome);
    // The answer is filled in before this test so that a failed write reports its outcome too.
    if (!outcome.ok)
        return nullptr;
    // The editor gets the document as it now stands in the store, not the content that was sent.
    HmiScreenEditor *editor = showScreenEditor(store.documents().value(screenId));
    showAssistantsWrite(outcome);
    return editor;
}

// Brings the frame's pages up to date after a write. Changed connections refresh the tag groups as
// well as their own page, changed tags just the groups; the general refresh and the purge run in
// either case.
void HmiManagerFrame::showAssistantsWrite(const HmiScreenWriteOutcome &outcome)
{
    if (outcome.connectionsChanged)
        refreshConnectionsPage();
    if (outcome.tagsChanged || outcome.connectionsChanged)
        refreshTagGroups();
    refreshAllViews();
    purgeUnusedBuiltinScenes();
}
