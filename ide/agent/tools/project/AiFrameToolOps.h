#pragma once

#include <agent/tools/ToolUtil.h>

#include <frames/AiFrameAccess.h>
#include <frames/AiFrameRecords.h>
#include <frames/AiFrameRenameResult.h>
#include <project/ProjectToolPaths.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class Framebase;
class ProjectMag;
class ToolContext;
struct AiFrameCapabilities;

// A tool path resolved to the editor frame that holds its content.
struct AiFrameResolveResult
{
    bool ok = false;
    QString errorCode;
    QString message;
    QString hint;
    QString requestedPath;
    QString framePath;  // display form
    ToolPathResolution resolution;
    ToolPathTarget target;

    // The frame's AI context for this path: the item below the frame.
    AiFrameContext frameContext() const;
};

// How the project tools reach the editor frames, and the envelope of their
// answers: compact JSON, "ok", and on failure "error", "message" and "hint".
namespace AiFrameToolOps {

QJsonObject errorObject(const QString &code, const QString &message, const QString &hint = QString());
QString errorText(const QString &code, const QString &message, const QString &hint = QString());
QString missingParamsText(const QStringList &names, const QString &hint);
QString noProjectText();
void mergeObject(QJsonObject &target, const QJsonObject &source);

AiFrameResolveResult resolveFrame(const ProjectMag *project, const QString &path);
QJsonObject resolveErrorObject(const AiFrameResolveResult &result);
QString resolveErrorText(const AiFrameResolveResult &result);
// Guidance only on the first read of a content kind in the tool context.
AiFrameContext readContext(const AiFrameCapabilities &capabilities, const AiFrameResolveResult &resolved,
                           ToolContext *context);
QJsonArray lintItemsJson(const QList<AiFrameDiagnostic> &items);

AiCreateResult createFrame(ProjectMag *project, const QJsonObject &arguments);
QJsonObject createResultJson(const AiCreateResult &result);
AiFrameResolveResult resolveOrCreateFrame(ProjectMag *project, const QString &path);

AiFrameDeleteResult deleteFrame(ProjectMag *project, Framebase *frame);
QJsonObject deleteResultJson(const AiFrameDeleteResult &result, const QString &resolvedPath, const QString &inputPath,
                             bool showInput);
AiFrameRenameResult renameFrame(ProjectMag *project, const QString &path, const QString &newName);
QJsonObject renameResultJson(const AiFrameRenameResult &result, const QString &inputPath);

// The shared result fields: "path" and, when the path was matched loosely,
// "input_path" and "resolved_path"; "content" parsed for JSON kinds.
void putResolvedPathFields(QJsonObject &answer, const AiFrameResolveResult &resolved);
void putContentField(QJsonObject &answer, const QString &content, const QString &mediaType, bool truncated);
QString ambiguousPathText(const ToolPathResolution &resolution, const QString &input);
// A blank comment keeps the old one; false for frames that are no program block.
bool setBlockComment(Framebase *frame, const QString &comment);
// A JSON argument as text: strings unchanged, objects and arrays compact, anything else empty.
QString contentText(const QJsonValue &value);

} // namespace AiFrameToolOps
