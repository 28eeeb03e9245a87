#pragma once

#include "Framebase.h"
#include "IProgramEditor.h"
#include <plcmodel/userfunbase.h>

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QTimer;
class QToolBar;

// The frame of a program block (main program, sub-program, function block,
// function, interrupt program). It hosts the editor of the block's language,
// forwards the frame operations to it and stores the block in its info file
// and program files.
class ProgramEditorFrame : public Framebase, public userfunbase
{
    Q_OBJECT
public:
    ProgramEditorFrame(PLC *plc, ProjectMag *projectMag, int programType, QWidget *parent = nullptr);
    ~ProgramEditorFrame() override;

    void initializeEditor();
    // The block's editor; one a load left to its first use is built and reads the block's files here.
    IProgramEditor *editor() const;
    // Whether the editor exists, without building one a load left to its first use.
    bool editorBuilt() const { return m_editor != nullptr; }
    // Whether the block has an editor or the content of one put off, without building it.
    bool hasContent() const { return m_deferredLoad || m_editor; }
    // The content the build compiles: the editor's document, or the one read without an editor for a block
    // whose editor the open put off; null without either.
    ProgramDocument *document() const;
    PLC_Project *plcProject() const;
    void setOwnerPlc(PLC *plc);
    QWidget *editorWidget() const;

    // Framebase
    QString compile(bool *error, PLC_Project *plc, int mode) override;
    int uploadFromDevice() override;
    int downloadToDevice() override;
    void releaseResources() override;
    void setMonitor(bool on) override;
    void copy() override;
    void paste() override;
    void cut() override;
    void print() override;
    void deleteItem() override;
    void refreshMonitorView(const std::vector<PLC_VAR_PTR> *values) override;
    void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override;
    bool isPasswordProtected() const override { return !passwordHash.isEmpty(); }
    void setFolderPath(const QString &path) override { userfunbase::setFolderPath(path); }
    QString fullPath(bool withName = true) const override { return userfunbase::fullPath(withName); }
    void showFrame(const QString &text) override;
    QString name() const override { return m_name; }
    QString title() const override { return m_name; }
    void setNameAndTitle(const QString &name, const QString &title) override;
    QWidget *paletteWidget() const override;
    QList<QWidget *> toolBars() const override;
    void setVisible(bool visible) override;
    // The assistant's contract: ST blocks as merged source lines, ladder blocks as LD AI JSON.
    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFramePatchResult aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context) override;
    // Destroys this frame when it succeeds.
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;
    AiFrameLintResult aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context) override;
    // The whole content: the ST text, or the ladder's network export.
    QString aiContentText(const AiFrameContext &context) override;

    // userfunbase
    std::vector<PLC_VAR_PTR> variables() const override;
    QList<BlockCall> blockCalls() const override;
    QString compile(bool *error) override { return compile(error, nullptr, 0); }
    void setName(const QString &text) override { m_name = text; }

    // A block's variables in the order its callers and the build number them: inputs, in-outs, outputs, the
    // others, each numbered but the constants; a reference that cannot be passed back is refused, reported
    // under the block.
    static std::vector<PLC_VAR_PTR> interfaceOrder(const std::vector<PLC_VAR_PTR> &source, const QString &plcName,
                                                   const QString &blockPath);
    QString filePath() const;
    static QString languageExtension(int language);
    // Why the block file relative names below base is not read, or nothing.
    static QString refusedBlockFile(const QString &base, const QString &relative);
    QString locationText() const;
    void setReadOnly(bool on);
    bool isLocked() const { return m_locked; }
    bool hasSourceFile() const { return !srcFile.isEmpty(); }
    void setEditorToolsHidden(bool hide);
    // The text taken as the block's content; the reason it was not, empty when it was.
    QString setProgramLines(const QStringList &lines);
    void appendProgramLines(const QStringList &lines);
    int filledProgramParts() const;
    void setVariables(const std::vector<PLC_VAR_PTR> &vars);
    void resetContent();
    int fcReturnType() const;
    void setFcReturnType(int kind);
    PLC_VAR_PTR findVariable(const QString &name, int typeKind) const;
    void clearStepMarker();
    void showStepMarker(int line);
    bool isMonitoring() const { return m_monitoring; }
    // A text put off names the blocks it calls by their names, which a change of a path leaves as they are.
    int replaceCallPath(const QString &oldPath, const QString &newPath)
    {
        return !m_deferredLoad && editor() ? editor()->replaceCallPath(oldPath, newPath) : 0;
    }
    // What the assistant reads and lints: the whole text, the line its body starts at, the variables of the
    // block's panel and the block compiled against its PLC, from the content of an editor put off.
    QString sourceText() const;
    int bodyStartLine() const;
    std::vector<PLC_VAR_PTR> panelVariables() const;
    ProgramCompileDiagnostics compileDiagnostics();
    // What the editor of a block put off would show: its body, its declaration text and its variable panel's
    // page (0 the table, 1 the text); none once the editor is built.
    struct PutOffText
    {
        QString body;
        QString declarations;
        int panelPage = 0;
    };
    std::optional<PutOffText> putOffText() const;

    // The block's program file, variable files and other files of the same
    // base name below the base folder, never an info file.
    QStringList programFiles(const QString &baseFolder) const;
    // Block files: the info file, then the program files. A failure is shown
    // to the user and answers false; a save never writes outside the base
    // folder. While a project is read, its summary tells of a block that
    // failed to load instead of a box of its own; refusal then names a file
    // that was not read for what it is (not a regular file, too large).
    bool writeInfoFile(const QString &baseFolder);
    // The files a read of the block looks at, by their paths below the project folder, with the bytes a save
    // of it writes now (a null array for one the save does not write); none when it cannot tell. The save goes
    // to memory; what of it is written in place goes below scratchFolder, a private folder.
    std::optional<QMap<QString, QByteArray>> filesAsSaved(const QString &scratchFolder);
    // True when baseFolder holds each of files as given and none given as null: a read of the block there
    // changes nothing. On any thread.
    static bool folderHoldsFiles(const QString &baseFolder, const QMap<QString, QByteArray> &files);
    bool saveToFolder(const QString &baseFolder, bool omitUnbuilt);
    enum class LoadFailure { Shown, LeftToCaller };
    bool loadFromFile(const QString &baseFolder, LoadFailure failure = LoadFailure::Shown, QString *refusal = nullptr);
    ProgramEditorFrame *copyBlock() const;

    qint16 irqId = -1;
    QString srcFile;

