/*
 * Writes and reads the system messages that carry a history summary inside the conversation: a
 * marker followed by compact JSON. The writer and the parser share the marker, so a change to it
 * makes notes already stored in sessions unreadable.
 */
#include <agent/context/ContextManager.h>

#include <QJsonDocument>

namespace AgentV2 {

namespace {

const QLatin1String kSummaryMarker("[[HISTORY_SUMMARY]]");
const QLatin1String kGuardLogMarker("[[GUARD_LOG]]");

} // namespace

QString ContextManager::summaryNoteText(int coveredCount, const QString &summary)
{
    const QJsonObject note{{QStringLiteral("covered_count"), std::max(0, coveredCount)},
                           {QStringLiteral("summary"), summary.trimmed()}};
    return kSummaryMarker + QString::fromUtf8(QJsonDocument(note).toJson(QJsonDocument::Compact));
}

// Returns false without touching the outputs when the marker is missing or the rest is not a JSON
// object. A missing or negative "covered_count" reads as 0, so callers never get a negative count.
bool ContextManager::parseSummaryNote(const QString &content, int *coveredCount, QString *summary)
{
    const QString text = content.trimmed();
    if (!text.startsWith(kSummaryMarker))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.mid(kSummaryMarker.size()).trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject note = document.object();
    if (coveredCount)
        *coveredCount = std::max(0, note.value(QStringLiteral("covered_count")).toInt());
    if (summary)
        *summary = note.value(QStringLiteral("summary")).toString();
    return true;
}

// Looks at the role and the marker only, so a summary note with broken JSON still counts as
// injected although parseSummaryNote rejects it.
bool ContextManager::isInjectedNote(const QJsonObject &message)
{
    if (message.value(QStringLiteral("role")).toString().trimmed().compare(QLatin1String("system"), Qt::CaseInsensitive) != 0)
        return false;
    const QString content = message.value(QStringLiteral("content")).toString().trimmed();
    return content.startsWith(kSummaryMarker) || content.startsWith(kGuardLogMarker);
}

} // namespace AgentV2
