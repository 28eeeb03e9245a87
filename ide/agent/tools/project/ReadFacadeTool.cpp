#include "ReadFacadeTool.h"

#include "AiFrameToolOps.h"
#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolJson.h>
#include <agent/tools/ToolNames.h>
#include <agent/tools/ToolUtil.h>

#include <agent/AgentV2Util.h>
#include <agent/attachments/AttachDocSidecar.h>
#include <agent/attachments/refs/AttachmentRefs.h>
#include <frames/Framebase.h>
#include <hardware/peerexchange/PeerExchangeConfig.h>

#include <QCoreApplication>
#include <QMimeDatabase>

namespace {

constexpr int kContentLimit = 50000;

QString tr(const char *text)
{
    return QCoreApplication::translate("ReadFacadeTool", text);
}

int intArgument(const QJsonObject &arguments, const char *key)
{
    return arguments.value(QLatin1String(key)).toInt(0);
}

QStringList idList(const QJsonObject &arguments)
{
    QStringList ids;
    auto add = [&ids](const QString &raw) {
        const QString id = raw.trimmed();
        if (!id.isEmpty() && !ids.contains(id, Qt::CaseInsensitive))
            ids.append(id);
    };
    const QJsonValue list = arguments.value(QStringLiteral("ids"));
    if (list.isArray()) {
        for (const QJsonValue &value : list.toArray())
            add(value.toString());
    } else {
        add(list.toString());
    }
    add(arguments.value(QStringLiteral("id")).toString());
    return ids;
}

bool looksLikeFilesystemPath(const QString &path)
{
    if (path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//")))
        return true;
    return path.size() > 2 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':')
           && (path.at(2) == QLatin1Char('/') || path.at(2) == QLatin1Char('\\'));
}

bool isEthernetIpMasterPath(const QString &raw)
{
    QString path = raw.trimmed();
    const int hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        path.truncate(hash);
    const QStringList parts = ToolUtil::normalizePath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    auto is = [&parts](int i, const char *text) {
        return parts.at(i).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    };
    if (parts.size() == 3)
        return is(1, "plugins") && is(2, "EthernetIP_Master");
    if (parts.size() == 4)
        return is(1, "plugins") && is(2, "EthernetIP_Master") && is(3, "EthernetIP_Master");
    return false;
}

bool isHmiDocumentPath(const QString &raw)
{
    const int hash = raw.indexOf(QLatin1Char('#'));
    const int kind = AgentV2Util::parseHmiPath(hash < 0 ? raw : raw.left(hash)).kind;
    return kind == 4 || kind == 6 || kind == 8;
}

} // namespace

QString ReadFacadeTool::name() const
{
    return ToolNames::Read;
}

QString ReadFacadeTool::displayName() const
{
    return QCoreApplication::translate("QObject", "Read");
}

QString ReadFacadeTool::execute(const QJsonObject &arguments)
{
    if (!toolArgHasText(arguments, QStringLiteral("path")))
        return AiFrameToolOps::missingParamsText({QStringLiteral("path")},
                                                 tr("Use Glob first to find available paths"));
    const QString path = arguments.value(QStringLiteral("path")).toString().trimmed();
    const int startLine = qMax(1, arguments.contains(QStringLiteral("offset")) ? intArgument(arguments, "offset") : 1);
    const int endArgument = intArgument(arguments, "end_line");
    const int limit = intArgument(arguments, "limit");
    const int endLine = endArgument > 0 ? endArgument : limit > 0 ? startLine + limit - 1 : 0;

    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return readExternal(path, startLine, endLine);
    if (path.startsWith(QLatin1String("folder:"), Qt::CaseInsensitive))
        return AiFrameToolOps::errorText(
            QStringLiteral("read_path_is_folder"),
            tr("This path is a folder reference, not a file; Read cannot return folder content."),
            tr("Use ListAttachFolder(path=\"%1\") to list its entries, then Read one of the file: paths.").arg(path));
    if (looksLikeFilesystemPath(path))
        return AiFrameToolOps::errorText(
            QStringLiteral("external_path_needs_file_scheme"),
            tr("This looks like an external filesystem path. To read it, prefix with 'file:' (e.g. file:%1). Project "
               "editor content uses project-relative paths (find them via Glob).")
                .arg(path),
            tr("Attached requirement/spec files are already injected into context — you usually do not need to Read "
               "them by path."));
    return readFrame(path, startLine, endLine, idList(arguments));
}

