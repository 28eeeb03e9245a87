/*
 * Collects what the assistant's read calls return for a project's frames and packs it into two
 * JSON objects, one for ladder blocks and one for JSON-shaped frames. Both builders walk the
 * frames found by treeFrames, read each through aiReadContent and store the result under its
 * normalized path, so a later entry with the same key replaces the earlier one. A frame that
 * cannot be read or has blank content is left out without an error, so a missing key does not
 * prove that the frame was missing.
 */
#include "AiBackupSidecars.h"

#include <agent/backup/reads/BackupArchiveReads.h>
#include "TreePathMerge.h"

#include <agent/base/ToolPaths.h>
#include <frames/AiFrameAccess.h>
#include <frames/AiFrameRecords.h>
#include <frames/ProgramEditorFrame.h>
#include <project/ProjectTree.h>
#include <project/TreeItemData.h>

namespace {

QList<Framebase *> treeFrames(ProjectMag *project)
{
    QList<Framebase *> frames;
    for (QTreeWidgetItem *item : ProjectTree::allItems(projectTreeOf(project))) {
        const treeItemData *data = ProjectTree::itemData(item);
        // Several tree items may point to the same frame; it is taken once, at its first place in
        // the tree.
        if (data && data->kind == 5 && data->frame && !frames.contains(data->frame))
            frames.append(data->frame);
    }
    return frames;
}

QJsonObject sidecar(const char *kind, const QJsonObject &frames)
{
    return QJsonObject{{QStringLiteral("schema_version"), 1}, {QStringLiteral("kind"), QLatin1String(kind)},
                       {QStringLiteral("frames"), frames}};
}

void addJsonEntry(QJsonObject &frames, const QString &key, const AiFrameReadResult &read)
{
    // Callers need not check the key or the read: an empty key, a failed read and blank content
    // all end here.
    if (key.isEmpty() || !read.ok || read.content.trimmed().isEmpty())
        return;
    frames.insert(key, QJsonObject{{QStringLiteral("path"), key},
                                   {QStringLiteral("content_shape"), QStringLiteral("json")},
                                   {QStringLiteral("content"), read.content}});
}

} // namespace

QJsonObject buildAiLdSidecar(ProjectMag *project)
{
    QJsonObject frames;
    for (Framebase *frame : treeFrames(project)) {
        auto *block = qobject_cast<ProgramEditorFrame *>(frame);
        if (!block || block->language() != 0 || block->isPasswordProtected())
            continue;
        const QString key = normalizeToolPath(frame->fullPath(true));
        if (key.isEmpty())
            continue;
        AiFrameContext context;
        context.includeCatalog = false;
        const AiFrameReadResult read = frame->aiReadContent(1, 0, context);
        if (!read.ok || read.content.trimmed().isEmpty())
            continue;
        // The line range is stored beside the total, so a reader can tell whether the content is
        // the whole block. A first line below 1 is raised to 1.
        QJsonObject entry{{QStringLiteral("path"), key},
                          {QStringLiteral("content_shape"), QStringLiteral("ld")},
                          {QStringLiteral("content"), read.content},
                          {QStringLiteral("start_line"), qMax(1, read.firstLine)},
                          {QStringLiteral("end_line"), read.lastLine},
                          {QStringLiteral("total_lines"), read.totalLines}};
        // Variables come from the read's metadata, and the key is absent rather than blank when
        // there are none.
        const QString vars = read.metadata.value(QStringLiteral("vars")).toString();
        if (!vars.trimmed().isEmpty())
            entry.insert(QStringLiteral("vars"), vars);
        frames.insert(key, entry);
    }
    return sidecar("ai_ld_backup", frames);
}

QJsonObject buildAiJsonSidecar(ProjectMag *project)
{
    QJsonObject frames;
    for (Framebase *frame : treeFrames(project)) {
        if (frame->isPasswordProtected())
            continue;
        if (auto *tables = dynamic_cast<UserVarTabAccess *>(frame)) {
            // The raw path serves to cut the tab's name off, the normalized one to build the key.
            // With the frame "P/Vars", the tab path "P/Vars/In/Out" gives "In/Out"; taking the
            // part after the last '/' would leave only "Out", so that is just the fallback for
            // paths outside the frame.
            const QString container = frame->fullPath(true) + QLatin1Char('/');
            const QString base = normalizeToolPath(frame->fullPath(true));
            for (const QString &tabPath : tables->listUserVarTabCanonicalPaths()) {
                // A tab text may itself hold '/'.
                const QString tab = (tabPath.startsWith(container) ? tabPath.mid(container.size())
                                                                   : tabPath.section(QLatin1Char('/'), -1))
                                        .trimmed();
                if (base.isEmpty() || tab.isEmpty())
                    continue;
                AiFrameContext context;
                context.target = tab;
                context.includeCatalog = false;
                addJsonEntry(frames, base + QLatin1Char('/') + tab, frame->aiReadContent(1, 0, context));
            }
            // A frame with variable tabs is stored tab by tab and never as a whole.
            continue;
        }
        if (frame->aiCapabilities().contentShape.compare(QLatin1String("json"), Qt::CaseInsensitive) != 0)
            continue;
        AiFrameContext context;
        context.includeCatalog = false;
        // Asked for only here; the reads of single tabs and of the tag table go without it.
        context.fullContent = true;
        const QString key = normalizeToolPath(frame->fullPath(true));
        addJsonEntry(frames, key, frame->aiReadContent(1, 0, context));
        // An HMI's tag table as its Read gives it, for the review of the turn's tag changes.
        const QString tags = key + QStringLiteral("/tags");
        // The same frame is read a second time with another target and gets its own entry, so
        // "P/Screen" may appear beside "P/Screen/tags".
        if (AgentV2Util::isHmiTagsPath(tags)) {
            AiFrameContext part;
            part.includeCatalog = false;
            part.target = QStringLiteral("tags");
            addJsonEntry(frames, tags, frame->aiReadContent(1, 0, part));
        }
    }
    return sidecar("ai_json_backup", frames);
}
