#pragma once

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolJson.h>
#include <frames/ProgramEditorFrame.h>
#include <project/tests/ProjectFixture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

class HmiManagerFrame;
class ModbusConfig;
class PLC_Project;

// A program block whose AI contract works on its text, as the program
// editor adapters do: reads by line window, writes, patches by replacement
// (a patch leaving "END_FUNCTION_BLOCK" out is refused), lints lines that
// hold "WARN" or "ERR", and deletes itself from its manager.
class AiTextBlock : public ProgramEditorFrame
{
    Q_OBJECT
public:
    AiTextBlock(PLC_Project *plc, ProjectMag *project, int programType, const QString &kind, const QString &text);

    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFramePatchResult aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context) override;
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;
    AiFrameLintResult aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context) override;

    QString kind;
    QString text;
    QJsonObject nextWriteData;
    QString nextWriteHint;
    QList<bool> guidanceAsked;
    QList<QStringList> idsAsked;
    int lintCalls = 0;
};

// The project the tools work on, in a temporary folder: PLC_0 with a ladder
// Main, the ST function block Motor (calling TON), the ladder function block
// Valve, a user variable table, the structure type Recipe and an empty one,
// a Modbus TCP master table with three commands, a hardware configuration
// and an HMI with the screen Home; the stand-alone HMI device HMI_1. Tool
// calls go through the executor as the chat pane's tool test mode does.
class ProjectToolsFixture : public ProjectFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs after the project is made, before its PLC is.
    virtual void beforePlc() {}

    QJsonObject call(const QString &tool, const QJsonObject &arguments);
    QString callText(const QString &tool, const QJsonObject &arguments);
    AiTextBlock *addTextBlock(SubsManager *manager, const QString &name, const QString &kind, const QString &text);

    static QStringList paths(const QJsonArray &items);
    static QJsonObject entryOf(const QJsonArray &items, const QString &path);

    ToolExecutor executor;
    ToolContext *context = nullptr;
    PLC_Project *plc = nullptr;
    AiTextBlock *motor = nullptr;
    AiTextBlock *valve = nullptr;
    ModbusConfig *modbus = nullptr;
    HmiManagerFrame *hmi = nullptr;
    HmiManagerFrame *deviceHmi = nullptr;
};

// The lines of a Structured Text function block named Motor.
QString motorSource();
