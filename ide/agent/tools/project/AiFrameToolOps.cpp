/*
 * Shared helpers that turn a tool's path argument into a project frame, act on it and phrase the
 * outcome as JSON. Resolving comes first and yields one result object that carries either the
 * frame or an error code, message and hint. Creating, renaming and deleting are handed to the
 * project or the frame, and their results go through the matching JSON function. The error codes
 * also steer control: path_not_found is what lets a write create the missing frame.
 */
#include "AiFrameToolOps.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include "ToolPathCatalog.h"

#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QJsonDocument>

// Carries over just the sub-target, the part inside the frame that the path names; all other
// context fields keep their defaults, and readContext fills in the catalog flag.
AiFrameContext AiFrameResolveResult::frameContext() const
{
    AiFrameContext context;
    context.target = target.subTarget;
    return context;
}

namespace AiFrameToolOps {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AiFrameToolOps", text);
}

// Shown when a path to a user type does not resolve; it teaches the container form as well,
// because one write there can create several types.
QString userTypeHint()
{
    return tr("Use GLOBAL/UserStructForm/<TypeName> or GLOBAL/UserEnumForm/<TypeName> for a single type. Read the "
              "container GLOBAL/UserEnumForm|UserStructForm to batch-read all types. To batch-create multiple types, "
              "Write either container with several TYPE Name : ... END_TYPE blocks (enums and structs may be mixed — "
              "engine routes by declaration kind; or one IEC TYPE block with several Name : ...; decls). "
              "Glob(\"GLOBAL/UserStructForm/*\") or ListCatalog to list types.");
}

QString userVarHint()
{
    return tr("User variable paths need PLC_x/User variable/<TabName> or PLC_x/User variable:<TabName>. Glob or "
              "ListCatalog to list tabs.");
}

} // namespace

QJsonObject errorObject(const QString &code, const QString &message, const QString &hint)
{
    return AiOutcome::failure(code, message, hint).toJson(AiOutcome::Shape::GivenFields);
}

QString errorText(const QString &code, const QString &message, const QString &hint)
{
    return compactJson(errorObject(code, message, hint));
}

// The names are joined into one message, so "path" and "content" give "Missing required
// parameters: path, content" and the model can mend both at once.
QString missingParamsText(const QStringList &names, const QString &hint)
{
    return errorText(QStringLiteral("missing_required_params"),
                     tr("Missing required parameters: %1").arg(names.join(QStringLiteral(", "))), hint);
}

QString noProjectText()
{
    return errorText(QStringLiteral("no_project_opened"), tr("No project opened"));
}

// On a shared key the source wins: merging {path: B} into {path: A} leaves B. Callers that merge
// last therefore let the details replace fields they set before.
void mergeObject(QJsonObject &target, const QJsonObject &source)
{
    for (auto it = source.begin(); it != source.end(); ++it)
        target.insert(it.key(), it.value());
}

