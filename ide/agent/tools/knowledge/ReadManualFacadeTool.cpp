/*
 * Looks up one chunk of the IDE manual by chunk id or citation and returns its text with its
 * source fields. The arguments are checked first, then the presence of the database, then the hit,
 * and each failure has its own error code, so that a missing database isn't mistaken for a wrong
 * citation.
 */
#include "ReadManualFacadeTool.h"

#include <agent/knowledge/manual/IdeManual.h>

#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ReadManualFacadeTool", text);
}

// Turns a field that holds JSON as text into a real array, so that the answer doesn't carry JSON
// quoted inside a string. For example, the text ["a","b"] gives two elements, while empty text,
// malformed JSON or an object gives an empty array.
QJsonArray jsonArrayFromText(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8());
    return document.isArray() ? document.array() : QJsonArray();
}

} // namespace

QString ReadManualFacadeTool::name() const
{
    return ToolNames::ReadManual;
}

QString ReadManualFacadeTool::displayName() const
{
    // This text is looked up in the "BaseTool" context, unlike the others here, which go through
    // tr.
    return QCoreApplication::translate("BaseTool", "Read IDE manual");
}

QString ReadManualFacadeTool::execute(const QJsonObject &arguments)
{
    const QString chunkId = arguments.value(QStringLiteral("chunk_id")).toString().trimmed();
    const QString citation = arguments.value(QStringLiteral("citation")).toString().trimmed();
    if (chunkId.isEmpty() && citation.isEmpty())
        return AiFrameToolOps::errorText(
            QStringLiteral("missing_required_params"), tr("Provide citation or chunk_id (from SearchManual matches)"),
            tr("SearchManual first, then ReadManual(citation=...) or ReadManual(chunk_id=...)"));
    if (IdeManual::databasePath().isEmpty())
        return AiFrameToolOps::errorText(QStringLiteral("manual_db_missing"),
                                         tr("IDE manual database (ide_manual.db) not found"));
    // chunk_id wins when both are given; the citation is then ignored, even if the chunk isn't
    // found.
    const ManualHit hit = chunkId.isEmpty() ? IdeManual::readByCitation(citation) : IdeManual::readByChunkId(chunkId);
    // An empty chunk_id in the hit is the sign that nothing matched.
    if (hit.chunk_id.isEmpty())
        return AiFrameToolOps::errorText(QStringLiteral("manual_chunk_not_found"),
                                         tr("No manual chunk matched the given citation or chunk_id"),
                                         tr("Use SearchManual to find valid citation/chunk_id"));
    return compactJson(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("chunk_id"), hit.chunk_id},
        {QStringLiteral("doc_id"), hit.doc_id},
        {QStringLiteral("locale"), hit.locale},
        {QStringLiteral("title"), hit.title},
        {QStringLiteral("heading"), hit.heading},
        {QStringLiteral("anchor"), hit.anchor},
        {QStringLiteral("text"), hit.text},
        {QStringLiteral("citation"), hit.citation},
        {QStringLiteral("html_path"), hit.html_path},
        {QStringLiteral("keywords"), jsonArrayFromText(hit.keywords)},
        {QStringLiteral("image_refs"), jsonArrayFromText(hit.image_refs)},
        {QStringLiteral("read_only_product_doc"), true},
        {QStringLiteral("hint"),
         tr("Product manual excerpt; cite citation when answering. For project code use Read on workspace paths.")}});
}
