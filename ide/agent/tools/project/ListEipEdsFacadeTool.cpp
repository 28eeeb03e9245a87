/*
 * Asks a plug-in frame for devices of its EDS library and wraps the reply in the tool's JSON form.
 * execute first requires a path and at least one search term, then resolves the path to a frame,
 * sends it the query built by libraryQuery and converts the reply. Success and failure both carry
 * the resolved path fields, so the caller can see which frame answered.
 */
#include "ListEipEdsFacadeTool.h"

#include "AiFrameToolOps.h"
#include "ToolCatalogUtil.h"
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include <agent/tools/ToolUtil.h>

#include <frames/AiFrameReadResult.h>
#include <frames/Framebase.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ListEipEdsFacadeTool", text);
}

QJsonObject termQuery(const QStringList &terms, const char *singleKey, const char *listKey)
{
    // One term "valve" under the keyword keys becomes {"keyword":"valve"}; the two terms "valve"
    // and "pump" become {"keywords":["valve","pump"]}. An empty list would yield an empty array, a
    // case that execute refuses beforehand.
    if (terms.size() == 1)
        return QJsonObject{{QLatin1String(singleKey), terms.first()}};
    return QJsonObject{{QLatin1String(listKey), QJsonArray::fromStringList(terms)}};
}

} // namespace

QString ListEipEdsFacadeTool::name() const
{
    return ToolNames::ListEipEds;
}

QString ListEipEdsFacadeTool::displayName() const
{
    return QObject::tr("EIP EDS catalog");
}

QJsonObject ListEipEdsFacadeTool::libraryQuery(const QStringList &catalogNames, const QStringList &keywords)
{
    if (!catalogNames.isEmpty())
        return termQuery(catalogNames, "catalog_name", "catalog_names");
    return termQuery(keywords, "keyword", "keywords");
}

QString ListEipEdsFacadeTool::execute(const QJsonObject &arguments)
{
    ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    const QString path = arguments.value(QStringLiteral("path")).toString().trimmed();
    if (path.isEmpty())
        return AiFrameToolOps::missingParamsText(
            {QStringLiteral("path")},
            tr("ListEipEds requires path (EIP master PLC_x/plugins/EthernetIP_Master) and catalog_name or keyword."));
    const QStringList catalogNames =
        ToolCatalogUtil::collectListArgument(arguments, QStringLiteral("catalog_name"), QStringLiteral("catalog_names"));
    const QStringList keywords =
        ToolCatalogUtil::collectListArgument(arguments, QStringLiteral("keyword"), QStringLiteral("keywords"));
    // Refused here because libraryQuery would otherwise send the frame a query without any term.
    if (catalogNames.isEmpty() && keywords.isEmpty())
        return AiFrameToolOps::errorText(QStringLiteral("invalid_param"),
                                         tr("Empty EDS library query is not allowed. Pass catalog_name / "
                                            "catalog_names[] or keyword / keywords[]."));
    const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, path);
    // A path can resolve without yielding a frame, so the pointer is tested as well before
    // aiListEds is called on it.
    if (!resolved.ok || !resolved.target.frame)
        return AiFrameToolOps::resolveErrorText(resolved);

    const AiFrameReadResult answer = resolved.target.frame->aiListEds(
        compactJson(libraryQuery(catalogNames, keywords)), resolved.frameContext());
    if (!answer.ok) {
        // The frame passes its hint through the metadata; when there is none, the hint is an empty
        // string.
        QJsonObject result = AiFrameToolOps::errorObject(answer.errorCode, answer.errorMessage,
                                                         answer.metadata.value(QStringLiteral("hint")).toString());
        AiFrameToolOps::putResolvedPathFields(result, resolved);
        return compactJson(result);
    }
    QJsonObject result{{QStringLiteral("ok"), true}};
    AiFrameToolOps::putResolvedPathFields(result, resolved);
    result.insert(QStringLiteral("content_shape"),
                  answer.contentKind.isEmpty() ? QStringLiteral("json") : answer.contentKind);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.content.toUtf8(), &error);
    // Content that parses as a JSON object is nested as an object, which spares the caller a
    // second parse. Anything else, such as an array or plain text, is passed on as a string.
    if (error.error == QJsonParseError::NoError && document.isObject())
        result.insert(QStringLiteral("content"), document.object());
    else
        result.insert(QStringLiteral("content"), answer.content);
    // Metadata goes in last, so an entry with the same key as a field set above replaces that
    // field.
    for (auto it = answer.metadata.begin(); it != answer.metadata.end(); ++it)
        result.insert(it.key(), it.value());
    return compactJson(result);
}