QString ReadFacadeTool::readFrame(const QString &path, int startLine, int endLine, const QStringList &ids)
{
    const ProjectMag *project = ToolUtil::projectMag(context());
    if (!project)
        return AiFrameToolOps::noProjectText();
    const AiFrameResolveResult resolved = AiFrameToolOps::resolveFrame(project, path);
    if (!resolved.ok)
        return AiFrameToolOps::resolveErrorText(resolved);
    Framebase *frame = resolved.target.frame;
    const AiFrameCapabilities capabilities = frame->aiCapabilities();
    if (!capabilities.canRead)
        return AiFrameToolOps::errorText(QStringLiteral("ai_read_not_supported"),
                                         tr("This path does not support AI read"));
    AiFrameContext frameContext = AiFrameToolOps::readContext(capabilities, resolved, context());
    frameContext.ids = ids;
    const bool whole = capabilities.contentShape == QLatin1String("ld") || !ids.isEmpty() || isHmiDocumentPath(path)
                       || isEthernetIpMasterPath(path);
    const AiFrameReadResult read =
        whole ? frame->aiReadContent(1, 0, frameContext) : frame->aiReadContent(startLine, endLine, frameContext);
    if (!read.ok)
        return AiFrameToolOps::errorText(read.errorCode, read.errorMessage);

    QJsonObject answer{{QStringLiteral("ok"), true}};
    AiFrameToolOps::putResolvedPathFields(answer, resolved);
    const QString kind = read.contentKind.isEmpty() ? capabilities.contentShape : read.contentKind;
    QString content = withoutRootKey(read.content);
    const bool truncated = content.size() > kContentLimit;
    if (truncated)
        content.truncate(kContentLimit);
    AiFrameToolOps::putContentField(answer, content, kind, truncated);
    if (kind.compare(QLatin1String("json"), Qt::CaseInsensitive) != 0) {
        answer.insert(QStringLiteral("start_line"), read.firstLine);
        answer.insert(QStringLiteral("end_line"), read.lastLine);
        answer.insert(QStringLiteral("total_lines"), read.totalLines);
        answer.insert(QStringLiteral("truncated"), truncated);
    }
    AiFrameToolOps::mergeObject(answer, read.metadata);
    return compactJson(answer);
}

QString ReadFacadeTool::readExternal(const QString &path, int startLine, int endLine)
{
    QString local = path.mid(5).trimmed();
    if (local.startsWith(QLatin1String("//")))
        local = localPathOfFileRef(path);
    const QFileInfo file(local);
    if (!file.exists() || !file.isFile())
        return AiFrameToolOps::errorText(QStringLiteral("external_file_not_found"),
                                         tr("External file does not exist or is not a regular file"));
    // The text goes to the model's provider: only what the user attached to this turn.
    if (!isPathAttached(file.absoluteFilePath(), context()->scratch)
        && !isUnderFolder(file.absoluteFilePath(), AttachDocSidecar::cacheDir()))
        return AiFrameToolOps::errorText(
            QStringLiteral("external_file_not_attached"),
            tr("This file is not among the files or folders attached to this turn."),
            tr("Ask the user to attach the file (or its folder) to the chat, then Read it again."));
    const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
    if (isRasterImageMime(mime) || isRasterImageFile(file))
        return AiFrameToolOps::errorText(
            QStringLiteral("external_binary_not_readable"),
            tr("Images cannot be read with Read. If this path is already image content in the request, do not load "
               "it again; otherwise call ViewAttachImage(paths=[\"%1\"]).")
                .arg(path));
    if (mime.startsWith(QLatin1String("video/")) || mime.startsWith(QLatin1String("audio/")))
        return AiFrameToolOps::errorText(QStringLiteral("external_binary_not_readable"),
                                         tr("Audio and video file: paths cannot be read with Read"));
    QString error;
    const QString text = withoutRootKey(AttachDocSidecar::loadText(file, nullptr, &error));
    if (text.isEmpty() && !error.isEmpty())
        return AiFrameToolOps::errorText(QStringLiteral("external_file_open_failed"), error);

    const QStringList lines = text.split(QLatin1Char('\n'));
    QString content;
    bool truncated = false;
    int lastSelected = 0;
    for (int number = 1; number <= lines.size(); ++number) {
        if (number < startLine || (endLine > 0 && number > endLine) || truncated)
            continue;
        lastSelected = number;
        const QString line = lines.at(number - 1) + QLatin1Char('\n');
        if (content.size() + line.size() > kContentLimit) {
            content += line.left(kContentLimit - content.size());
            truncated = true;
        } else {
            content += line;
        }
    }
    const int total = lines.size();
    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("path_kind"), QStringLiteral("external")},
                       {QStringLiteral("read_only"), true},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("resolved_path"), file.absoluteFilePath()},
                       {QStringLiteral("mime"), mime},
                       {QStringLiteral("size_bytes"), double(file.size())},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("start_line"), startLine},
                       {QStringLiteral("end_line"), qMax(startLine - 1, lastSelected)},
                       {QStringLiteral("total_lines"), total},
                       {QStringLiteral("truncated"), truncated || (endLine > 0 && endLine < total)},
                       {QStringLiteral("hint"),
                        tr("External file is read-only. Use offset/limit/end_line to inspect more ranges.")}};
    return compactJson(answer);
}