// Runs the checks in order and returns at the first that fails. ok becomes true only at the end,
// when a frame was found, so callers may use target.frame after testing ok.
AiFrameResolveResult resolveFrame(const ProjectMag *project, const QString &path)
{
    AiFrameResolveResult result;
    result.requestedPath = path.trimmed();
    // Fills the error fields of the result built so far and returns it. Whatever was set before
    // the failure, such as requestedPath and resolution, stays in it for the error answer.
    auto fail = [&result](const QString &code, const QString &message, const QString &hint = QString()) {
        result.errorCode = code;
        result.message = message;
        result.hint = hint;
        return result;
    };
    if (!project)
        return fail(QStringLiteral("no_project_opened"), tr("No project opened"));
    if (result.requestedPath.isEmpty())
        return fail(QStringLiteral("missing_required_params"), tr("Missing required parameter: path"),
                    tr("Use Glob first to find available paths"));
    // Stands before any lookup, so the resolver is not given paths with dot segments or a root.
    if (isUnsafeToolPath(result.requestedPath))
        return fail(QStringLiteral("invalid_path"),
                    tr("Tool paths must not hold \".\" or \"..\" segments or start at a root."),
                    tr("Use a project path from Glob, such as PLC_0/FB/<Name>"));
    // Kept in the result and not just tested, because an ambiguous path is later described from it
    // and the path fields of an answer look at its changed flag.
    result.resolution = ToolUtil::resolvePath(project, result.requestedPath);
    if (result.resolution.ambiguous)
        return fail(QStringLiteral("ambiguous_path"), tr("Path segment is ambiguous"));
    const QString error = ToolUtil::resolveTarget(project, result.requestedPath, result.target);
    // The target lookup reports failure as text with the code inside it, and an empty text means
    // success. The codes are found by substring, so renaming one there would make it fall through
    // to path_not_found, which resolveOrCreateFrame takes as leave to create a frame.
    if (!error.isEmpty()) {
        if (error.contains(QLatin1String("invalid_typedef_path")))
            return fail(QStringLiteral("invalid_typedef_path"), error, userTypeHint());
        if (error.contains(QLatin1String("invalid_user_var_path")))
            return fail(QStringLiteral("invalid_user_var_path"), error, userVarHint());
        if (error.contains(QLatin1String("ambiguous_path")))
            return fail(QStringLiteral("ambiguous_path"), error);
        return fail(QStringLiteral("path_not_found"), error,
                    tr("Use Glob or ListCatalog to discover path templates; pick an exact path from results"));
    }
    // A path can resolve without an error and still lead to no frame. This has its own code, so it
    // does not start a creation.
    if (!result.target.frame)
        return fail(QStringLiteral("frame_not_found"), tr("No frame resolved for path"));
    result.ok = true;
    // The path of the found target is preferred, with the resolved path as a fallback; either way
    // the canonical form is stored.
    result.framePath = canonicalPluginFramePath(result.target.path.isEmpty() ? result.resolution.path
                                                                             : result.target.path);
    return result;
}

// An ambiguous path gets its own answer, built from the stored resolution and the text the caller
// typed; other codes use the plain error form.
QJsonObject resolveErrorObject(const AiFrameResolveResult &result)
{
    if (result.errorCode == QLatin1String("ambiguous_path"))
        return ToolUtil::ambiguousPathJson(result.resolution, result.requestedPath);
    return errorObject(result.errorCode, result.message, result.hint);
}

QString resolveErrorText(const AiFrameResolveResult &result)
{
    return compactJson(resolveErrorObject(result));
}

// Asks for the catalog the first time a kind of content is read and leaves it out after that. Two
// reads of the same kind in one context give includeCatalog true, then false, which saves
// repeating it to the model.
AiFrameContext readContext(const AiFrameCapabilities &capabilities, const AiFrameResolveResult &resolved,
                           ToolContext *context)
{
    AiFrameContext frameContext = resolved.frameContext();
    // Trimmed and lower-cased so that spellings such as "Abc " and "abc" are remembered as one
    // kind.
    const QString kind = capabilities.contentShape.trimmed().toLower();
    if (capabilities.offersCatalog && !kind.isEmpty() && context) {
        // The question must come before the remembering; the other way round, the kind would
        // already be known on its first read and the catalog would not be sent.
        frameContext.includeCatalog = !context->hasContentKind(kind);
        context->rememberContentKind(kind);
    }
    return frameContext;
}

QJsonArray lintItemsJson(const QList<AiFrameDiagnostic> &items)
{
    QJsonArray array;
    for (const AiFrameDiagnostic &item : items) {
        QJsonObject json{{QStringLiteral("length"), item.length},
                         {QStringLiteral("message"), item.message},
                         {QStringLiteral("severity"), item.severity}};
        // Line numbers count from 1, so 0 or less means no known position. Line and column are
        // then both left out, as a column without its line says nothing.
        if (item.line > 0) {
            json.insert(QStringLiteral("line"), item.line);
            json.insert(QStringLiteral("column"), item.column);
        }
        if (!item.section.isEmpty())
            json.insert(QStringLiteral("section"), item.section);
        if (!item.elementId.isEmpty())
            json.insert(QStringLiteral("element_id"), item.elementId);
        array.append(json);
    }
    return array;
}

// Lets a model pass content as text or as plain JSON. Text is kept as it is, {"a": 1} becomes its
// compact text, and a number, a boolean, null or an absent value gives an empty string.
QString contentText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject())
        return compactJson(value.toObject());
    if (value.isArray())
        return compactJson(value.toArray());
    return QString();
}

