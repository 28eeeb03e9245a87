/*
 * Returns one chunk of the EDS index by its id. The id is checked first, so that a call without
 * one fails at once instead of waiting for the index. The wait for readiness follows, then the
 * read.
 */
#include "ReadEipEdsFacadeTool.h"

#include "EdsToolAnswers.h"

#include <agent/tools/project/AiFrameToolOps.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>

#include <QCoreApplication>

namespace {

// Also handed to EdsToolAnswers, so the shared texts are translated in the same context as those
// of this tool.
const char *const kContext = "ReadEipEdsFacadeTool";
const char *const kRetryHint = "Retry ReadEipEds shortly.";

QString tr(const char *text)
{
    return QCoreApplication::translate(kContext, text);
}

} // namespace

QString ReadEipEdsFacadeTool::name() const
{
    return ToolNames::ReadEipEds;
}

QString ReadEipEdsFacadeTool::displayName() const
{
    return QCoreApplication::translate("BaseTool", "Read EIP EDS knowledge");
}

QString ReadEipEdsFacadeTool::execute(const QJsonObject &arguments)
{
    const QString id = arguments.value(QStringLiteral("chunk_id")).toString().trimmed();
    if (id.isEmpty())
        return AiFrameToolOps::errorText(QStringLiteral("missing_required_params"),
                                         tr("Provide chunk_id from SearchEipEds matches"),
                                         tr("SearchEipEds first, then ReadEipEds(chunk_id=...)"));
    // A non-empty result is already a complete JSON answer and is returned unchanged.
    const QString notReady = EdsToolAnswers::waitAnswer(kContext, kRetryHint, false);
    if (!notReady.isEmpty())
        return notReady;
    bool busy = false;
    const EdsChunk chunk = EipEdsIndexService::readChunk(id, &busy);
    // The index can be busy even though the wait has just succeeded. This test must come before
    // the one for an empty chunk, or a passing state could be reported as an unknown id and the
    // model would look for another id instead of retrying.
    if (busy)
        return EdsToolAnswers::indexingText(kContext, kRetryHint, false);
    if (chunk.chunk_id.isEmpty())
        return AiFrameToolOps::errorText(QStringLiteral("eip_eds_chunk_not_found"),
                                         tr("No EDS knowledge chunk matched chunk_id"),
                                         tr("Use SearchEipEds to find a valid chunk_id"));
    return compactJson(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("chunk_id"), chunk.chunk_id},
        {QStringLiteral("chunk_kind"), chunk.chunk_kind},
        {QStringLiteral("title"), chunk.title},
        {QStringLiteral("text"), chunk.text},
        {QStringLiteral("catalog"), chunk.catalog},
        {QStringLiteral("eds_key"), chunk.eds_key},
        {QStringLiteral("source"), chunk.source},
        {QStringLiteral("hint"),
         tr("EDS knowledge excerpt for Q&A. For bus configuration use ListEipEds + Write + detail Read.")}});
}
