// The screen editor's answers to the AI assistant: the screen JSON with its
// index and detail views, the screen document's Write and Upsert shown as one
// undo step, delete and the screen's diagnostics.
#include "HmiScreenEditor.h"

#include "HmiAiFacade.h"
#include "HmiDesignerScreenWrite.h"
#include "HmiManagerFrame.h"

#include <agent/base/AiOutcome.h>
#include <plcmodel/PLC.h>
#include <tavrel/model/HmiAiTexts.h>
#include <tavrel/model/HmiScreenWrite.h>
#include <tavrel/paint/HmiPaintHelpers.h>

#include <QJsonDocument>

namespace {

// Optional keys are left out rather than sent empty: the description, the template id and a
// minLevel of 0 or below. A screen with no name goes by its screen id. Elements appear here as a
// count; aiReadContent adds the index or the details.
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

} // namespace

// The answer is the same for a read-only screen: aiWriteContent and aiDeleteFrame refuse such a
// screen themselves, with the reason.
AiFrameCapabilities HmiScreenEditor::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = capabilities.canWrite = capabilities.canDelete = capabilities.canUpsert = true;
    capabilities.contentShape = QStringLiteral("json");
    return capabilities;
}

// A Scene carries its drawing along: the SVG text and the node ids in it. The drawing is read
// through the manager frame's store, so without a frame, or when the asset gives no bytes, a Scene
// comes back as its plain JSON, like an element of another type.
QJsonObject HmiScreenEditor::aiElementJson(const HmiElement &element) const
{
    QJsonObject object = element.toJson();
    if (!managerFrame || element.type.compare(QLatin1String("Scene"), Qt::CaseInsensitive) != 0)
        return object;
    const QByteArray svg =
        hmiLoadAssetBytes(&managerFrame->store.assets(), element.propString(QStringLiteral("src")).trimmed());
    if (svg.isEmpty())
        return object;
    object.insert(QStringLiteral("scene_nodes"), QJsonArray::fromStringList(hmiSceneSvgNodeIds(svg)));
    object.insert(QStringLiteral("svg"), QString::fromUtf8(svg));
    return object;
}

// Gives one of three views: the full document when fullContent is set, which wins over ids; the
// requested elements when there are ids; otherwise the index. The two unnamed numbers are not
// read, so a view is never cut into pages.
AiFrameReadResult HmiScreenEditor::aiReadContent(int, int, const AiFrameContext &context)
{
    AiFrameReadResult result;
    result.ok = true;
    result.contentKind = QStringLiteral("json");
    const int count = document.elements.size();
    // A line here is an element: a screen of 12 elements reports 12 in each view, whatever the
    // length of the text.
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
        content.insert(QStringLiteral("elements_index"), hmiScreenElementsIndex(document));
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
            // Elements follow the order of the requested ids, and an id asked for twice gives its
            // element twice. Unknown ids are gathered without regard to case: if neither x nor X
            // is on the screen, missing_ids names just the first.
            const int at = document.indexOfId(id);
            if (at >= 0)
                elements.append(aiElementJson(document.elements.at(at)));
            else if (!missing.contains(id, Qt::CaseInsensitive))
                missing.append(id);
        }
        content.insert(QStringLiteral("elements"), elements);
        if (!missing.isEmpty()) {
            content.insert(QStringLiteral("elements_index"), hmiScreenElementsIndex(document));
            envelope.insert(QStringLiteral("missing_ids"), QJsonArray::fromStringList(missing));
            envelope.insert(
                QStringLiteral("detail"),
                tr("One or more requested widget ids do not exist on this screen. Use only ids from elements_index "
                   "below; do not invent new ids. To adjust an existing Scene, Write its resources/<file>.svg (keep "
                   "bound node ids) then Upsert that Scene element."));
        }
        envelope.insert(QStringLiteral("view"), QStringLiteral("detail"));
        // The range counts the elements returned, not their places on the screen: three found give
        // 1 to 3, and none found still gives 1 to 1.
        result.firstLine = 1;
        result.lastLine = qMax(1, elements.size());
    }
    envelope.insert(QStringLiteral("content"), content);
    result.content = QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
    return result;
}

