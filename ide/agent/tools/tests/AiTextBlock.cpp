/*
 * Test block that keeps its program as a plain string and answers the AI calls from it, so tools
 * can be run against predictable results. Writes and accepted patches change the string and then
 * copy it into the test editor, keeping both in step. Some members record what callers asked for,
 * such as catalog flags, ids and lint runs, while nextWriteData and nextWriteHint let a test
 * choose what a write reports.
 */
#include "AiTextBlock.h"

#include <frames/tests/TestProgramEditor.h>

#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

AiTextBlock::AiTextBlock(PLC_Project *plc, ProjectMag *project, int programType, const QString &kind,
                         const QString &text)
    : ProgramEditorFrame(plc, project, programType), kind(kind), text(text)
{
}

AiTextBlock *AiTextBlock::addTo(SubsManager *manager, PLC_Project *plc, ProjectMag *project, const QString &name,
                                const QString &kind, const QString &text)
{
    auto *block = new AiTextBlock(plc, project, 3, kind, text);
    block->setNameAndTitle(name, name);
    block->setFolderPath(manager->pathPrefix());
    block->setLanguage(kind == QLatin1String("st") ? 1 : 0);
    // The editor has to exist before the text can be stored in it, and the manager receives the
    // block only once it is fully set up.
    block->initializeEditor();
    block->storeInEditor();
    manager->adoptBlock(block);
    return block;
}

void AiTextBlock::storeInEditor()
{
    // Does nothing when there is no editor or it is not a TestProgramEditor; the text then lives
    // in the block alone.
    if (auto *testEditor = dynamic_cast<TestProgramEditor *>(editor()))
        testEditor->program = text;
}

AiFrameCapabilities AiTextBlock::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = capabilities.canWrite = capabilities.canPatch = capabilities.canDelete = true;
    capabilities.offersCatalog = true;
    capabilities.contentShape = kind;
    return capabilities;
}

AiFrameReadResult AiTextBlock::aiReadContent(int startUnit, int endUnit, const AiFrameContext &context)
{
    // Recorded on each read, so a test can check which reads asked for guidance and with which
    // ids.
    guidanceAsked << context.includeCatalog;
    idsAsked << context.ids;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int first = qMax(1, startUnit);
    const int last = endUnit <= 0 ? lines.size() : qMin(endUnit, lines.size());
    AiFrameReadResult read;
    read.ok = true;
    read.contentKind = kind;
    // The lower bound of 0 matters for a reversed window: start 4 and end 2 would give a length of
    // -1, which mid() takes as "everything to the end".
    read.content = lines.mid(first - 1, qMax(0, last - first + 1)).join(QLatin1Char('\n'));
    read.firstLine = first;
    read.lastLine = last;
    read.totalLines = lines.size();
    if (context.includeCatalog)
        read.metadata.insert(QStringLiteral("guidance"), QStringLiteral("%1 editing rules").arg(kind));
    return read;
}

AiFrameWriteResult AiTextBlock::aiWriteContent(const QString &content, const AiFrameContext &)
{
    text = content;
    storeInEditor();
    AiFrameWriteResult result;
    result.ok = true;
    // The preset data and hint are not cleared, so later writes report them again until the test
    // changes them.
    result.data = nextWriteData;
    result.hint = nextWriteHint;
    return result;
}

AiFramePatchResult AiTextBlock::aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &)
{
    AiFramePatchResult result;
    const QString oldString = patchArgs.value(QStringLiteral("old_string")).toString();
    const QString newString = patchArgs.value(QStringLiteral("new_string")).toString();
    // Only the first occurrence is replaced, which is why the count reported below is 1. An empty
    // old_string is refused because indexOf would find it at 0.
    const int at = text.indexOf(oldString);
    if (oldString.isEmpty() || at < 0) {
        result.errorCode = QStringLiteral("old_string_not_found");
        result.errorMessage = QStringLiteral("old_string not found");
        return result;
    }
    // The change is tried on a copy, so a refused patch leaves both text and editor as they were.
    QString changed = text;
    changed.replace(at, oldString.size(), newString);
    if (kind == QLatin1String("st") && !changed.contains(QLatin1String("END_FUNCTION_BLOCK"))) {
        result.errorCode = QStringLiteral("st_syntax_error");
        result.errorMessage = QStringLiteral("line %1: END_FUNCTION_BLOCK expected").arg(changed.count('\n') + 1);
        result.details.insert(QStringLiteral("error_line"), changed.count('\n') + 1);
        return result;
    }
    text = changed;
    storeInEditor();
    result.ok = true;
    result.replacements = 1;
    return result;
}

AiFrameDeleteResult AiTextBlock::aiDeleteFrame(ProjectMag *project)
{
    AiFrameDeleteResult result;
    SubsManager *manager = project->managerForFolder(fullPath(true));
    // Nothing of this block is touched after removeBlock; the result is a local. It fails when no
    // manager owns the folder or the manager refuses.
    result.ok = result.deleted = manager && manager->removeBlock(this);
    return result;
}

AiFrameLintResult AiTextBlock::aiCollectDiagnostics(ProjectMag *, bool doBuild, const AiFrameContext &)
{
    ++lintCalls;
    AiFrameLintResult lint;
    lint.lintSupported = true;
    lint.ok = true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // A line holding both words counts as a warning. Warnings leave ok true, a single error
        // line clears it.
        const bool warning = lines.at(i).contains(QLatin1String("WARN"));
        if (!warning && !lines.at(i).contains(QLatin1String("ERR")))
            continue;
        AiFrameDiagnostic item;
        item.line = i + 1;
        item.column = 1;
        item.length = lines.at(i).size();
        item.severity = warning ? QStringLiteral("warning") : QStringLiteral("error");
        item.message = lines.at(i).trimmed();
        lint.diagnostics << item;
        if (warning)
            lint.warnings << item.message;
        else
            lint.ok = false;
    }
    // A flag more than a count: three error lines still give 1.
    if (doBuild)
        lint.details.insert(QStringLiteral("build_errors"), lint.ok ? 0 : 1);
    return lint;
}
