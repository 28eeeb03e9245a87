/*
 * Searches the manual first and then adds EDS hits to the same match array, with a source field
 * telling the two apart. The manual search decides whether the call fails; trouble with the EDS
 * index just adds a note, so manual hits are never lost to it. The counts for both sources are
 * reported separately and also steer the closing hint, since the two kinds of hit are read with
 * different tools.
 */
#include "SearchManualFacadeTool.h"

#include <agent/knowledge/manual/IdeManual.h>

#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <agent/tools/knowledge/SearchEipEdsFacadeTool.h>
#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <QCoreApplication>

namespace {

constexpr int kDefaultLimit = 20;
constexpr int kMaxLimit = 40;
constexpr int kSnippetChars = 360;
// Upper limit in milliseconds handed to the wait for the EDS index; when it is not ready by then,
// the answer goes out with the manual hits and a note.
constexpr int kEdsWaitMs = 8000;

QString tr(const char *text)
{
    return QCoreApplication::translate("SearchManualFacadeTool", text);
}

// Turns one manual hit into JSON. Optional keys are left out instead of being sent empty, so a
// reader must test for html_path, catalog, device_type and family.
QJsonObject manualMatch(const ManualHit &hit)
{
    QJsonObject match{{QStringLiteral("source"), QStringLiteral("manual")},
                      {QStringLiteral("chunk_id"), hit.chunk_id},
                      {QStringLiteral("title"), hit.title},
                      {QStringLiteral("citation"), hit.citation},
                      {QStringLiteral("locale"), hit.locale},
                      {QStringLiteral("snippet"), SearchEipEdsFacadeTool::snippetOf(hit.text, kSnippetChars)},
                      {QStringLiteral("score"), hit.score}};
    if (!hit.html_path.isEmpty())
        match.insert(QStringLiteral("html_path"), hit.html_path);
    // A heading equal to one of these three names marks a device entry, and its general fields are
    // repeated under device names. A hit with heading "plc" and title "X1" gets catalog "X1" and
    // device_type "plc", in the spelling of the hit. The names differ from each other, so at most
    // one pass of the loop adds fields.
    for (const char *kind : {"PLC", "HMI", "EIP"}) {
        if (hit.heading.compare(QLatin1String(kind), Qt::CaseInsensitive) != 0)
            continue;
        match.insert(QStringLiteral("catalog"), hit.title);
        match.insert(QStringLiteral("device_type"), hit.heading);
        // For a device entry html_path carries the family, so the same value appears under both
        // keys.
        if (!hit.html_path.isEmpty())
            match.insert(QStringLiteral("family"), hit.html_path);
    }
    return match;
}

} // namespace

QString SearchManualFacadeTool::name() const
{
    return ToolNames::SearchManual;
}

QString SearchManualFacadeTool::displayName() const
{
    return QCoreApplication::translate("BaseTool", "Search IDE manual");
}

// Appends behind whatever matches already holds and returns how many entries it added. The caller
// needs that number apart from matches.size(), which also counts the manual hits.
int SearchManualFacadeTool::appendEdsMatches(const QString &query, int limit, QJsonArray &matches, QString &note)
{
    // Cleared before any return, so text left in the caller's string from an earlier call cannot
    // be taken for the state of this one.
    note.clear();
    // Nothing to search for: this returns before the wait, so a blank query or a limit of 0 costs
    // no delay and leaves no note.
    if (query.trimmed().isEmpty() || limit < 1)
        return 0;
    switch (EipEdsIndexService::waitUntilReady(kEdsWaitMs)) {
    case EipEdsIndexService::EdsIndexStatus::Ready:
        break;
    case EipEdsIndexService::EdsIndexStatus::Failed: {
        // The index's own error text goes into the note when there is one; otherwise a general
        // sentence avoids empty brackets.
        const QString error = EipEdsIndexService::lastError();
        note = error.isEmpty() ? tr("EDS knowledge index failed; manual hits only.")
                               : tr("EDS knowledge index failed (%1); manual hits only.").arg(error);
        return 0;
    }
    // Catches every status other than Ready and Failed, so a status added later is treated as not
    // ready and is not searched.
    default:
        note = tr("EDS knowledge index not ready yet; manual hits only. Retry SearchManual or SearchEipEds shortly.");
        return 0;
    }
    bool busy = false;
    // Whether vectors were used is not asked for here, because execute takes the reported search
    // mode from the manual side.
    const QList<EdsChunk> hits = EipEdsIndexService::search(query, limit, nullptr, &busy);
    // The index can become busy between the wait and the search. The note is set, but there is no
    // early return, so whatever hits came back are still appended and counted.
    if (busy)
        note = tr("EDS knowledge index not ready yet; manual hits only. Retry SearchManual or SearchEipEds shortly.");
    for (const EdsChunk &hit : hits)
        matches.append(
            QJsonObject{{QStringLiteral("source"), QStringLiteral("eip_eds")},
                        {QStringLiteral("chunk_id"), hit.chunk_id},
                        {QStringLiteral("title"), hit.title},
                        {QStringLiteral("catalog"), hit.catalog},
                        {QStringLiteral("eds_key"), hit.eds_key},
                        {QStringLiteral("chunk_kind"), hit.chunk_kind},
                        {QStringLiteral("snippet"), SearchEipEdsFacadeTool::snippetOf(hit.text, kSnippetChars)},
                        {QStringLiteral("score"), hit.score}});
    return hits.size();
}