// Nothing is written before the read-only check and the reading of the payload have passed.
// HmiScreenWrite then does the work, inside a project edit when there is a store and without one
// otherwise.
AiFrameWriteResult HmiScreenEditor::aiWriteContent(const QString &text, const AiFrameContext &context)
{
    if (!readOnlyReason.isEmpty())
        return AiOutcome::failure(QStringLiteral("read_only"), readOnlyReason).to<AiFrameWriteResult>();
    HmiScreenWriteRequest request;
    request.upsert = context.upsert;
    request.root = managerFrame ? managerFrame->hmiRootDir() : QStringLiteral("PLC_x/HMI");
    request.path = fullPath(false);
    AiFrameWriteResult unread;
    if (!hmiScreenWritePayload(text, &request, &unread))
        return unread;

    HmiProjectStore *store = managerFrame ? &managerFrame->store : nullptr;
    HmiDesignerScreenWriteProject project(managerFrame, catalog);
    HmiScreenWriteOutcome outcome;
    // The outcome is captured by reference because it is needed after the store's apply has
    // returned. A failed write also refuses the edit, so that the store does not keep a step for
    // it.
    const auto write = [&](HmiProjectEdit *edit) {
        outcome = HmiScreenWrite(edit, managerFrame ? &project : nullptr).apply(document, request);
        if (edit && !outcome.ok)
            edit->refuse(outcome.message);
    };
    // The project takes the write whole or not at all, as one step of its history: the screen with the tags
    // and connections it made, taken back and forth together.
    const HmiApplied applied =
        store ? store->apply({tr("Assistant's write of %1").arg(document.screenId),
                              [&](HmiProjectEdit &edit) { write(&edit); }})
              : HmiApplied{};
    if (!store)
        write(nullptr);
    // The write's own failure is tested before applied: such a write has refused the edit too, and
    // its answer says more than the hmi_bound_exceeded below.
    if (!outcome.ok)
        return hmiScreenWriteAnswer(outcome);
    if (!applied.taken())
        return AiOutcome::failure(QStringLiteral("hmi_bound_exceeded"), applied.refusal).to<AiFrameWriteResult>();

    // With a project, the editor shows the project's step as it shows every change of its screen.
    if (!store) {
        // The document is replaced before the signal and the redraw, so that whoever reads it from
        // there finds the written screen.
        document = outcome.written;
        showPlace();
        emit documentChanged();
        rebuildCanvas();
    }

    if (managerFrame)
        managerFrame->showAssistantsWrite(outcome);
    return hmiScreenWriteAnswer(outcome);
}

AiFrameDeleteResult HmiScreenEditor::aiDeleteFrame(ProjectMag *)
{
    const AtWork working(&ownCode);
    if (!readOnlyReason.isEmpty())
        return AiOutcome::failure(QStringLiteral("read_only"), readOnlyReason).to<AiFrameDeleteResult>();
    AiFrameDeleteResult result;
    if (!managerFrame) {
        result.errorCode = QStringLiteral("hmi_manager_missing");
        result.errorMessage = tr("HMI manager is not available.");
        return result;
    }
    // Copied first, because the failure message needs the id after deleteScreen has run.
    const QString id = document.screenId;
    if (!managerFrame->deleteScreen(id)) {
        result.errorCode = QStringLiteral("delete_failed");
        result.errorMessage = tr("Failed to delete screen %1.").arg(id);
        return result;
    }
    result.ok = result.deleted = true;
    return result;
}

// Findings come from the project's validation, narrowed to this screen by its id; without a
// manager frame the result is built from an empty list.
AiFrameLintResult HmiScreenEditor::aiCollectDiagnostics(ProjectMag *, bool, const AiFrameContext &)
{
    return hmiLintResultFromDiagnostics(managerFrame ? managerFrame->validationFindings(document.screenId)
                                                     : QVector<HmiFinding>());
}
