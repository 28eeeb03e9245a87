#pragma once

#include <frames/IProgramEditor.h>

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

// A small program editor: its program is one text, saved and opened as a
// file, and its variable panel a list the test fills.
class TestProgramEditor : public QWidget, public IProgramEditor
{
public:
    explicit TestProgramEditor(int language, QWidget *parent = nullptr);

    int isTextBased() const override { return m_language == 1 ? 1 : 0; }
    QWidget *widget() override { return this; }
    void gotoLocation(const QString &text) override { locations << text; }
    bool save(const QString &path, bool omitUnbuilt) override;
    void open(const QString &path) override;
    void openProgram(const QByteArray &bytes) override;
    std::vector<PLC_VAR_PTR> panelVariables() const override { return panel; }
    void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override { vars.insert(vars.end(), monitored.begin(), monitored.end()); }
    bool hasVarPanel() const override { return true; }
    int varPanelIndex() const override { return panelIndex; }
    void setVarPanelIndex(int index) override { panelIndex = index; }
    void setFcReturnType(int kind) override { returnType = kind; }
    int fcReturnType() const override { return returnType; }
    void setReadOnly(bool on) override { readOnly = on; }
    bool isReadOnly() const override { return readOnly; }
    void setMonitor(bool on) override { monitoring = on; }
    void insertPaletteEntry(PLCFun *entry) override { inserted.push_back(entry); }
    QList<PaletteBlock> paletteBlocks(int programType) const override { return callable.value(programType); }
    void insertPaletteBlock(const QString &path) override { insertedBlocks << path; }
    int callPathCount(const QString &path) const override { return callPaths.count(path); }
    QString fullSourceText() const override { return m_language == 1 ? program : QString(); }
    int bodyStartLine() const override { return bodyStart; }
    bool resolveBreakpointEntry(BreakpointEntry &entry) override { return steps.contains(entry.line); }
    void addBreakpoint(const BreakpointEntry &entry) override
    {
        if (steps.contains(entry.line))
            breakpoints << entry;
    }
    QList<BreakpointEntry> breakpointEntries() const override { return breakpoints; }
    int replaceCallPath(const QString &oldPath, const QString &newPath) override
    {
        int count = 0;
        for (QString &path : callPaths) {
            if (path == oldPath) {
                path = newPath;
                ++count;
            }
        }
        return count;
    }

    // The boxes set by hand, then one in step for every entry of callPaths.
    QList<CallBoxSite> callBoxSites() const override
    {
        QList<CallBoxSite> sites = boxes;
        for (const QString &path : callPaths) {
            CallBoxSite site;
            site.calledPath = path;
            sites << site;
        }
        return sites;
    }
    QList<BlockCall> blockCalls() const override { return calls; }
    QString setProgramLines(const QStringList &lines) override
    {
        program = lines.join(QLatin1Char('\n'));
        return QString();
    }
    void resetContent() override { program.clear(); }
    AiFrameWriteResult aiWriteFrameContent(const QString &content, const AiFrameContext &) override
    {
        AiFrameWriteResult result;
        result.ok = !content.contains(QLatin1String("refuse"));
        if (result.ok)
            program = content;
        else
            result.errorCode = QStringLiteral("content_refused");
        return result;
    }

    ProgramCompileDiagnostics aiCompileDiagnostics(PLC_Project *) override { return compiled; }

    QString program;
    ProgramCompileDiagnostics compiled;  // what the build lint finds
    QString varText;  // written beside the program as its variable file when set
    std::vector<PLC_VAR_PTR> panel;
    std::vector<PLC_VAR_PTR> monitored;  // what the monitor reads while online
    int bodyStart = 1;  // where the body begins in the merged text
    QSet<int> steps;    // the lines with a compiled step
    QList<BreakpointEntry> breakpoints;
    int panelIndex = 0;
    int returnType = 0;
    bool readOnly = false;
    bool monitoring = false;
    std::vector<PLCFun *> inserted;
    QMap<int, QList<PaletteBlock>> callable;  // the palette's blocks by program type
    QStringList locations;  // every gotoLocation text
    QStringList insertedBlocks;
    QStringList callPaths;  // the paths its call boxes call
    QList<CallBoxSite> boxes;
    QList<BlockCall> calls;

private:
    int m_language;
};

class TestEditorCreator : public IEditorCreator
{
public:
    explicit TestEditorCreator(int language, std::function<void()> onDelete = {})
        : m_language(language), m_onDelete(std::move(onDelete)) {}
    ~TestEditorCreator() override
    {
        if (m_onDelete)
            m_onDelete();
    }
    std::unique_ptr<IProgramEditor> createEditor(QWidget *frame) override;
    int languageType() const override { return m_language; }
    QString name() const override { return QStringLiteral("Test Editor"); }
    QString description() const override { return QStringLiteral("editor of the tests"); }

    int created = 0;

private:
    int m_language;
    std::function<void()> m_onDelete;
};

// Registers test editors for ladder and Structured Text.
void registerTestEditors();
// A block of the program type and language with a test editor, in no project.
class ProgramEditorFrame;
ProgramEditorFrame *newTestBlock(int type, int language, const QString &folder, const QString &name);
TestProgramEditor *testEditor(ProgramEditorFrame *frame);
