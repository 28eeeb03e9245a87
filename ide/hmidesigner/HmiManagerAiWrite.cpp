// The AI assistant's write of the HMI project: the index or one content part
// handed to the document's table write and its result shown; and SVG text
// written as a resource.
#include "HmiManagerFrame.h"

#include "HmiAiFacade.h"
#include "HmiScreenEditor.h"

#include <agent/base/AiOutcome.h>
#include <tavrel/store/HmiTableWrite.h>
#include <tavrel/store/HmiTableWriteHost.h>

#include <QJsonDocument>
#include <QTimer>

namespace {

// The frame's PLC as the table write asks for it.
class FrameTableWriteHost : public HmiTableWriteHost
{
public:
    // The host lives only on the stack of aiWriteContent, a method of the frame it points to, so
    // the bare pointer does not outlive the frame.
    explicit FrameTableWriteHost(HmiManagerFrame *frame) : frame(frame) {}

    QString hmiRoot() const override { return frame->hmiRootDir(); }
    QStringList availableDriverIds() const override { return frame->availableDriverIds(); }
    HmiAddressSchema addressSchemaForConnection(const HmiConnection &connection) override
    {
        return frame->addressSchemaForConnection(connection);
    }
    // Passes on the edit it is given, so a tag or connection the frame makes for a PLC path
    // belongs to the same change as the write and falls with it if the write is refused.
    bool resolveBindingVar(HmiProjectEdit &edit, const QString &name, QString *resolved,
                           QStringList *messages) override
    {
        return frame->resolveBindingVar(edit, name, resolved, messages);
    }

private:
    HmiManagerFrame *frame;
};

} // namespace

// Sends a resource path to aiWriteSvgContent and treats any other target as JSON. The envelope is
// checked first, then HmiTableWrite applies the parts, and only a write that succeeded refreshes
// the views.
AiFrameWriteResult HmiManagerFrame::aiWriteContent(const QString &content, const AiFrameContext &context)
{
    if (contentUnread())
        return AiOutcome::failure(QStringLiteral("read_only"), readOnlyText()).to<AiFrameWriteResult>();
    const HmiResourcePath resource = hmiParseResourcePath(context.target);
    // The resources folder itself also counts as valid here; aiWriteSvgContent refuses it with its
    // own message.
    if (resource.valid)
        return aiWriteSvgContent(content, context.upsert, resource);

    AiFrameWriteResult failure;
    const QJsonDocument parsed = QJsonDocument::fromJson(content.trimmed().toUtf8());
    // Text that does not parse gives a null document, so broken JSON and a top-level array are
    // both refused here.
    if (!parsed.isObject()) {
        failure.errorCode = QStringLiteral("invalid_json");
        failure.message = tr("HMI index Write expects a JSON object.");
        failure.hint = hmiContentWriteHint(this);
        return failure;
    }
    const QJsonObject document = aiUnwrapJsonContent(parsed.object());
    // A missing version is accepted. toInt(1) also reads a value that is no whole number as 1, so
    // 2 is refused while the string "2" passes.
    if (document.contains(QLatin1String("schemaVersion")) &&
        document.value(QLatin1String("schemaVersion")).toInt(1) != 1) {
        failure.errorCode = QStringLiteral("unsupported_schema");
        failure.message = tr("HMI schemaVersion must be %1.").arg(1);
        return failure;
    }
    if (document.contains(QLatin1String("mode"))) {
        const QString mode = document.value(QLatin1String("mode")).toString().trimmed();
        // A mode that is empty or no string counts as not given. Standalone is accepted only where
        // the frame has a device; case does not matter.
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
    // Keeps only the keys that belong to the target's part. The names of the others are collected
    // and returned as ignored_fields instead of failing the write.
    const QJsonObject request = hmiFilterPartKeys(document, hmiContentPartKeys(context.target), &ignored);

    // Every part works on one change of the project: a failure of any takes none of it.
    FrameTableWriteHost host(this);
    const HmiTableWriteResult write = HmiTableWrite(store, host).write(request, context.upsert);
    if (!write.ok) {
        AiFrameWriteResult refused =
            AiOutcome::failure(write.errorCode, write.message, write.hint).to<AiFrameWriteResult>();
        // The write's diagnostics are plain texts; they are turned into findings so that a refusal
        // carries the same array form as the warnings of a success.
        if (!write.diagnostics.isEmpty())
            refused.data.insert(QStringLiteral("diagnostics"), hmiDiagnosticsArray(hmiFindingsOfTexts(write.diagnostics)));
        refused.suggestedCall = write.suggestedCall;
        return refused;
    }

    // The pages and the tree follow the project's notice of the change; what it does not redraw is redrawn here.
    const QSet<QString> &changed = write.changed;
    // The write may have removed the user being previewed, or that user's PIN. The preview is then
    // cleared, so it does not go on as a user who can no longer be chosen with a PIN.
    if (changed.contains(QStringLiteral("users"))) {
        const HmiUser *previewUser = hmiFindUser(store.users(), previewUserId);
        if (!previewUserId.isEmpty() && (!previewUser || !hmiUserHasPin(*previewUser)))
            setPreviewUserId(QString());
    }
    // A runtime change that leaves the template alone skips this. Starting a running timer
    // restarts it, so writes in quick succession put the gallery's refresh off.
    if (changed.contains(QStringLiteral("runtime")) && write.templateChanged) {
        refreshTemplatesPage();
        if (galleryRefreshTimer)
            galleryRefreshTimer->start();
    }
    const QSet<QString> redrawnByTheNotice = {QStringLiteral("alarms"), QStringLiteral("locales"), QStringLiteral("nav"),
                                              QStringLiteral("users"), QStringLiteral("settings")};
    // The canvases are rebuilt only if something outside the set changed: alarms with runtime
    // leaves runtime and rebuilds, alarms alone leaves nothing and does not.
    if (!(changed - redrawnByTheNotice).isEmpty())
        rebuildEditorCanvases();

    AiFrameWriteResult result;
    result.ok = true;
    result.writtenUnits = 1;
    result.data.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
    if (context.upsert) {
        result.data.insert(QStringLiteral("upsert"), true);
        result.data.insert(QStringLiteral("created"), write.created);
        result.data.insert(QStringLiteral("updated"), write.updated);
    }
    // Looks in the unfiltered document, since the filter may already have dropped the key from the
    // request. The caller is told that its screens were not taken from this write.
    if (document.contains(QLatin1String("screens"))) {
        result.data.insert(QStringLiteral("screens_ignored"), true);
        result.hint = hmiContentWriteHint(this);
    }
    if (!ignored.isEmpty())
        result.data.insert(QStringLiteral("ignored_fields"), QJsonArray::fromStringList(ignored));
    // Validates the project as it stands after the write. Findings do not undo anything: the
    // result stays ok and carries them both as texts and as structured diagnostics.
    const QVector<HmiFinding> warnings = validationFindings(QString());
    if (!warnings.isEmpty()) {
        result.data.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(hmiFindingTexts(warnings)));
        result.data.insert(QStringLiteral("diagnostics"), hmiDiagnosticsArray(warnings));
    }
    return result;
}

