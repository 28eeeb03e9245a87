/*
 * Answers a keyword or meaning search over the EDS index with compact JSON. The query is checked
 * first, then the index must be ready, and the search runs last. Each of these steps can end the
 * call with its own answer, so a result with zero matches is given only after a search that found
 * the index free. Hits become JSON objects with shortened text, and their chunk_id is what
 * ReadEipEds takes for the full text.
 */
#include "SearchEipEdsFacadeTool.h"

#include "EdsToolAnswers.h"

#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <QCoreApplication>
#include <QJsonArray>

namespace {

constexpr int kDefaultLimit = 20;
constexpr int kMaxLimit = 40;
constexpr int kSnippetChars = 360;
const char *const kContext = "SearchEipEdsFacadeTool";
// Passed with both not-ready answers, the one before the search and the one after it, so the model
// gets the same advice either way.
const char *const kRetryHint = "Retry SearchEipEds shortly. For station add/config use ListEipEds (not this tool).";

QString tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

QJsonObject matchJson(const EdsChunk &hit)
{
    return QJsonObject{{QStringLiteral("chunk_id"), hit.chunk_id},
                       {QStringLiteral("title"), hit.title},
                       {QStringLiteral("snippet"), SearchEipEdsFacadeTool::snippetOf(hit.text, kSnippetChars)},
                       {QStringLiteral("score"), hit.score},
                       {QStringLiteral("catalog"), hit.catalog},
                       {QStringLiteral("eds_key"), hit.eds_key},
                       {QStringLiteral("source"), hit.source},
                       {QStringLiteral("chunk_kind"), hit.chunk_kind}};
}

} // namespace

QString SearchEipEdsFacadeTool::name() const
{
    return ToolNames::SearchEipEds;
}

QString SearchEipEdsFacadeTool::displayName() const
{
    return QCoreApplication::translate("BaseTool", "Search EIP EDS knowledge");
}

// Static because SearchManual shortens its manual and EDS hits with it too. Trimming comes before
// the length test, so outer white space neither uses up the limit nor causes a cut.
QString SearchEipEdsFacadeTool::snippetOf(const QString &text, int maxChars)
{
    const QString trimmed = text.trimmed();
    // The ellipsis comes on top of maxChars: with 360, a text of 360 characters is returned whole,
    // while one of 400 becomes 360 characters plus the ellipsis, 361 in all.
    return trimmed.size() > maxChars ? trimmed.left(maxChars) + QChar(0x2026) : trimmed;
}

QString SearchEipEdsFacadeTool::execute(const QJsonObject &arguments)
{
    if (!toolArgHasText(arguments, QStringLiteral("query")))
        return AiFrameToolOps::errorText(QStringLiteral("missing_required_params"),
                                         tr("Missing required parameter: query"));
    const QString query = arguments.value(QStringLiteral("query")).toString().trimmed();
    const int limit = toolArgLimit(arguments, kDefaultLimit, kMaxLimit);
    // An empty string means the index can be searched; anything else is a finished answer that
    // goes back as it is.
    const QString notReady = EdsToolAnswers::waitAnswer(kContext, kRetryHint, true);
    if (!notReady.isEmpty())
        return notReady;
    // Both flags are filled by the search. The first one picks search_mode in the answer, so the
    // mode tells how this query was really run.
    bool vectorsUsed = false;
    bool busy = false;
    const QList<EdsChunk> hits = EipEdsIndexService::search(query, limit, &vectorsUsed, &busy);
    // A pass that took the index after the wait: "no hit" would tell the model the device does not exist.
    if (busy)
        return EdsToolAnswers::indexingText(kContext, kRetryHint, true);
    QJsonArray matches;
    for (const EdsChunk &hit : hits)
        matches.append(matchJson(hit));
    // No hits still gives ok true with count 0, and the hint then changes from reading a chunk to
    // trying another query or ListEipEds.
    return compactJson(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("query"), query},
        {QStringLiteral("matches"), matches},
        {QStringLiteral("count"), matches.size()},
        {QStringLiteral("db_path"), EipEdsIndexService::databasePath()},
        {QStringLiteral("search_mode"),
         vectorsUsed ? QStringLiteral("hybrid_vector_keyword") : QStringLiteral("keyword")},
        {QStringLiteral("hint"),
         hits.isEmpty() ? tr("No EDS knowledge hit. Try another query, or ListEipEds(catalog_name|keyword) for library "
                             "selection.")
                        : tr("Use ReadEipEds(chunk_id) for full text. catalog/eds_key are hints — for Write "
                             "add_element still use ListEipEds to confirm.")}});
}
