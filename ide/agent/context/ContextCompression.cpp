/*
 * Produces two condensed texts for the model: the list of the user's requests, read from the
 * session's state object, and the summary of a batch of old messages. The request list has a full
 * and a core form, chosen by the "requirements_compacted" flag that updateRequirementHistory sets
 * after its first successful compaction. The batch summary comes from the auxiliary model when a
 * client is configured, with a plain text rendering as the fallback.
 */
#include <agent/context/ContextManager.h>
#include <agent/context/ContextText.h>

#include <agent/routing/ILlmClient.h>
#include <agent/routing/LlmBlockingRequest.h>
#include <agent/util/PromptBodies.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>

namespace AgentV2 {

namespace {

using namespace ContextText;

// The names of the attachments: "name", else the file name of "path" or "local_path".
QStringList attachmentNames(const QJsonArray &files)
{
    QStringList names;
    for (const QJsonValue &value : files) {
        const QJsonObject file = value.toObject();
        QString name = trimmedMember(file, "name");
        if (name.isEmpty()) {
            const QString path = trimmedMember(file, "path");
            // "local_path" counts only when "path" is blank. A path ending in a slash has no file
            // name, so that attachment is left out of the list.
            name = QFileInfo(path.isEmpty() ? trimmedMember(file, "local_path") : path).fileName();
        }
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString headerFull()
{
    return tr("[User request history — authoritative for follow-ups]\nAll user requests in this session, listed in order. "
              "This is a cumulative history, not a single baseline; do not assume any one turn is the sole requirement. "
              "IO tables are requirement truth for hardware revise; Read current Hardwareconfig for what already exists; "
              "submit delta only. Do not silently replay a full greenfield hardware config over existing signals.\n\n");
}

QString headerCore()
{
    return tr("[User request history — core version, authoritative for follow-ups]\nCore requirements per turn (distilled; "
              "chit-chat and attachment bodies omitted). IO tables are requirement truth for hardware revise; Read current "
              "Hardwareconfig for what already exists; submit delta only.\n\n");
}

// A turn without text still gets its line, for example "— Turn 2: (attachments only)", so the
// listing shows no gap that could be taken for a lost request.
QString turnLine(int turn, const QString &shown)
{
    return tr("— Turn %1: %2\n").arg(QString::number(turn), shown.isEmpty() ? tr("(attachments only)") : shown);
}

} // namespace

// Returns an empty string when the state holds neither requests nor attachments, so the caller
// gets no header without a body.
QString ContextManager::userRequestHistoryText(const QJsonObject &state)
{
    if (state.isEmpty())
        return QString();
    const QJsonArray requests = state.value(QStringLiteral("user_requests")).toArray();
    if (requests.isEmpty()) {
        // Without a "user_requests" list the state describes a single request; the original
        // wording is preferred to the distilled one, and the full header is used whatever the flag
        // says.
        QString request = trimmedMember(state, "original_request");
        if (request.isEmpty())
            request = trimmedMember(state, "distilled_request");
        const QJsonArray files = state.value(QStringLiteral("attached_files")).toArray();
        if (request.isEmpty() && files.isEmpty())
            return QString();
        return userContentText(headerFull() + request, files).trimmed();
    }
    const bool compacted = state.value(QStringLiteral("requirements_compacted")).toBool();
    QString text = compacted ? headerCore() : headerFull();
    bool anyBackup = false;
    for (const QJsonValue &value : requests) {
        const QJsonObject entry = value.toObject();
        const int turn = entry.value(QStringLiteral("turn")).toInt();
        const QString request = trimmedMember(entry, "text");
        const QJsonArray files = entry.value(QStringLiteral("attached_files")).toArray();
        // The entry's "key" is shown under the name user_backup_id, which is the name the closing
        // instructions tell the model to use.
        const QString backupId = trimmedMember(entry, "key");
        anyBackup = anyBackup || !backupId.isEmpty();
        const QString backupLine = backupId.isEmpty() ? QString() : tr("  user_backup_id: %1\n").arg(backupId);
        if (compacted) {
            const QString core = trimmedMember(entry, "core");
            // An entry that has no distilled core yet falls back to its full text, so no turn
            // loses its requirement.
            text += turnLine(turn, core.isEmpty() ? request : core) + backupLine;
            // The core form names the attachments only, while the full form hands the file entries
            // to userContentText.
            const QStringList names = attachmentNames(files);
            if (!names.isEmpty())
                text += tr("  attachments: %1\n").arg(names.join(QStringLiteral(", ")));
        } else {
            text += userContentText(turnLine(turn, request) + backupLine, files) + QStringLiteral("\n");
        }
    }
    // The instructions are added only if at least one turn shows an id, since they refer to the
    // ids on the turn lines.
    if (anyBackup)
        text += tr("\n[Session backups — ReadBackup / RestoreProjectBackup]\nPrefer user_backup_id on each Turn line. "
                   "user_turn in tool args matches Turn numbers above.\nTo undo Turn N's edit, ReadBackup with that turn's "
                   "user_backup_id (snapshot taken when the user sent that request).\n");
    return text.trimmed();
}

// Runs synchronously, as updateRequirementHistory uses the returned text at once. The result is
// empty for an empty batch, for a blank reply, or when the text rendering finds nothing to show.
QString ContextManager::compressHistory(const QJsonArray &batch) const
{
    if (batch.isEmpty())
        return QString();
    if (m_compactionClient) {
        const QString prompt = tr("Compress the following PLC IDE assistant conversation history.\nKeep all file paths "
                                  "verbatim. Summarize user goals, decisions, and tool outcomes briefly.\n")
                               + QStringLiteral("\n") + PromptBodies::historyCompressionDiscipline() + QStringLiteral("\n")
                               + PromptBodies::auxTextDiscipline();
        LlmRequest request;
        // The batch travels as JSON text inside one user message, so its own roles and tool calls
        // are material to summarize and not turns of this request.
        request.messages = QJsonArray{
            QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), prompt}},
            QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                        {QStringLiteral("content"), QString::fromUtf8(QJsonDocument(batch).toJson(QJsonDocument::Compact))}}};
        request.toolChoice = QStringLiteral("none");
        // The fallback name is used only when no compaction model is set; a failed call is not
        // repeated with it.
        request.model = m_compactionModel.isEmpty() ? m_compactionFallbackModel : m_compactionModel;
        request.stream = false;
        request.purpose = QStringLiteral("history_compress");
        const AgentV2Util::AuxiliaryOutcome outcome = AgentV2Util::askAuxiliaryModel(m_compactionClient, request);
        // A successful call with blank content returns an empty string here and does not reach the
        // rendering below; updateRequirementHistory treats that as a failure.
        if (outcome.ok)
            return outcome.response.content.trimmed();
    }
    return renderMessagesAsText(batch);
}

} // namespace AgentV2