// Works in two stages: the request is checked first, and the project is changed only when that
// plan is ok. Failures come back in the same result type, so callers test ok and error in one way.
AiCreateResult createFrame(ProjectMag *project, const QJsonObject &arguments)
{
    AiCreateResult result;
    if (!project) {
        AiOutcome::failure(QStringLiteral("no_project_opened"), tr("No project opened")).fill(result);
        return result;
    }
    const QString input = arguments.value(QStringLiteral("path")).toString().trimmed();
    const ToolPathResolution resolution = ToolUtil::resolvePath(project, ToolUtil::normalizePath(input));
    // Stops before a request is made, since creating under a path with several readings could put
    // the frame in the wrong place.
    if (resolution.ambiguous) {
        AiOutcome::failure(QStringLiteral("ambiguous_path"), tr("Path segment is ambiguous for input %1").arg(input),
                           tr("Use the exact path from Glob() or pick one candidate"))
            .fill(result);
        return result;
    }
    AiCreateRequest request;
    request.path = resolution.path;
    request.comment = arguments.value(QStringLiteral("comment")).toString();
    request.srcPath = arguments.value(QStringLiteral("src_path")).toString().trimmed();
    request.content = contentText(arguments.value(QStringLiteral("content")));
    const AiCreateResult plan = project->checkCreateRequest(request);
    if (!plan.ok) {
        result = plan;
        // The kind is derived from the path, so when that fails the directory catalog goes along
        // to show the model which places exist.
        if (plan.error == QLatin1String("cannot_infer_kind"))
            result.data.insert(QStringLiteral("directory_catalog"), ToolPathCatalog::directoryCatalog(project));
        return result;
    }
    result = project->createByPath(request);
    if (!result.path.isEmpty())
        result.path = canonicalPluginFramePath(result.path);
    return result;
}

QJsonObject createResultJson(const AiCreateResult &result)
{
    return result.toJson();
}

// Creates the frame only when the path was not found. Other failures, such as an ambiguous or
// invalid path, are returned untouched, because creating would not cure them.
AiFrameResolveResult resolveOrCreateFrame(ProjectMag *project, const QString &path)
{
    AiFrameResolveResult resolved = resolveFrame(project, path);
    if (resolved.ok || resolved.errorCode != QLatin1String("path_not_found"))
        return resolved;
    const AiCreateResult created = createFrame(project, QJsonObject{{QStringLiteral("path"), path}});
    if (created.ok) {
        // Creation gives no frame pointer here, so the path is resolved a second time, using the
        // created path when one was reported, as it may differ from the input.
        AiFrameResolveResult again = resolveFrame(project, created.path.isEmpty() ? path : created.path);
        // Puts back what the caller typed; the second lookup recorded the created path, and
        // answers compare requestedPath with the final path.
        again.requestedPath = path.trimmed();
        return again;
    }
    // The reason the creation failed replaces path_not_found, as it tells the model more about
    // what to change. The fallback code keeps the error from being empty.
    resolved.errorCode = created.error.isEmpty() ? QStringLiteral("create_failed") : created.error;
    resolved.message = created.message;
    resolved.hint = created.hint;
    return resolved;
}

AiFrameDeleteResult deleteFrame(ProjectMag *project, Framebase *frame)
{
    if (!project)
        return AiOutcome::failure(QStringLiteral("no_project_opened"), tr("No project opened")).to<AiFrameDeleteResult>();
    if (!frame)
        return AiOutcome::failure(QStringLiteral("frame_not_found"), tr("No frame resolved for path"))
            .to<AiFrameDeleteResult>();
    return frame->aiDeleteFrame(project);
}

// Paths are reported for a successful delete; a failure carries the outcome's own fields. The
// details are merged in both cases and last, so they win over equal keys.
QJsonObject deleteResultJson(const AiFrameDeleteResult &result, const QString &resolvedPath, const QString &inputPath,
                             bool showInput)
{
    QJsonObject answer = AiOutcome::of(result).toJson();
    if (result.ok) {
        const QString path = canonicalPluginFramePath(resolvedPath);
        answer.insert(QStringLiteral("path"), path);
        answer.insert(QStringLiteral("deleted"), result.deleted);
        // The input is shown when it differs from the resolved path as typed and also in canonical
        // form, so two forms of one plug-in path add no extra fields.
        if (showInput && !inputPath.isEmpty() && inputPath != resolvedPath && canonicalPluginFramePath(inputPath) != path) {
            answer.insert(QStringLiteral("input_path"), inputPath);
            answer.insert(QStringLiteral("resolved_path"), path);
        }
    }
    mergeObject(answer, result.details);
    return answer;
}