QString SearchManualFacadeTool::execute(const QJsonObject &arguments)
{
    if (!toolArgHasText(arguments, QStringLiteral("query")))
        return AiFrameToolOps::errorText(QStringLiteral("missing_required_params"),
                                         tr("Missing required parameter: query"));
    const QString query = arguments.value(QStringLiteral("query")).toString().trimmed();
    // The same limit goes to each source on its own: with 20, an answer may hold 20 manual hits
    // and 20 EDS hits.
    const int limit = toolArgLimit(arguments, kDefaultLimit, kMaxLimit);
    const QString path = IdeManual::databasePath();
    QString locale = arguments.value(QStringLiteral("locale")).toString().trimmed();
    // The locale actually searched is filled in here and repeated in the answer, so the model sees
    // which language it got even when it named none.
    if (locale.isEmpty())
        locale = IdeManual::defaultLocale();
    const QList<ManualHit> hits = IdeManual::search(query, limit, locale);
    // Both conditions are needed, as hits can come from the device list without a manual database.
    // This return also comes before the EDS wait, so a missing manual is reported without that
    // delay.
    if (path.isEmpty() && hits.isEmpty())
        return AiFrameToolOps::errorText(
            QStringLiteral("manual_db_missing"),
            tr("IDE manual database (ide_manual.db) not found and Devicelist.xml had no hits"),
            tr("Place ide_manual.db under documentation/CN or documentation/EN, and Devicelist/{CN|Eng}/Devicelist.xml "
               "next to the application"));
    QJsonArray matches;
    for (const ManualHit &hit : hits)
        matches.append(manualMatch(hit));
    QString note;
    // Has to run before the answer is built: the object takes the array and its size as they are
    // at that moment, and later appends would not show up in it.
    const int edsCount = appendEdsMatches(query, limit, matches, note);
    const bool vectors = IdeManual::vectorSearchAvailable();
    // The hint depends on what was found: no match at all asks for a new query, manual hits alone
    // point to ReadManual, and once EDS hits are present it explains which reader belongs to which
    // source.
    QJsonObject answer{
        {QStringLiteral("ok"), true},
        {QStringLiteral("query"), query},
        {QStringLiteral("locale"), locale},
        {QStringLiteral("matches"), matches},
        {QStringLiteral("count"), matches.size()},
        {QStringLiteral("manual_count"), hits.size()},
        {QStringLiteral("eip_eds_count"), edsCount},
        {QStringLiteral("db_path"), path},
        {QStringLiteral("eip_eds_db_path"), EipEdsIndexService::databasePath()},
        {QStringLiteral("search_mode"), vectors ? QStringLiteral("hybrid_vector_keyword") : QStringLiteral("keyword")},
        {QStringLiteral("search_mode_label"), vectors ? tr("Hybrid vector + keyword search") : tr("Keyword search")},
        {QStringLiteral("hint"),
         matches.isEmpty() ? tr("No manual or EDS hits; rephrase query.")
         : edsCount == 0
             ? tr("Use ReadManual with citation or chunk_id for full text before answering IDE usage questions.")
             : tr("source=manual → ReadManual(citation|chunk_id); source=eip_eds → ReadEipEds(chunk_id). Do not use "
                  "eds_key as user-facing answer.")}};
    if (!note.isEmpty())
        answer.insert(QStringLiteral("eip_eds_note"), note);
    return compactJson(answer);
}
