/*
 * Lets the agent read, write and delete the configuration of a fieldbus plug-in frame and manage
 * the EDS library of the EtherNet/IP master. Each operation first binds the project's services to
 * the plug-in, then calls it, checks the ABI version of the answer and copies the answer into the
 * agent's result type. Write and delete on the EtherNet/IP master also change a variable tab of
 * the project, so they run as a transaction: checkpoint and snapshot first, then the change, then
 * a rollback of both if a later step fails. Handlers are reached through commands that are
 * registered and unregistered at the end.
 */
#include "PluginFrameAi.h"

#include "UserVarTabBind.h"

#include <hardware/pluginapi/Fieldbusplugins.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>

#include <agent/base/AiOutcome.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

// Compared without regard to case, unlike the tab name below, which is handed on exactly as
// spelled.
const char kEipMasterKey[] = "EthernetIP_Master";
const char kEipVarTab[] = "EtherNetIP_var";

namespace {

// Qt looks translations up by context, so these texts must be filed under PluginFramebase in the
// catalogs; otherwise the source text is shown.
QString tr(const char *text) { return QCoreApplication::translate("PluginFramebase", text); }

// The frame's plug-in, widget and project once the project's services are bound to them; none when one is missing.
struct Bound
{
    // Pointers borrowed for one operation; nothing here deletes them. Test the object as a bool
    // before using any of them, since each may be null.
    Fieldbusplugins *plugin = nullptr;
    QWidget *widget = nullptr;
    PLC_Project *plc = nullptr;
    explicit operator bool() const { return plugin && widget && plc; }
};

Bound bind(PluginFramebase *frame)
{
    Bound b{frame->plugin(), frame->configWidget(), frame->ownerProject()};
    // Services are bound again on every operation, before the first call into the plug-in, and
    // only when all three pointers are present.
    if (b)
        b.plc->bindPluginServices(b.plugin, b.widget);
    return b;
}

AiOutcome unavailable()
{
    return AiOutcome::failure(QStringLiteral("plugin_services_unavailable"), tr("Cannot bind fieldbus plugin services"));
}

AiOutcome abiMismatch()
{
    return AiOutcome::failure(QStringLiteral("fieldbus_ai_abi_mismatch"), tr("Fieldbus plugin AI ABI version mismatch"));
}

AiFrameReadResult readResult(int startUnit, int endUnit)
{
    // The requested range is filled in at once, so a read that fails early still reports which
    // lines were asked for.
    AiFrameReadResult r;
    r.firstLine = startUnit;
    r.lastLine = endUnit;
    return r;
}

void takeMetadata(const QString &text, bool ok, bool &resultOk, QString &code, QString &message, QJsonObject &into)
{
    // Blank text counts as valid and leaves an empty object. Bad JSON turns a successful answer
    // into a failure, but when the plug-in has already failed its own error code and message are
    // kept, as they say more than the metadata problem.
    QJsonObject metadata;
    if (parsePluginAiMetadata(text, &metadata)) {
        into = metadata;
    } else if (ok) {
        resultOk = false;
        code = QStringLiteral("plugin_ai_invalid_metadata");
        message = tr("Fieldbus plugin returned invalid metadata JSON");
    }
}

// An EDS import or unload answers in content, a write in metadataJson.
QString writePayload(const FieldbusAiResult &answer)
{
    return answer.content.isEmpty() ? answer.metadataJson : answer.content;
}

// Answer has to be usable as a FieldbusAiResult, because writePayload takes it as one. When the
// ABI version differs, no other field of the answer is used.
template <typename Answer>
void takeWriteAnswer(const Answer &answer, AiFrameWriteResult &result)
{
    if (answer.abiVersion != FieldbusAiAbiVersion) {
        abiMismatch().fill(result);
        return;
    }
    result.ok = answer.ok;
    result.errorCode = answer.errorCode;
    result.message = answer.errorMessage;
    result.hint = answer.hint;
    // Runs after the plain copies because it may overwrite ok, code and message. If it ran before
    // them, the copies would hide a metadata failure behind the plug-in's ok.
    takeMetadata(writePayload(answer), answer.ok, result.ok, result.errorCode, result.message, result.data);
}

void takeReadAnswer(const FieldbusAiReadResult &answer, AiFrameReadResult &result)
{
    if (answer.abiVersion != FieldbusAiAbiVersion) {
        abiMismatch().fill(result);
        return;
    }
    result.ok = answer.ok;
    result.content = answer.content;
    result.contentKind = answer.mediaType;
    result.errorCode = answer.errorCode;
    result.errorMessage = answer.errorMessage;
    // The content stays in the result even when bad metadata turns the read into a failure.
    takeMetadata(answer.metadataJson, answer.ok, result.ok, result.errorCode, result.errorMessage, result.metadata);
    // The hint travels inside the metadata and goes in last, since takeMetadata replaces the whole
    // object and would drop it.
    if (!answer.hint.isEmpty())
        result.metadata.insert(QStringLiteral("hint"), answer.hint);
}

// The plug-in's checkpoint, refused when the plug-in says no or answers in another version.
bool saveCheckpoint(const Bound &b, FieldbusAiCheckpoint &checkpoint, const QString &fallback, QString *message)
{
    // Both the status and the checkpoint carry a version, and both must match. The message is
    // written only on refusal; the fallback serves when the plug-in gives no text, as can happen
    // when only a version differs.
    const FieldbusAiStatus s = b.plugin->aiSaveCheckpoint(b.widget, &checkpoint);
    if (s.ok && s.abiVersion == FieldbusAiAbiVersion && checkpoint.abiVersion == FieldbusAiAbiVersion)
        return true;
    *message = s.errorMessage.isEmpty() ? fallback : s.errorMessage;
    return false;
}

QJsonArray elementsOf(const QJsonObject &document)
{
    // The devices key is used when elements is missing, is not an array or is empty.
    const QJsonArray elements = document.value(QStringLiteral("elements")).toArray();
    return elements.isEmpty() ? document.value(QStringLiteral("devices")).toArray() : elements;
}

QString normalizedId(QString id)
{
    // Blanks are trimmed on both sides of the hash, so " # 7 " and "7" name the same device. Only
    // one hash is removed: "##7" becomes "#7".
    id = id.trimmed();
    if (id.startsWith(QLatin1Char('#')))
        id = id.mid(1).trimmed();
    return id;
}

} // namespace

