#pragma once

#include <frames/ProgramEditorFrame.h>

#include <QJsonObject>
#include <QList>
#include <QStringList>

class PLC_Project;
class ProjectMag;
class SubsManager;

// A program block whose AI contract works on its text, as the program
// editor adapters do: reads by line window, writes, patches by replacement
// (a patch leaving "END_FUNCTION_BLOCK" out is refused), lints lines that
// hold "WARN" or "ERR", and deletes itself from its manager. Its writes
// reach its editor, whose program the block's files hold.
class AiTextBlock : public ProgramEditorFrame
{
    Q_OBJECT
public:
    AiTextBlock(PLC_Project *plc, ProjectMag *project, int programType, const QString &kind, const QString &text);
    // A function block of the manager's folder, with an editor of its language.
    static AiTextBlock *addTo(SubsManager *manager, PLC_Project *plc, ProjectMag *project, const QString &name,
                              const QString &kind, const QString &text);

    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFramePatchResult aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context) override;
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;
    AiFrameLintResult aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context) override;
    // The text becomes the editor's program, which the block's files hold.
    void storeInEditor();

    QString kind;
    QString text;
    QJsonObject nextWriteData;
    QString nextWriteHint;
    QList<bool> guidanceAsked;
    QList<QStringList> idsAsked;
    int lintCalls = 0;
};
