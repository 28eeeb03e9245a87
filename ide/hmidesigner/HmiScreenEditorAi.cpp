// The screen editor's answers to the AI assistant: the screen JSON with its
// index and detail views, Write and Upsert as one undo step, delete and the
// screen's diagnostics.
#include "HmiScreenEditor.h"

#include "HmiAiFacade.h"
#include "HmiAiTexts.h"
#include "HmiManagerFrame.h"

#include <agent/base/AiOutcome.h>
#include <plcmodel/PLC.h>
#include <tavrel/paint/HmiPaintHelpers.h>
#include <tavrel/store/HmiPackFiles.h>

#include <QJsonDocument>
#include <QUndoStack>

namespace {

QJsonObject screenSummary(const HmiDocument &document)
{
    QJsonObject summary;
    summary.insert(QStringLiteral("schemaVersion"), document.schemaVersion);
    summary.insert(QStringLiteral("screenId"), document.screenId);
    summary.insert(QStringLiteral("name"), document.name.isEmpty() ? document.screenId : document.name);
    if (!document.description.isEmpty())
        summary.insert(QStringLiteral("description"), document.description);
    summary.insert(QStringLiteral("kind"), document.kind);
    if (!document.templateScreenId.isEmpty())
        summary.insert(QStringLiteral("templateScreenId"), document.templateScreenId);
    summary.insert(QStringLiteral("themeId"), document.themeId);
    summary.insert(QStringLiteral("width"), document.width);
    summary.insert(QStringLiteral("height"), document.height);
    if (document.minLevel > 0)
        summary.insert(QStringLiteral("minLevel"), document.minLevel);
    summary.insert(QStringLiteral("background"), document.background);
    summary.insert(QStringLiteral("element_count"), document.elements.size());
    return summary;
}

QJsonArray elementsIndex(const HmiDocument &document)
{
    QJsonArray lines;
    for (const HmiElement &e : document.elements) {
        QString line = QStringLiteral("%1 | %2 | x=%3 y=%4 w=%5 h=%6 z=%7")
                           .arg(e.id, e.type)
                           .arg(e.x)
                           .arg(e.y)
                           .arg(e.w)
                           .arg(e.h)
                           .arg(e.z);
        if (!e.groupId.isEmpty())
            line += QStringLiteral(" group=") + e.groupId;
        if (!e.description.isEmpty()) {
            QString description = e.description;
            line += QStringLiteral(" | ") + description.replace(QLatin1Char('|'), QLatin1Char(' ')).simplified();
        }
        lines.append(line);
    }
    return lines;
}

int indexOfIdCi(const QVector<HmiElement> &elements, const QString &id)
{
    for (int i = 0; i < elements.size(); ++i) {
        if (elements.at(i).id.compare(id, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void appendOnce(QStringList *list, const QString &id)
{
    if (!list->contains(id, Qt::CaseInsensitive))
        list->append(id);
}

AiFrameWriteResult writeFailure(const QString &code, const QString &message, const QString &hint = QString(),
                                const QJsonObject &details = QJsonObject())
{
    AiFrameWriteResult result = AiOutcome::failure(code, message, hint).to<AiFrameWriteResult>();
    result.data = details;
    return result;
}

QStringList deduplicated(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts) {
        if (!out.contains(text))
            out.append(text);
    }
    return out;
}

bool presentText(const QJsonObject &payload, const char *key, QString *out)
{
    const QString text = payload.value(QLatin1String(key)).toString().trimmed();
    if (text.isEmpty())
        return false;
    *out = text;
    return true;
}

struct UpsertCounts
{
    int created = 0;
    int updated = 0;
    int deleted = 0;
    QStringList ids;
};

} // namespace

AiFrameCapabilities HmiScreenEditor::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = capabilities.canWrite = capabilities.canDelete = capabilities.canUpsert = true;
    capabilities.contentShape = QStringLiteral("json");
    return capabilities;
}

QJsonObject HmiScreenEditor::aiElementJson(const HmiElement &element) const
{
    QJsonObject object = element.toJson();
    if (!managerFrame || element.type.compare(QLatin1String("Scene"), Qt::CaseInsensitive) != 0)
        return object;
    const QByteArray svg =
        hmiLoadAssetBytes(&managerFrame->store.assets, element.propString(QStringLiteral("src")).trimmed());
    if (svg.isEmpty())
        return object;
    object.insert(QStringLiteral("scene_nodes"), QJsonArray::fromStringList(hmiSceneSvgNodeIds(svg)));
    object.insert(QStringLiteral("svg"), QString::fromUtf8(svg));
    return object;
}

AiFrameReadResult HmiScreenEditor::aiReadContent(int, int, const AiFrameContext &context)
{
    AiFrameReadResult result;
    result.ok = true;
    result.contentKind = QStringLiteral("json");
    const int count = document.elements.size();
    result.totalLines = count;
    QJsonObject catalog;
    if (managerFrame) {
        const QJsonArray names = managerFrame->aiVariableNames(300);
        if (!names.isEmpty())
            catalog.insert(QStringLiteral("bindable_vars"), names);
    }
    QJsonObject envelope;
    envelope.insert(QStringLiteral("content_shape"), QStringLiteral("json"));
    if (!catalog.isEmpty())
        envelope.insert(QStringLiteral("catalog"), catalog);
    if (context.fullContent) {
        result.content = aiJsonContentText(document.toJson(), catalog);
        result.firstLine = 1;
        result.lastLine = qMax(1, count);
        return result;
    }
    QJsonObject content = screenSummary(document);
    if (context.ids.isEmpty()) {
        content.insert(QStringLiteral("elements_index"), elementsIndex(document));
        QJsonArray scripts;
        for (const HmiScript &script : document.scripts) {
            QJsonObject reference;
            if (!script.event.isEmpty())
                reference.insert(QStringLiteral("event"), script.event);
            if (!script.scriptId.isEmpty())
                reference.insert(QStringLiteral("scriptId"), script.scriptId);
            if (!reference.isEmpty())
                scripts.append(reference);
        }
        if (!scripts.isEmpty())
            content.insert(QStringLiteral("scripts"), scripts);
        envelope.insert(QStringLiteral("view"), QStringLiteral("index"));
        envelope.insert(QStringLiteral("detail"),
                        tr("Pass ids to read full props, bindings, and actions. Default index returns every widget "
                           "in one response; offset and limit are ignored."));
        result.firstLine = count > 0 ? 1 : 0;
        result.lastLine = count;
    } else {
        QJsonArray elements;
        QStringList missing;
        for (const QString &id : context.ids) {
            const int at = indexOfIdCi(document.elements, id);
            if (at >= 0)
                elements.append(aiElementJson(document.elements.at(at)));
            else
                appendOnce(&missing, id);
        }
        content.insert(QStringLiteral("elements"), elements);
        if (!missing.isEmpty()) {
            content.insert(QStringLiteral("elements_index"), elementsIndex(document));
            envelope.insert(QStringLiteral("missing_ids"), QJsonArray::fromStringList(missing));
            envelope.insert(
                QStringLiteral("detail"),
                tr("One or more requested widget ids do not exist on this screen. Use only ids from elements_index "
                   "below; do not invent new ids. To adjust an existing Scene, Write its resources/<file>.svg (keep "
                   "bound node ids) then Upsert that Scene element."));
        }
        envelope.insert(QStringLiteral("view"), QStringLiteral("detail"));
        result.firstLine = 1;
        result.lastLine = qMax(1, elements.size());
    }
    envelope.insert(QStringLiteral("content"), content);
    result.content = QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    return result;
}

AiFrameWriteResult HmiScreenEditor::aiWriteContent(const QString &text, const AiFrameContext &context)
{
    if (!readOnlyReason.isEmpty())
        return AiOutcome::failure(QStringLiteral("read_only"), readOnlyReason).to<AiFrameWriteResult>();
    const bool upsert = context.upsert;
    const QString root = managerFrame ? managerFrame->hmiRootDir() : QStringLiteral("PLC_x/HMI");
    const QString upsertGuide = HmiAiTexts::upsertGuide();
    const QJsonDocument parsed = QJsonDocument::fromJson(text.trimmed().toUtf8());
    if (!parsed.isObject())
        return writeFailure(QStringLiteral("invalid_json"), tr("HMI screen Write expects a JSON object."),
                            upsert ? upsertGuide : HmiAiTexts::writeGuide().arg(root));
    const QJsonObject payload = aiUnwrapJsonContent(parsed.object());

    if (payload.contains(QLatin1String("schemaVersion")) &&
        payload.value(QLatin1String("schemaVersion")).toInt(1) != 1)
        return writeFailure(QStringLiteral("unsupported_schema"), tr("HMI schemaVersion must be %1.").arg(1));
    const QString givenKind = payload.value(QLatin1String("kind")).toString().trimmed();
    static const QStringList kinds = {QStringLiteral("page"), QStringLiteral("popup"), QStringLiteral("template")};
    if (!givenKind.isEmpty() && !kinds.contains(givenKind, Qt::CaseInsensitive))
        return writeFailure(QStringLiteral("invalid_kind"), tr("kind must be page, popup, or template."));
    if (document.width >= 1 && document.height >= 1) {
        const QJsonValue width = payload.value(QLatin1String("width"));
        if (width.isDouble() && width.toDouble() != document.width)
            return writeFailure(QStringLiteral("canvas_size_locked"),
                                tr("Do not change page width (%1).").arg(document.width), HmiAiTexts::canvasHint());
        const QJsonValue height = payload.value(QLatin1String("height"));
        if (height.isDouble() && height.toDouble() != document.height)
            return writeFailure(QStringLiteral("canvas_size_locked"),
                                tr("Do not change page height (%1).").arg(document.height), HmiAiTexts::canvasHint());
    }

    HmiDocument work;
    UpsertCounts counts;
    QString trimmed;
    if (!upsert) {
        work = HmiDocument::fromJson(payload);
        work.kind = payload.contains(QLatin1String("kind")) ? payload.value(QLatin1String("kind")).toString().trimmed()
                                                             : document.kind;
        const QString name = payload.value(QLatin1String("name")).toString();
        work.name = name.trimmed().isEmpty() ? document.name : name;
        if (!payload.contains(QLatin1String("description")))
            work.description = document.description;
        if (!payload.contains(QLatin1String("templateScreenId")))
            work.templateScreenId = document.templateScreenId;
        work.themeId = presentText(payload, "themeId", &trimmed) ? trimmed : document.themeId;
        work.background = presentText(payload, "background", &trimmed) ? trimmed : document.background;
        if (!payload.contains(QLatin1String("minLevel")))
            work.minLevel = document.minLevel;
        if (!payload.contains(QLatin1String("elements")))
            work.elements = document.elements;
        if (!payload.contains(QLatin1String("scripts")))
            work.scripts = document.scripts;
    } else {
        work = document;
        if (presentText(payload, "name", &trimmed))
            work.name = trimmed;
        if (!givenKind.isEmpty())
            work.kind = givenKind;
        if (presentText(payload, "themeId", &trimmed))
            work.themeId = trimmed;
        if (presentText(payload, "background", &trimmed))
            work.background = trimmed;
        if (payload.contains(QLatin1String("description")))
            work.description = payload.value(QLatin1String("description")).toString();
        if (payload.contains(QLatin1String("templateScreenId")))
            work.templateScreenId = payload.value(QLatin1String("templateScreenId")).toString();
        if (payload.contains(QLatin1String("minLevel")))
            work.minLevel = qBound(0, int(payload.value(QLatin1String("minLevel")).toDouble()), 9);

        const QJsonValue deleteValue = payload.value(QLatin1String("delete")).isArray()
                                           ? payload.value(QLatin1String("delete"))
                                           : payload.value(QLatin1String("delete_elements"));
        QStringList deleteIds;
        for (const QJsonValue &entry : deleteValue.toArray()) {
            const QString id = entry.toVariant().toString().trimmed();
            if (!id.isEmpty())
                appendOnce(&deleteIds, id);
        }
        for (const QString &id : deleteIds) {
            const int at = indexOfIdCi(work.elements, id);
            if (at >= 0) {
                work.elements.removeAt(at);
                ++counts.deleted;
            }
        }

        const QJsonValue elementsValue = payload.value(QLatin1String("elements"));
        QJsonArray entries = elementsValue.isArray() ? elementsValue.toArray() : QJsonArray();
        if (elementsValue.isObject())
            entries.append(elementsValue);
        for (const QJsonValue &entryValue : entries) {
            if (!entryValue.isObject())
                continue;
            const QJsonObject entry = entryValue.toObject();
            const QString id = entry.value(QLatin1String("id")).toString().trimmed();
            if (id.isEmpty())
                return writeFailure(QStringLiteral("missing_element_id"), tr("Upsert elements must include id."),
                                    upsertGuide);
            appendOnce(&counts.ids, id);
            const int at = indexOfIdCi(work.elements, id);
            if (at >= 0) {
                HmiElement merged;
                QString wrongKey;
                if (!HmiElement::mergePatchChecked(work.elements.at(at), entry, &merged, &wrongKey)) {
                    // The model's reason names the key in quotes.
                    const int open = wrongKey.indexOf(QLatin1Char('"'));
                    const int close = wrongKey.indexOf(QLatin1Char('"'), open + 1);
                    if (open >= 0 && close > open)
                        wrongKey = wrongKey.mid(open + 1, close - open - 1);
                    return writeFailure(QStringLiteral("invalid_json"),
                                        tr("Element %1: %2 has the wrong type.").arg(id, wrongKey), upsertGuide);
                }
                work.elements[at] = merged;
                ++counts.updated;
                continue;
            }
            HmiElement element = HmiElement::fromJson(entry);
            element.type = element.type.trimmed();
            if (element.type.isEmpty()) {
                QJsonObject details;
                details.insert(QStringLiteral("rolled_back"), true);
                details.insert(QStringLiteral("screenId"), document.screenId);
                details.insert(QStringLiteral("elements_index"), elementsIndex(document));
                details.insert(QStringLiteral("attempted_ids"), QJsonArray{id});
                return writeFailure(QStringLiteral("missing_element_type"),
                                    tr("New Upsert element \"%1\" must include type.").arg(id),
                                    HmiAiTexts::newElementHint() + upsertGuide, details);
            }
            work.elements.append(element);
            ++counts.created;
        }

        if (payload.value(QLatin1String("scripts")).isArray()) {
            for (const QJsonValue &entryValue : payload.value(QLatin1String("scripts")).toArray()) {
                if (!entryValue.isObject())
                    continue;
                const HmiScript script = HmiScript::fromJson(entryValue.toObject());
                if (script.event.isEmpty() && script.source.isEmpty() && script.scriptId.isEmpty())
                    continue;
                bool replaced = false;
                for (HmiScript &existing : work.scripts) {
                    const bool sameEvent = !script.event.trimmed().isEmpty() &&
                                           existing.event.compare(script.event, Qt::CaseInsensitive) == 0;
                    const bool sameId = !script.id.trimmed().isEmpty() &&
                                        existing.id.compare(script.id, Qt::CaseInsensitive) == 0;
                    if (sameEvent || sameId) {
                        existing = script;
                        replaced = true;
                        break;
                    }
                }
                if (!replaced)
                    work.scripts.append(script);
            }
        }
    }

    // Normalisation: the screen keeps its id and canvas whatever the payload says.
    if (!document.screenId.isEmpty())
        work.screenId = document.screenId;
    else if (work.screenId.isEmpty())
        work.screenId = QStringLiteral("Screen");
    if (work.name.isEmpty())
        work.name = work.screenId;
    if (work.kind.isEmpty())
        work.kind = QStringLiteral("page");
    if (document.width >= 1)
        work.width = document.width;
    if (document.height >= 1)
        work.height = document.height;
    if (work.kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0 ||
        work.kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0)
        work.templateScreenId.clear();
    // Only what the model set goes on the grid; the screen's other values stay as they lie.
    work.snapChangedGeometry(document, 8);
    if (managerFrame) {
        for (HmiElement &element : work.elements)
            managerFrame->applySceneComponent(&element, true);
    }

    QStringList seenIds;
    for (HmiElement &element : work.elements) {
        if (element.id.trimmed().isEmpty())
            element.id = work.nextElementId(element.type);
        if (seenIds.contains(element.id, Qt::CaseInsensitive))
            return writeFailure(QStringLiteral("duplicate_element_id"), tr("Duplicate element id %1.").arg(element.id));
        seenIds.append(element.id);
    }

    const QString folder = HmiScreenEditor::folderForKind(work.kind);
    if (!fullPath(false).isEmpty() && !fullPath(false).endsWith(QLatin1Char('/') + folder, Qt::CaseInsensitive))
        return writeFailure(
            QStringLiteral("kind_path_mismatch"),
            tr("Document kind \"%1\" must use path folder \"%2\" (got path ending without /%2).").arg(work.kind, folder),
            HmiAiTexts::pathHint().arg(managerFrame ? root : QStringLiteral("HMI_0")));

    QVector<HmiTag> savedTags;
    QVector<HmiConnection> savedConnections;
    if (managerFrame) {
        savedTags = managerFrame->store.tags;
        savedConnections = managerFrame->store.connections;
        QStringList issues;
        if (!managerFrame->resolveElementBindings(&work.elements, &issues)) {
            managerFrame->store.tags = savedTags;
            managerFrame->store.connections = savedConnections;
            issues = deduplicated(issues);
            QJsonObject details;
            details.insert(QStringLiteral("diagnostics"), hmiDiagnosticsArray(issues));
            details.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
            details.insert(QStringLiteral("screenId"), work.screenId);
            details.insert(QStringLiteral("rolled_back"), true);
            const QString message = issues.size() == 1
                                        ? issues.first()
                                        : tr("HMI path binding failed with %1 issues.").arg(issues.size());
            return writeFailure(QStringLiteral("hmi_validate_failed"), message, HmiAiTexts::bindingHint(), details);
        }
    }

    const HmiDocument kept = document;
    const QJsonObject keptJson = document.toJson();
    const QString keptFolder = fullPath(false);
    document = work;
    setNameAndTitle(document.screenId, document.screenId);
    if (managerFrame)
        setFolderPath(root + QLatin1Char('/') + folder);
    else if (ownerPlc())
        setFolderPath(ownerPlc()->name + QStringLiteral("/HMI/") + folder);

    // Texts or numbers the elements' numbers cannot hold read as defaults: the answer names each.
    QStringList soft = hmiScreenNumberFindings(document.screenId, payload);
    if (managerFrame) {
        // What the panel would not read is never written: the next open would show the whole HMI read-only.
        QStringList hard;
        const QString bound = panelBoundFault();
        if (!bound.isEmpty())
            hard << tr("%1: the screen would hold %2, past what the panel reads of one screen")
                        .arg(document.screenId, bound);
        for (const QString &warning : managerFrame->validationWarnings(document.screenId))
            (hmiIsAiWriteSoftWarning(warning) ? soft : hard).append(warning);
        if (!hard.isEmpty()) {
            document = kept;
            setNameAndTitle(kept.screenId, kept.screenId);
            setFolderPath(keptFolder);
            managerFrame->store.tags = savedTags;
            managerFrame->store.connections = savedConnections;
            managerFrame->flushOpenEditors();
            QJsonObject details;
            details.insert(QStringLiteral("diagnostics"), hmiDiagnosticsArray(hard + soft));
            details.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
            details.insert(QStringLiteral("screenId"), kept.screenId);
            details.insert(QStringLiteral("rolled_back"), true);
            details.insert(QStringLiteral("elements_index"), elementsIndex(kept));
            details.insert(QStringLiteral("attempted_ids"), QJsonArray::fromStringList(counts.ids));
            details.insert(QStringLiteral("attempted_created"), counts.created);
            details.insert(QStringLiteral("attempted_updated"), counts.updated);
            details.insert(QStringLiteral("attempted_deleted"), counts.deleted);
            const QString message =
                hard.size() == 1 ? hard.first() : tr("HMI validation failed with %1 issues.").arg(hard.size());
            return writeFailure(QStringLiteral("hmi_validate_failed"), message,
                                HmiAiTexts::validationHint().arg(root), details);
        }
    }

    AiFrameWriteResult result;
    soft = deduplicated(soft);
    if (!soft.isEmpty())
        result.data.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(soft));
    if (undoStack())
        commitSnapshot(keptJson, QString());
    else
        emit documentChanged();
    rebuildCanvas();

    if (managerFrame) {
        const bool tagsChanged = managerFrame->store.tags.size() != savedTags.size();
        const bool connectionsChanged = managerFrame->store.connections.size() != savedConnections.size();
        if (tagsChanged || connectionsChanged)
            hmiRebuildConnectionMapsFromTags(managerFrame->store.tags, &managerFrame->store.connections);
        if (connectionsChanged)
            managerFrame->refreshConnectionsPage();
        if (tagsChanged || connectionsChanged)
            managerFrame->refreshTagGroups();
        managerFrame->refreshAllViews();
        managerFrame->purgeUnusedBuiltinScenes();
    }

    result.ok = true;
    result.writtenUnits = 1;
    result.data.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
    result.data.insert(QStringLiteral("screenId"), document.screenId);
    if (upsert) {
        result.data.insert(QStringLiteral("upsert"), true);
        result.data.insert(QStringLiteral("created"), counts.created);
        result.data.insert(QStringLiteral("updated"), counts.updated);
        result.data.insert(QStringLiteral("deleted"), counts.deleted);
        result.data.insert(QStringLiteral("upserted_ids"), QJsonArray::fromStringList(counts.ids));
        result.hint = upsertGuide;
    }
    return result;
}

AiFrameDeleteResult HmiScreenEditor::aiDeleteFrame(ProjectMag *)
{
    if (!readOnlyReason.isEmpty())
        return AiOutcome::failure(QStringLiteral("read_only"), readOnlyReason).to<AiFrameDeleteResult>();
    AiFrameDeleteResult result;
    if (!managerFrame) {
        result.errorCode = QStringLiteral("hmi_manager_missing");
        result.errorMessage = tr("HMI manager is not available.");
        return result;
    }
    const QString id = document.screenId;
    if (!managerFrame->deleteScreen(id)) {
        result.errorCode = QStringLiteral("delete_failed");
        result.errorMessage = tr("Failed to delete screen %1.").arg(id);
        return result;
    }
    result.ok = result.deleted = true;
    return result;
}

AiFrameLintResult HmiScreenEditor::aiCollectDiagnostics(ProjectMag *, bool, const AiFrameContext &)
{
    return hmiLintResultFromDiagnostics(managerFrame ? managerFrame->validationWarnings(document.screenId)
                                                     : QStringList());
}