// Takes SVG either as plain text or wrapped in a JSON object, reduces it to the bare text and
// leaves the judging and storing to aiWriteResource. Each refusal here comes before the store is
// touched.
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
    // Photo bytes cannot travel as text, so any other extension is turned away with the call that
    // takes them from a file.
    if (!resource.relPath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        result.errorCode = QStringLiteral("binary_resource");
        result.message = tr("Photo resources are not written as text content.");
        result.hint = tr("Write {\"path\":\"%1/%2\",\"from\":\"file:…\"} after ViewAttachImage.").arg(root, resource.relPath);
        return result;
    }
    QString text = content.trimmed();
    // SVG text cannot begin with a brace, so one marks the JSON wrapper. The key content wins; svg
    // is read only if content is missing, blank or no string, so {"svg":"<svg/>"} gives "<svg/>".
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
    // Also catches empty text, such as a wrapper with neither key. This looks at the first
    // character only; the SVG itself is checked in aiWriteResource.
    if (!text.startsWith(QLatin1Char('<'))) {
        result.errorCode = QStringLiteral("invalid_svg");
        result.message = tr("SVG Write content must start with '<'.");
        return result;
    }
    bool created = false;
    // A refusal writes its code and message straight into the result, which is returned without ok
    // being set.
    if (!aiWriteResource(resource.relPath, text.toUtf8(), &created, &result.errorCode, &result.message))
        return result;
    result.ok = true;
    result.writtenUnits = 1;
    result.data.insert(QStringLiteral("src"), resource.relPath);
    // True for a new file, false when an existing SVG was replaced.
    result.data.insert(QStringLiteral("created"), created);
    result.hint = tr("Stored %1. Set the widget props.src to this src, then Upsert the screen.").arg(resource.relPath);
    return result;
}