AiFrameRenameResult renameFrame(ProjectMag *project, const QString &path, const QString &newName)
{
    if (!project)
        return AiOutcome::failure(QStringLiteral("no_project_opened"), tr("No project opened")).to<AiFrameRenameResult>();
    const ToolPathResolution resolution = ToolUtil::resolvePath(project, path);
    // An ambiguous path is passed on in normalized form instead of one of its readings, which
    // leaves the decision to the project's rename.
    return project->renameByPath(resolution.ambiguous ? ToolUtil::normalizePath(path) : resolution.path, newName);
}

QJsonObject renameResultJson(const AiFrameRenameResult &result, const QString &inputPath)
{
    if (!result.ok)
        return errorObject(result.errorCode, result.message, result.hint);
    QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("path"), result.newPath}};
    if (!result.oldPath.isEmpty())
        answer.insert(QStringLiteral("old_path"), result.oldPath);
    // Letter case is ignored here: input "plc_0/fb/a" with the new path "PLC_0/FB/A" adds no
    // input_path, as there is no real difference to report.
    if (!inputPath.isEmpty() && !result.newPath.isEmpty()
        && inputPath.compare(result.newPath, Qt::CaseInsensitive) != 0)
        answer.insert(QStringLiteral("input_path"), inputPath);
    if (!result.hint.isEmpty())
        answer.insert(QStringLiteral("hint"), result.hint);
    mergeObject(answer, result.details);
    return answer;
}

void putResolvedPathFields(QJsonObject &answer, const AiFrameResolveResult &resolved)
{
    // framePath is filled by a successful resolve; the resolution's path stands in when it is
    // empty.
    const QString path = resolved.framePath.isEmpty() ? canonicalPluginFramePath(resolved.resolution.path)
                                                      : resolved.framePath;
    answer.insert(QStringLiteral("path"), path);
    // A case variant counts as another path (the model learns the spelling); two
    // forms of one plug-in frame path do not.
    if (resolved.resolution.changed && resolved.requestedPath != path
        && canonicalPluginFramePath(resolved.requestedPath) != path) {
        answer.insert(QStringLiteral("input_path"), resolved.requestedPath);
        answer.insert(QStringLiteral("resolved_path"), path);
    }
}

// For JSON content the answer holds a real object where possible, so the model does not have to
// read JSON escaped inside a string.
void putContentField(QJsonObject &answer, const QString &content, const QString &mediaType, bool truncated)
{
    if (mediaType.compare(QLatin1String("json"), Qt::CaseInsensitive) != 0) {
        answer.insert(QStringLiteral("content"), content);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    // Just a whole, valid object is embedded. An array such as [1, 2], or text cut off in the
    // middle so that it no longer parses, stays a string and nothing of it is lost.
    if (error.error == QJsonParseError::NoError && document.isObject())
        answer.insert(QStringLiteral("content"), document.object());
    else
        answer.insert(QStringLiteral("content"), content);
    if (truncated)
        answer.insert(QStringLiteral("truncated"), true);
}

QString ambiguousPathText(const ToolPathResolution &resolution, const QString &input)
{
    return compactJson(ToolUtil::ambiguousPathJson(resolution, input));
}

// A blank comment counts as done and leaves the present one unchanged, so this cannot be used to
// clear it. False means there was a comment to set but the frame cannot hold one.
bool setBlockComment(Framebase *frame, const QString &comment)
{
    const QString trimmed = comment.trimmed();
    if (trimmed.isEmpty())
        return true;
    // The cast also gives null for a null frame, so one test covers both a missing frame and one
    // of another type.
    auto *block = dynamic_cast<userfunbase *>(frame);
    if (!block)
        return false;
    block->comment = trimmed;
    return true;
}

} // namespace AiFrameToolOps
