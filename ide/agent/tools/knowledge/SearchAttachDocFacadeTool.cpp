/*
 * Searches one attached file and returns matching passages, each with a ready-made Read call for
 * its line range. The path passes a chain of checks before indexing starts: not a folder, attached
 * to this turn, an existing file, not an image. The file is then indexed if needed and searched by
 * its document key. Snippets are clipped, so the full text has to come from the suggested Read.
 */
#include "SearchAttachDocFacadeTool.h"

#include <agent/knowledge/AttachDocIndexUtil.h>

#include <agent/attachments/refs/AttachmentRefs.h>
#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr int kDefaultLimit = 8;
constexpr int kMaxLimit = 20;
constexpr int kSnippetChars = 360;
constexpr int kReadSlack = 20;
constexpr int kMaxReadLimit = 200;

QString tr(const char *text)
{
    return QCoreApplication::translate("SearchAttachDocFacadeTool", text);
}

int readLimit(const AttachDocHit &hit)
{
    return std::min(kMaxReadLimit, std::max(1, hit.endLine - hit.startLine + 1) + kReadSlack);
}

// The read hint starts at the hit's first line, so the extra lines from readLimit all fall after
// the passage and none before it.
QJsonObject hitJson(const AttachDocHit &hit, const QString &displayPath)
{
    return QJsonObject{
        {QStringLiteral("chunk_id"), hit.chunkId},
        {QStringLiteral("unit_kind"), hit.unitKind},
        {QStringLiteral("unit_label"), hit.unitLabel},
        {QStringLiteral("unit_index"), hit.unitIndex},
        {QStringLiteral("start_line"), hit.startLine},
        {QStringLiteral("end_line"), hit.endLine},
        {QStringLiteral("snippet"), AttachDocIndexUtil::clipSnippet(hit.text, kSnippetChars)},
        {QStringLiteral("score"), hit.score},
        {QStringLiteral("read_hint"), QStringLiteral("Read(path=\"%1\", offset=%2, limit=%3)")
                                          .arg(displayPath)
                                          .arg(hit.startLine)
                                          .arg(readLimit(hit))}};
}

} // namespace

QString SearchAttachDocFacadeTool::name() const
{
    return ToolNames::SearchAttachDoc;
}

QString SearchAttachDocFacadeTool::displayName() const
{
    return tr("Search attached document");
}

QString SearchAttachDocFacadeTool::execute(const QJsonObject &arguments)
{
    using AiFrameToolOps::errorText;
    if (!toolArgHasText(arguments, QStringLiteral("query")))
        return errorText(QStringLiteral("missing_required_params"), tr("Missing required parameter: query"));
    if (!toolArgHasText(arguments, QStringLiteral("path")))
        return errorText(QStringLiteral("missing_required_params"),
                         tr("Missing required parameter: path (a file: attachment reference)"));
    const QString query = arguments.value(QStringLiteral("query")).toString().trimmed();
    const QString path = arguments.value(QStringLiteral("path")).toString().trimmed();
    // Checked on the raw text before it is resolved as a file reference, so a folder gets a hint
    // to list it first. The prefix matches in any case.
    if (path.startsWith(QLatin1String("folder:"), Qt::CaseInsensitive))
        return errorText(QStringLiteral("path_is_folder"),
                         tr("path is a folder reference; SearchAttachDoc searches one file at a time."),
                         tr("Use ListAttachFolder first, pick a file: path, then SearchAttachDoc(query, "
                            "path=\"file:...\")."));
    const int limit = toolArgLimit(arguments, kDefaultLimit, kMaxLimit);

    // The attachment test works on the resolved local path and comes before the test for
    // existence, so a path outside the turn's attachments gets the same answer whether or not the
    // file exists.
    const QString local = fileRefLocalPath(path);
    // Hit lines go to the model's provider: only what the user attached to this turn is searched.
    if (!isPathAttached(local, context()->scratch))
        return errorText(QStringLiteral("not_in_attached_folder"),
                         tr("This file is not among the files or folders attached to this turn."),
                         tr("Search only file: paths the user attached, or files listed by ListAttachFolder."));
    const QFileInfo file(local);
    if (!file.exists() || !file.isFile())
        return errorText(QStringLiteral("attach_file_not_found"), tr("Attachment file does not exist: %1").arg(path));
    // Images are turned away before indexing, with a hint that names the tool able to show them.
    if (isRasterImageFile(file))
        return errorText(QStringLiteral("path_is_image"), tr("SearchAttachDoc does not search images."),
                         tr("If this image is not already visible in the request, call ViewAttachImage(paths=[\"%1\"]).")
                             .arg(path));
    QString indexError;
    // Only Failed ends the call; any other status goes on to the search. The indexer's own message
    // is preferred to the general one.
    if (AttachDocIndexUtil::ensureIndexed(file, false, &indexError) == AttachIndexStatus::Failed)
        return errorText(QStringLiteral("attach_index_failed"),
                         indexError.isEmpty() ? tr("Failed to index the attachment for search.") : indexError,
                         tr("If the file is a scanned PDF or unsupported format, convert to text PDF/DOCX/XLSX/TXT."));

    // The key ties the search to this one document, so it must come from the same file that was
    // indexed just above.
    const QString key = AttachDocIndexUtil::docKey(file);
    bool vectorsUsed = false;
    const QList<AttachDocHit> hits = AttachDocIndexUtil::search(key, query, limit, &vectorsUsed);
    // The hints and the answer carry this reference instead of the path as typed, so the model can
    // pass it straight to Read.
    const QString displayPath = fileReference(file, path);
    QJsonArray matches;
    for (const AttachDocHit &hit : hits)
        matches.append(hitJson(hit, displayPath));
    // No hits is still a success with count 0; only the hint changes. search_mode says "hybrid"
    // when the search reported that it used vectors, otherwise "keyword".
    return compactJson(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("query"), query},
        {QStringLiteral("path"), displayPath},
        {QStringLiteral("doc_key"), key},
        {QStringLiteral("matches"), matches},
        {QStringLiteral("count"), matches.size()},
        {QStringLiteral("search_mode"), vectorsUsed ? QStringLiteral("hybrid") : QStringLiteral("keyword")},
        {QStringLiteral("hint"),
         hits.isEmpty() ? tr("No hits in this attachment; rephrase the query, or Read a known line range if the user "
                             "pointed to one.")
                        : tr("Next: Read(path, offset=start_line, limit=…) on the best match(es) before answering or "
                             "editing the project. Do not scan the whole file from offset=1.")}});
}