bool isEipMaster(const Fieldbusplugins *plugin)
{
    // A null plug-in is simply not the master, so callers need no check of their own.
    return plugin && plugin->pluginKey().compare(QLatin1String(kEipMasterKey), Qt::CaseInsensitive) == 0;
}

// The output object is reset first, so after a failure it is empty and never holds values from an
// earlier call. Metadata is optional: blank text succeeds, while a JSON array or a syntax error
// fails.
bool parsePluginAiMetadata(const QString &text, QJsonObject *metadata)
{
    *metadata = QJsonObject();
    if (text.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *metadata = doc.object();
    return true;
}

QString eipElementIndexLine(const QJsonObject &element)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString id = element.value(QStringLiteral("element_id")).toString().trimmed();
    QString name = element.value(QStringLiteral("name")).toString().trimmed();
    // The bar separates the columns of the line, so it may not appear in a name. It is replaced
    // before blanks are collapsed, so that the space it leaves is merged too: "Pump|  A" becomes
    // "Pump A".
    name.replace(QLatin1Char('|'), QLatin1Char(' '));
    name.replace(blanks, QStringLiteral(" "));
    const QString ip =
        element.value(QStringLiteral("general")).toObject().value(QStringLiteral("ip")).toString().trimmed();
    // The three values go in through one arg call, so a "%2" inside an id is not taken for a
    // placeholder.
    return QStringLiteral("%1 | %2 | ip=%3").arg(id.isEmpty() ? QStringLiteral("(no-id)") : id, name, ip);
}

