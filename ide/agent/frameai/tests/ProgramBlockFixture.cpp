/*
 * Sets up a project with a single PLC named PLC0 and turns each frame operation the agent uses
 * into a plain JSON object that tests can index and print. write, read, patch and lint all go
 * through frameAt, which resolves the tool path afresh on each call, so they keep working after a
 * test swaps the project. plc is a raw pointer and has to be fetched again after such a swap.
 */
#include "ProgramBlockFixture.h"

#include <agent/ldbridge/LdSafeLadderBridge.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/InstructionCatalogue.h>
#include <project/IdePlcServices.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>
#include <st/forms/StEditor.h>
#include <variables/frames/VariableFrames.h>

#include <QJsonArray>
#include <QJsonDocument>

void ProgramBlockFixture::SetUp()
{
    ProjectFixture::SetUp();
    ASSERT_TRUE(loadInstalledCatalogue().isEmpty());
    installVariableFrames();
    registerLadderEditor();
    registerStEditor();
    registerLadderAiCommands();
    // The catalogue, frames and editors are registered before the PLC is added. A failed ASSERT in
    // SetUp makes GoogleTest skip the test body, so tests can use plc unchecked.
    plc = addPlc(*project, QStringLiteral("PLC0"));
    ASSERT_NE(plc, nullptr);
}

void ProgramBlockFixture::TearDown()
{
    // The project is destroyed while the frames and the catalogue are still registered; plc must
    // not be used after this.
    project.reset();
    uninstallVariableFrames();
    InstructionCatalogue::clear();
    ProjectFixture::TearDown();
}

ProgramEditorFrame *ProgramBlockFixture::stBlock(const QString &name, const QString &source)
{
    ProgramEditorFrame *block = addBlock(plc->getFBs(), name, 1);
    EXPECT_TRUE(block && block->editor());
    // A null source leaves the new block as addBlock made it, for tests that write it through the
    // agent afterwards. An empty but non-null string still sets the text, to one empty line.
    if (block && !source.isNull())
        block->setProgramLines(source.split('\n'));
    return block;
}

ProgramEditorFrame *ProgramBlockFixture::frameAt(const QString &path) const
{
    ToolPathTarget target;
    // An empty string from resolveToolPath means success. A wrong path records a failure but the
    // test runs on, so callers have to handle a null frame.
    EXPECT_EQ(project->resolveToolPath(path, target), QString()) << path.toStdString();
    return qobject_cast<ProgramEditorFrame *>(target.frame);
}

QJsonObject ProgramBlockFixture::write(const QString &path, const QString &content) const
{
    ProgramEditorFrame *frame = frameAt(path);
    // The object returned here has no ok key, so ["ok"].toBool() reads false and the test fails on
    // its own check instead of on a null pointer.
    if (!frame)
        return {{"error", "no frame"}};
    const AiFrameWriteResult r = frame->aiWriteContent(content, AiFrameContext());
    return {{"ok", r.ok}, {"error", r.errorCode}, {"message", r.message}, {"hint", r.hint}, {"data", r.data}};
}

QJsonObject ProgramBlockFixture::read(const QString &path, int start, int end) const
{
    ProgramEditorFrame *frame = frameAt(path);
    if (!frame)
        return {{"error", "no frame"}};
    // The tests pass 1 and 0 for the whole content, and equal numbers such as 2 and 2 for a single
    // network of Main.
    const AiFrameReadResult r = frame->aiReadContent(start, end, AiFrameContext());
    return {{"ok", r.ok},        {"error", r.errorCode},   {"message", r.errorMessage}, {"content", r.content},
            {"start", r.firstLine}, {"end", r.lastLine}, {"total", r.totalLines},     {"metadata", r.metadata}};
}

QJsonObject ProgramBlockFixture::patch(const QString &path, const QJsonObject &args) const
{
    ProgramEditorFrame *frame = frameAt(path);
    if (!frame)
        return {{"error", "no frame"}};
    const AiFramePatchResult r = frame->aiApplyContentPatch(args, AiFrameContext());
    return {{"ok", r.ok},     {"error", r.errorCode},  {"message", r.errorMessage},
            {"hint", r.hint}, {"data", r.details},     {"replacements", r.replacements}};
}

QJsonObject ProgramBlockFixture::lint(const QString &path, bool build) const
{
    ProgramEditorFrame *frame = frameAt(path);
    if (!frame)
        return {{"error", "no frame"}};
    const AiFrameLintResult r = frame->aiCollectDiagnostics(project.get(), build, AiFrameContext());
    QJsonArray messages;
    for (const BuildMessage &message : r.buildMessages)
        messages.append(QJsonObject{{"severity", message.severity}, {"text", message.text}, {"network", message.network}});
    return {{"ok", r.ok},           {"supported", r.lintSupported}, {"error", r.errorCode},
            {"data", r.details}, {"build_messages", messages}};
}

bool ProgramBlockFixture::callCalcFromMain(const QString &network, const QString &call) const
{
    // The empty old_string replaces whatever the network holds, and variables_st declares calc1 in
    // the same patch as the call that needs it.
    return patch("PLC0/Main", {{"network", network},
                               {"old_string", ""},
                               {"new_string", call},
                               {"variables_st", "VAR\n    calc1 : Calc;\nEND_VAR"}})["ok"]
        .toBool();
}

QString ProgramBlockFixture::startSimulation() const
{
    QStringList output;
    QString error;
    // Both objects have to live through the start: one gathers the build's output, the other the
    // texts of dialogs that open meanwhile.
    BuildMessageCapture capture(&output, nullptr);
    ModalAnswerer answerer;
    if (plc->startVirUvuulation(&error))
        return QString();
    return (QStringList(error) + answerer.texts + output).join('\n');
}