signals:
    void breakpointsChanged();
    void signalModfiyFBvars_value(QString symbol, QByteArray modifyvalue);
    void conditionalBreakpointRequested(int line);
    // The variable panel of a monitor copy asks to write its selected rows.
    void modifySelectionRequested();
    void debugStepOverRequested();
    void debugStepRunRequested();
    void debugStepIntoRequested();
    void debugStepOutRequested();

public slots:
    void onVarChanged();
    void onDebugStepOverAction();
    void onDebugStepRunAction();
    void onDebugStepIntoAction();
    void onDebugStepOutAction();
    void onStepOverActionDebounced();
    void onRunActionDebounced();
    void onStepIntoActionDebounced();
    void onStepOutActionDebounced();

public:
    QToolBar *debugToolBar() const { return m_debugToolBar; }
    QAction *stepAction() const { return m_stepAction; }

private:
    void createDebugToolBar();
    void updateDebugActions();
    void emitStepRequest(void (ProgramEditorFrame::*request)());
    bool openProgram(const QString &baseFolder);
    QTimer *makeDebounceTimer(void (ProgramEditorFrame::*slot)());

    void buildDeferredEditor();
    void applyInfo(int fcReturn, int varIndex);
    // The content of a block whose editor is put off, read at its first reader; null once the editor is built.
    ProgramContent *deferredContent() const;
    bool saveDeferredProgram(const QString &path) const;
    // The program file and return type of a block whose editor is still put off, changed; its content read anew.
    void changeDeferredProgram(const QByteArray &program, int fcReturn);
    void dropDeferredLoad();

    // What a load left for the editor to read when it is first built.
    struct DeferredLoad
    {
        QByteArray program;
        int fcReturn = 0;
        int varIndex = 0;
    };
    std::optional<DeferredLoad> m_deferredLoad;
    mutable std::unique_ptr<ProgramContent> m_deferredContent;
    std::unique_ptr<IProgramEditor> m_editor;
    bool m_locked = false;
    bool m_monitoring = false;
    QToolBar *m_debugToolBar = nullptr;
    QAction *m_stepAction = nullptr;
    QAction *m_stepIntoAction = nullptr;
    QAction *m_stepOutAction = nullptr;
    QAction *m_goOnAction = nullptr;
    QTimer *m_runTimer = nullptr;
    QTimer *m_stepOverTimer = nullptr;
    QTimer *m_stepIntoTimer = nullptr;
    QTimer *m_stepOutTimer = nullptr;
};

// The info file of a frame below a base folder: its full path and ".info".
QString infoFileName(const ProgramEditorFrame *frame);