// Replaces the full configuration text with a smaller view: one line per device, or the full
// elements of the requested ids. With fullContent set, or when the text is not a JSON object, the
// result stays as the plug-in gave it.
void eipElementView(AiFrameReadResult &result, const AiFrameContext &context)
{
    if (context.fullContent)
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(result.content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject document = doc.object();
    const QJsonArray elements = elementsOf(document);
    QJsonObject content{{QStringLiteral("schema_version"), document.contains(QStringLiteral("schema_version"))
                                                                ? document.value(QStringLiteral("schema_version"))
                                                                : QJsonValue(1)},
                        {QStringLiteral("element_count"), elements.size()}};
    if (document.contains(QStringLiteral("connection")))
        content.insert(QStringLiteral("connection"), document.value(QStringLiteral("connection")));
    // Built for both views, because the detail view also needs it when an id is not found.
    QJsonArray index;
    for (const QJsonValue &e : elements)
        index.append(eipElementIndexLine(e.toObject()));
    QJsonObject view{{QStringLiteral("content_shape"), QStringLiteral("json")}};
    if (context.ids.isEmpty()) {
        content.insert(QStringLiteral("elements_index"), index);
        view.insert(QStringLiteral("view"), QStringLiteral("index"));
        view.insert(QStringLiteral("detail"),
                    tr("Pass ids (device element_id from elements_index) to read full device config (connections, "
                       "data_set, io_mapping, templates). EDS library is not listed here — add a station with "
                       "catalog_name (+ version) or eds_key from ListEipEds / EipImportEds. Default index returns every "
                       "device in one response; offset and limit are ignored."));
        // Lines count devices here: three devices give 1 to 3 of 3, and an empty master gives 0 to
        // 0 of 0.
        result.firstLine = elements.isEmpty() ? 0 : 1;
        result.lastLine = result.totalLines = elements.size();
    } else {
        QJsonArray found;
        QStringList missing;
        // Elements come out in the order of the requested ids, not in document order.
        for (const QString &requested : context.ids) {
            const QString id = normalizedId(requested);
            if (id.isEmpty())
                continue;
            bool hit = false;
            // Both sides are normalized and compared ignoring case, and the first matching device
            // ends the search.
            for (const QJsonValue &e : elements)
                if (normalizedId(e.toObject().value(QStringLiteral("element_id")).toString())
                        .compare(id, Qt::CaseInsensitive)
                    == 0) {
                    found.append(e);
                    hit = true;
                    break;
                }
            // Each unknown id is reported once: "#9" and "9" normalize to the same text, and case
            // makes no difference.
            if (!hit && !missing.contains(id, Qt::CaseInsensitive))
                missing.append(id);
        }
        content.insert(QStringLiteral("elements"), found);
        view.insert(QStringLiteral("view"), QStringLiteral("detail"));
        // The index is added only when an id is unknown, so the caller can pick a valid one
        // without a second read.
        if (!missing.isEmpty()) {
            content.insert(QStringLiteral("elements_index"), index);
            view.insert(QStringLiteral("detail"),
                        tr("One or more requested device element_ids do not exist on this EIP master. Use only ids "
                           "from elements_index below; do not invent new ids."));
            view.insert(QStringLiteral("missing_ids"), QJsonArray::fromStringList(missing));
        }
        // The range counts the elements returned and the total counts all devices: two found among
        // five give 1 to 2 of 5.
        result.firstLine = 1;
        result.lastLine = qMax(1, found.size());
        result.totalLines = elements.size();
    }
    view.insert(QStringLiteral("content"), content);
    result.content = compactJson(view);
    result.contentKind = QStringLiteral("json");
}

// The start of a transaction on the EtherNet/IP master: the plug-in's
// checkpoint and the snapshot of its variable tab; a refusal names the operation.
AiOutcome beginEipTransaction(const Bound &b, const char *operation, FieldbusAiCheckpoint &checkpoint,
                              UserVarTabSnapshot &snapshot)
{
    const QString op = QLatin1String(operation);
    QString message;
    // Either refusal ends the operation before the plug-in is written or cleared, so callers
    // return at once without a rollback.
    if (!saveCheckpoint(b, checkpoint, tr("Cannot checkpoint EIP configuration before %1").arg(op), &message))
        return AiOutcome::failure(QStringLiteral("checkpoint_failed"), message);
    snapshot = snapshotUserVarTab(b.plc, QLatin1String(kEipVarTab));
    if (!snapshot.valid)
        return AiOutcome::failure(QStringLiteral("checkpoint_failed"),
                                  tr("Cannot checkpoint EtherNetIP_var before %1").arg(op));
    AiOutcome begun;
    begun.ok = true;
    return begun;
}

// Puts back both the plug-in's configuration and the variable tab, and returns true only when both
// succeeded. The message may be null; otherwise it gets the failures joined by "; ", or an empty
// text on success.
bool rollbackEipTransaction(Fieldbusplugins *plugin, QWidget *widget, const FieldbusAiCheckpoint &checkpoint,
                            PLC_Project *plc, const UserVarTabSnapshot &snapshot, QString *message)
{
    QStringList failures;
    const FieldbusAiStatus restored = plugin->aiRestoreCheckpoint(widget, checkpoint);
    if (!restored.ok || restored.abiVersion != FieldbusAiAbiVersion)
        failures.append(restored.errorMessage.isEmpty() ? tr("EIP checkpoint restore failed") : restored.errorMessage);
    // The tab is restored even if the plug-in's restore failed, so one failure does not leave the
    // other half changed as well.
    const UserVarBindResult tab = restoreUserVarTab(plc, snapshot);
    if (!tab.ok)
        failures.append(tab.errorMessage.isEmpty() ? tr("EtherNetIP_var restore failed") : tab.errorMessage);
    if (message)
        *message = failures.join(QStringLiteral("; "));
    return failures.isEmpty();
}

AiFrameCapabilities PluginFrameAi::capabilities(PluginFramebase *frame)
{
    // An unbound frame and a version mismatch both return this default object, so the caller
    // cannot tell them apart and gets no error text.
    AiFrameCapabilities c;
    const Bound b = bind(frame);
    if (!b)
        return c;
    const FieldbusAiCapabilities answer = b.plugin->aiCapabilities(b.widget);
    if (answer.abiVersion != FieldbusAiAbiVersion)
        return c;
    c.canRead = answer.canRead;
    c.canWrite = answer.canWrite;
    c.canDelete = answer.canDelete;
    c.contentShape = answer.mediaType;
    return c;
}

AiFrameReadResult PluginFrameAi::read(PluginFramebase *frame, int startUnit, int endUnit, const AiFrameContext &context)
{
    AiFrameReadResult result = readResult(startUnit, endUnit);
    const Bound b = bind(frame);
    if (!b) {
        unavailable().fill(result);
        return result;
    }
    takeReadAnswer(b.plugin->aiReadContent(b.widget, startUnit, endUnit, context.target, context.mode), result);
    // Only a successful read of the EtherNet/IP master is condensed; content from other plug-ins
    // and failed reads pass through as they are.
    if (result.ok && isEipMaster(b.plugin))
        eipElementView(result, context);
    return result;
}

// For the EtherNet/IP master the steps are checkpoint, write, read back and bind variables; the
// write counts as done only when the variables are bound. For other plug-ins the plug-in's answer
// is the whole result.
AiFrameWriteResult PluginFrameAi::write(PluginFramebase *frame, const QString &content, const AiFrameContext &context)
{
    AiFrameWriteResult result;
    const Bound b = bind(frame);
    if (!b) {
        unavailable().fill(result);
        return result;
    }
    const bool master = isEipMaster(b.plugin);
    // These stay at their defaults for other plug-ins, and no code path uses them then.
    FieldbusAiCheckpoint checkpoint;
    UserVarTabSnapshot snapshot;
    if (master) {
        const AiOutcome begun = beginEipTransaction(b, "Write", checkpoint, snapshot);
        if (!begun.ok) {
            begun.fill(result);
            return result;
        }
    }
    takeWriteAnswer(b.plugin->aiWriteContent(b.widget, content, context.comment), result);
    if (!master)
        return result;
    QString rollbackMessage;
    if (!result.ok) {
        // After a complete rollback the plug-in's own error remains the answer. It is replaced
        // only when the rollback fails, because the caller then has to reload the project before
        // trying again.
        if (!rollbackEipTransaction(b.plugin, b.widget, checkpoint, b.plc, snapshot, &rollbackMessage))
            AiOutcome::failure(QStringLiteral("rollback_failed"), rollbackMessage,
                               tr("EIP Write failed and automatic rollback was incomplete; reload the project before "
                                  "retrying."))
                .fill(result);
        return result;
    }
    // The variable rows are derived from the configuration the plug-in holds after the write, not
    // from the text passed in, so the tab matches what was really stored.
    const FieldbusAiReadResult committed = b.plugin->aiReadContent(b.widget, 1, 0, QString(), 0);
    if (!committed.ok || committed.abiVersion != FieldbusAiAbiVersion) {
        AiOutcome::failure(QStringLiteral("variable_bind_failed"),
                           tr("EIP mapping was saved but the committed configuration could not be read for variable "
                              "sync"),
                           tr("Retry Write after the EIP master is readable."))
            .fill(result);
    } else {
        const UserVarBindResult bound =
            bindUserVarTab(b.plc, QLatin1String(kEipVarTab), eipElementVarRows(committed.content), true);
        // This is the only successful way out for the master. A failed read back and a failed bind
        // both run on to the rollback below.
        if (bound.ok) {
            addUserVarBindReport(result.data, bound);
            return result;
        }
        AiOutcome::failure(bound.errorCode.isEmpty() ? QStringLiteral("variable_bind_failed") : bound.errorCode,
                           bound.errorMessage, tr("Resolve the user-variable conflict, then Write again."))
            .fill(result);
    }
    // The result already holds the reason for the failure and keeps it if the rollback succeeds.
    if (!rollbackEipTransaction(b.plugin, b.widget, checkpoint, b.plc, snapshot, &rollbackMessage))
        AiOutcome::failure(QStringLiteral("rollback_failed"), rollbackMessage,
                           tr("EIP Write rollback was incomplete; reload the project before retrying."))
            .fill(result);
    return result;
}

// Clears the plug-in, empties the variable tab and removes the frame, in that order. The frame
// goes last because a rollback needs the plug-in and its widget to be there still.
AiFrameDeleteResult PluginFrameAi::remove(PluginFramebase *frame)
{
    AiFrameDeleteResult result;
    const Bound b = bind(frame);
    if (!b) {
        unavailable().fill(result);
        return result;
    }
    const bool master = isEipMaster(b.plugin);
    FieldbusAiCheckpoint checkpoint;
    UserVarTabSnapshot snapshot;
    if (master) {
        const AiOutcome begun = beginEipTransaction(b, "Delete", checkpoint, snapshot);
        if (!begun.ok) {
            begun.fill(result);
            return result;
        }
    }
    // Undoes the transaction; a failed undo is the answer, with the hint when one is given.
    auto rollBack = [&](const QString &hint, bool keepHint) {
        QString message;
        // Without a master there is no checkpoint and nothing to undo. After a successful undo the
        // result is left alone, so callers must fill in their own error before calling this.
        if (!master || rollbackEipTransaction(b.plugin, b.widget, checkpoint, b.plc, snapshot, &message))
            return;
        result.ok = result.deleted = false;
        result.errorCode = QStringLiteral("rollback_failed");
        result.errorMessage = message;
        // The version mismatch branch keeps the hint that is already in the result; the other
        // callers replace it with advice to reload.
        if (!keepHint)
            result.hint = hint;
    };
    const FieldbusAiClearResult cleared = b.plugin->aiClear(b.widget);
    if (cleared.abiVersion != FieldbusAiAbiVersion) {
        abiMismatch().fill(result);
        rollBack(QString(), true);
        return result;
    }
    result.ok = cleared.ok;
    result.deleted = cleared.cleared;
    result.errorCode = cleared.errorCode;
    result.errorMessage = cleared.errorMessage;
    result.hint = cleared.hint;
    // An answer of ok without cleared is treated as a failed delete too, so the tab and the frame
    // are not touched.
    if (!result.ok || !result.deleted) {
        rollBack(tr("EIP Delete failed and automatic rollback was incomplete; reload the project."), false);
        return result;
    }
    if (master) {
        // Binding an empty row list is what empties the tab.
        const UserVarBindResult emptied = bindUserVarTab(b.plc, QLatin1String(kEipVarTab), QJsonArray(), true);
        if (!emptied.ok) {
            result.ok = result.deleted = false;
            result.errorCode = emptied.errorCode.isEmpty() ? QStringLiteral("variable_bind_failed") : emptied.errorCode;
            result.errorMessage = emptied.errorMessage;
            rollBack(tr("EIP Delete rollback was incomplete; reload the project."), false);
            return result;
        }
        // The names come from the snapshot, because the tab itself no longer has these rows.
        result.details.insert(QStringLiteral("removed_user_var_names"), userVarRowNames(snapshot.rows));
        addUserVarBindReport(result.details, emptied);
    }
    // If the project refuses to drop the frame, the cleared data and the tab are rolled back.
    // After a successful removal neither the frame nor the bound pointers are used again.
    if (!b.plc->removePluginFrame(frame)) {
        result.ok = result.deleted = false;
        result.errorCode = QStringLiteral("plugin_frame_delete_failed");
        result.errorMessage = tr("Plugin data was deleted but its frame could not be removed");
        rollBack(tr("EIP Delete rollback was incomplete; reload the project."), false);
    }
    return result;
}

namespace {

// The EDS library belongs to the EtherNet/IP master: other plug-ins refuse its operations.
template <typename Call>
AiFrameWriteResult eipMasterWrite(PluginFramebase *frame, const QString &refusal, Call call)
{
    // The call runs only once the services are bound and the plug-in is known to be the master, so
    // the callables may use b.plugin without a check. Its answer then gets the same version and
    // metadata checks as a normal write.
    AiFrameWriteResult result;
    const Bound b = bind(frame);
    if (!b)
        unavailable().fill(result);
    else if (!isEipMaster(b.plugin))
        AiOutcome::failure(QStringLiteral("ai_not_supported"), refusal).fill(result);
    else
        takeWriteAnswer(call(b), result);
    return result;
}

} // namespace

AiFrameWriteResult PluginFrameAi::importEds(PluginFramebase *frame, const QString &edsPath)
{
    // The lambda may capture edsPath by reference, since it is called before eipMasterWrite
    // returns.
    return eipMasterWrite(frame, tr("EDS import is only supported on EtherNet/IP Master"),
                          [&](const Bound &b) { return b.plugin->aiImportEds(b.widget, edsPath); });
}

AiFrameWriteResult PluginFrameAi::unloadEds(PluginFramebase *frame, const QString &edsKey)
{
    return eipMasterWrite(frame, tr("EDS unload is only supported on EtherNet/IP Master"),
                          [&](const Bound &b) { return b.plugin->aiUnloadEds(b.widget, edsKey); });
}

AiFrameReadResult PluginFrameAi::listEds(PluginFramebase *frame, const QString &queryJson)
{
    // This fills a read result, so it repeats the bind and master checks instead of going through
    // eipMasterWrite.
    AiFrameReadResult result = readResult(1, 0);
    const Bound b = bind(frame);
    if (!b) {
        unavailable().fill(result);
    } else if (!isEipMaster(b.plugin)) {
        AiOutcome::failure(QStringLiteral("ai_not_supported"), tr("EDS lookup is only supported on EtherNet/IP Master"))
            .fill(result);
    } else {
        takeReadAnswer(b.plugin->aiListEds(b.widget, queryJson), result);
        // A kind named by the plug-in is kept. Only a successful answer without one is labelled as
        // JSON, so a failed lookup is not given a content type.
        if (result.contentKind.isEmpty() && result.ok)
            result.contentKind = QStringLiteral("json");
    }
    return result;
}

// Connects the commands to the functions above, which is how other code reaches them without
// calling this class directly.
void registerPluginFrameAiCommands()
{
    using namespace IdeCommands;
    pluginFrameAiCapabilities.registerHandler(&PluginFrameAi::capabilities);
    pluginFrameAiRead.registerHandler(&PluginFrameAi::read);
    pluginFrameAiWrite.registerHandler(&PluginFrameAi::write);
    pluginFrameAiDelete.registerHandler(&PluginFrameAi::remove);
    pluginFrameAiImportEds.registerHandler(&PluginFrameAi::importEds);
    pluginFrameAiUnloadEds.registerHandler(&PluginFrameAi::unloadEds);
    pluginFrameAiListEds.registerHandler(&PluginFrameAi::listEds);
}

// Mirrors the registration one for one. A command added there needs its line here, or its handler
// stays registered after this call.
void unregisterPluginFrameAiCommands()
{
    using namespace IdeCommands;
    pluginFrameAiCapabilities.unregister();
    pluginFrameAiRead.unregister();
    pluginFrameAiWrite.unregister();
    pluginFrameAiDelete.unregister();
    pluginFrameAiImportEds.unregister();
    pluginFrameAiUnloadEds.unregister();
    pluginFrameAiListEds.unregister();
}
