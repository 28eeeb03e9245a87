#pragma once

#include <frames/BreakpointEntry.h>
#include <plcmodel/PLC_Var.h>
#include <st/BuildMessage.h>
#include <st/StDiagnostic.h>
#include <st/widget/StCallOutline.h>
#include <st/editor/TreeSitterParser.h>

#include <QHash>
#include <QList>
#include <QPlainTextEdit>
#include <QRect>
#include <QString>
#include <QVector>

#include <functional>
#include <list>
#include <map>
#include <tuple>
#include <vector>

class IProgramEditor;
class PLCFun;
class PLC_Project;
class ProgramEditorFrame;
class ProjectMag;
class QCompleter;
class QHelpEvent;
class QMenu;
class QMimeData;
class QTimer;
class QUndoStack;
class StCodeFormatter;
class userfunbase;

namespace stedit {
class LineNumberArea;
class BreakpointArea;
class FoldArea;
} // namespace stedit

// The result of a form's compile diagnostics; the base widget supports none.
struct StCompileDiagnostics
{
    bool supported = false;
    QStringList messages;
    QStringList notes;
    std::vector<StDiagnostic> diagnostics;
    std::vector<BuildMessage> buildMessages;
};

// One online value drawn after a line in monitor mode.
struct MonitorGhostItem
{
    QRect rect;
    QString name;
    QString label;
    PLC_VAR_PTR variable;
};

// One block keyword (IF, THEN, END_FOR ...) with its nesting colour and its block.
struct KeywordPairToken
{
    int line = 0;
    int column = 0;
    int length = 0;
    int colourIndex = 0;
    int pairId = -1;
};

struct BlockPair
{
    int openLine = 0;
    int closeLine = 0;
    int openColumn = 0;
};

// One dot-separated part of a member access such as a[1]^.b.
struct MemberSegment
{
    QString name;
    bool indexed = false;
    bool dereferenced = false;
};

struct FoldRegion
{
    int startLine = 0;
    int endLine = 0;
};

// The Structured Text code widget every ST form builds on: three gutters (breakpoints, line
// numbers, folds), highlighting and marks as extra selections, completion, folding, comment
// toggling, debugging marks, monitor values and drag and drop of program elements. Mode 1
// PROGRAM, 3 FUNCTION_BLOCK, 4 FUNCTION body, 7 VAR text, 8 TYPE body. Lines that leave the
// widget are 1-based.
class StEditForm : public QPlainTextEdit
{
    Q_OBJECT
    friend class stedit::LineNumberArea;
    friend class stedit::BreakpointArea;
    friend class stedit::FoldArea;
    friend class DocumentUndoCommand;

public:
    StEditForm(int mode, QWidget *parent = nullptr);
    ~StEditForm() override;

    // Own virtual operations of the forms.
    virtual bool prepareMonitorCalls(ProjectMag *project);
    // Parses the source's calls on a worker, before a showing asks for them.
    void prepareCallOutline() { callOutline.prepare(mode, fullSourceText()); }
    virtual void handleTextChanged();
    virtual std::vector<std::tuple<QString, QString, QString>> monitorFbInstanceList() const
    {
        return monitorFbInstances;
    }
    virtual std::list<QString> monitorFunctionCallList() const { return monitorFunctionCalls; }
    virtual QString defaultText() const { return QString(QLatin1String("")); }
    virtual QString fullSourceText() const { return QString(QLatin1String("")); }
    // The reason the text was not taken (the form left as it was), empty when it was.
    virtual QString importText(const QString &text) { (void)text; return QString(); }
    virtual StCompileDiagnostics compileDiagnostics(PLC_Project *plc);
    virtual int lineOffset() const { return mode == 7 ? 1 : 0; }

    int editorMode() const { return mode; }
    TreeSitterParser *syntaxParser() const { return parser; }
    // Made on first use: a project opens with two editors a block, most never completed in.
    QCompleter *codeCompleter() const;
    QWidget *lineNumberGutter() const;
    QWidget *breakpointGutter() const;
    QWidget *foldGutter() const;
    QTimer *highlightDelayTimer() const { return highlightTimer; }
    QTimer *completionDelayTimer() const { return completionTimer; }

    void setOwner(IProgramEditor *editor) { owner = editor; }
    void setVariables(const std::vector<PLC_VAR_PTR> &vars) { variables = vars; }
    void setKnownFunctionBlocks(const std::list<userfunbase *> &blocks) { knownFunctionBlocks = blocks; }
    void setKnownFunctions(const std::list<PLCFun *> &functions) { knownFunctions = functions; }

    void setTextSilently(const QString &text);
    void setEditorReadOnly(bool on);
    void setMonitorMode(bool on);
    bool isMonitorMode() const { return monitorMode; }
    void applyWordWrapSetting();
    void setSyntaxCheckingEnabled(bool on);
    void setBreakpointGutterVisible(bool visible);
    bool isBreakpointGutterVisible() const { return breakpointGutterVisible; }
    void applyMonitorValues(const std::vector<PLC_VAR_PTR> &monitored);
    void refreshMonitorValues(std::vector<PLC_VAR_PTR> monitored);
    QString textOrTemplate() const;
    QList<MonitorGhostItem> ghostValues() const;

    // Folding and document undo.
    bool hasFoldRegion(int line) const { return foldRanges.contains(line); }
    bool isFolded(int line) const { return foldedLines.contains(line); }
    int foldEndLine(int line) const { return foldRanges.value(line, line); }
    QList<int> collapsedStarts() const { return foldedLines; }
    QList<FoldRegion> currentFoldRegions() const { return foldRegions; }
    void toggleFold(int line);
    void unfold(int line);
    void applyFolding();
    void unfoldAtCursor();
    void setUndoStack(QUndoStack *stack);
    QUndoStack *sharedUndoStack() const { return undoStack; }
    void setPendingUndoText(const QString &label) { pendingUndoText = label; }

    // Completion and snippets.
    void insertSnippet(const QString &body);
    void showSnippetPopup(const QString &word);
    QIcon completionIcon(const QString &kind) const;
    static MemberSegment parseMemberSegment(const QString &text);
    QString wordUnderCursor() const;
    // Return in the shown popup takes its row only when one is chosen and differs from the typed
    // word; otherwise the key breaks the line.
    bool returnChoosesCompletion() const;
    QString wordBeforeCursor() const;

    // Highlighting and marks.
    QList<KeywordPairToken> pairTokens() const { return keywordPairTokens.toList(); }
    QList<BlockPair> blockPairList() const { return blockPairs.toList(); }
    QList<QTextEdit::ExtraSelection> visibleSelections() const { return visibleAreaSelections; }
    void setFindScope(int start, int end, bool on);
    void setAiDiffLines(const QHash<int, bool> &deleted, const QHash<int, bool> &added);
    bool isBuiltinWord(const QString &word) const;

    // Breakpoints, code lines, execution line and stepping.
    // `passes`: the code address of each FOR line where a step to the loop's next pass halts.
    void setLineAddressMap(const std::map<int, std::vector<int>> &map, const std::map<int, int> &passes = {});
    std::map<int, std::vector<int>> lineAddressMap() const { return codeLines; }
    const std::map<int, int> &passAddresses() const { return passLines; }
    bool isBreakableLine(int line) const;
    // Where a breakpoint or a step at the line halts: a FOR line at its loop's next pass, any other
    // line at its first code.
    int codeAddressForLine(int line) const;
    BreakpointEntry firstBreakpointEntry() const;
    BreakpointEntry firstStepEntry() const;
    void toggleBreakpointAtLine(int line);
    void setBreakpoint(const BreakpointEntry &entry);
    void removeBreakpoint(int line);
    void setBreakpointEnabled(int line, bool on);
    void clearBreakpoints();
    void disableAllBreakpoints();
    void enableAllBreakpoints();
    QList<BreakpointEntry> breakpoints() const;
    void refreshBreakpointGutter();
    void setExecutionLine(int line);
    int currentExecutionLine() const { return executionLine; }
    bool showExecutionAddress(int address);
    void clearExecutionLine();
    void revealLine(int line);
    void gotoLine(int line);
    QList<BreakpointEntry> stepOverEntries() const;
    QString callTargetAtLine() const;
    QString lineText(int line) const;

    // Commands.
    void breakpointGutterMousePress(QMouseEvent *event);
    void copyWithReference();
    void cutWithReference();
    void pasteFromClipboard();
    bool insertInstructionCall(const PLCFun *def);
    void insertBlockCall(userfunbase *block);
    virtual QString askInstanceName();
    int lineAt(const QPoint &point) const;
    static QString lineReference(const QString &path, int first, int last);
    // Builds the context menu of the text at a viewport point; the caller owns it.
    QMenu *buildContextMenu(const QPoint &viewportPos);
    QMenu *buildBreakpointGutterMenu(int line);

signals:
    void textChangedIncremental(QString fullText);
    void breakpointsChanged();
    void varModifyValueRequested(QString symbol, QByteArray modifyvalue);
    void foldToggled(int line);
    void navigateToSymbolRequested(QString symbolName, int line, int column);
    void addToMonitorRequested(QString symbolName, int line, int column);
    void symbolPicked(QString symbol);
    void addConditionalBreakpointRequested(int line);
    void functionBlockAdded(QString instanceName, QString functionName);
    void showToolTipRequested(QString symbolName, int line, int column, QPoint pos);
    void projectTreeDropped(QString fbPath);

public slots:
    void formatCode();
    void toggleComment();
    void commentSelection();
    void uncommentSelection();
    void highlightPickedSymbol(QString symbol);
    void applySyntaxHighlighting();
    void showCompletions();
    void updateExtraSelections();
    void updateVisibleAreaHighlight();

private slots:
    void updateLineNumberAreaWidth(int newBlockCount);
    void highlightCurrentLine();
    void updateLineNumberArea(QRect rect, int dy);
    void updateBreakpointArea(QRect rect, int dy);
    void updateFoldArea(QRect rect, int dy);
    void insertCompletion(QString completion);
    void onTextChanged();
    void onCursorPositionChanged();
    // Colours what the view shows after it moved, once for each place it moves to.
    void onViewScrolled();
    void toggleBreakpointFromMenu();
    void toggleBreakpointEnabledFromMenu();
    void toggleFoldFromMenu();
    void handleCompletionSelection(QString completion);
    void handleDocumentUndoCommandAdded();
    void onUndoStackDestroyed();
    void highlightAfterDelay();

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    // Asks the user for a new value of a monitored variable; empty when none was entered.
    virtual QByteArray askMonitorValue(const PLC_VAR_PTR &variable, const QString &name, const QPoint &globalPos);

    IProgramEditor *owner = nullptr;
    int mode;
    QUndoStack *undoStack = nullptr;
    std::vector<PLC_VAR_PTR> variables;
    std::list<userfunbase *> knownFunctionBlocks;
    std::list<PLCFun *> knownFunctions;
    std::vector<std::tuple<QString, QString, QString>> monitorFbInstances;
    std::list<QString> monitorFunctionCalls;

private:
    StCallOutline callOutline;
    bool replaceChangedSpan(const QString &text);
    void parseForHighlighting();
    void applyParsedHighlighting();
    void parseWhileHidden();
    friend class HiddenParseQueue;
    void lineNumberAreaPaintEvent(QPaintEvent *event);
    void breakpointAreaPaintEvent(QPaintEvent *event);
    void foldAreaPaintEvent(QPaintEvent *event);
    void foldAreaMouseMove(QMouseEvent *event);
    void foldAreaLeave();
    void foldAreaMousePress(QMouseEvent *event);
    void setHoveredFold(int start);
    bool hasBreakpointGutter() const;
    ProgramEditorFrame *ownerFrame() const;
    QString wordAtPosition(const QTextCursor &cursor) const;
    bool handleToolTip(QHelpEvent *help);
    void layoutGhostValues();
    void paintGhostValues(QPainter &painter);
    void paintIndentGuides(QPainter &painter);
    bool handleGhostClick(QMouseEvent *e);
    QList<StCompletionItem> memberCandidates(const QString &lineText, int dot) const;
    QList<StCompletionItem> generalCandidates() const;
    void scanKeywordPairs();
    void scanKeywordPairLine(const QString &text, int line, bool *inComment);
    bool isPairKeyword(const QString &text) const;
    QColor pairColor(int index, bool dark) const;
    bool darkBase() const;
    void addPairColourSelections(QList<QTextEdit::ExtraSelection> &out, int first, int last) const;
    void addPairSelectionsAtCursor(QList<QTextEdit::ExtraSelection> &out) const;
    void addLineSelections(QList<QTextEdit::ExtraSelection> &out, const QHash<int, bool> &lines,
                           const QColor &colour) const;
    void addSameSymbolSelections(QList<QTextEdit::ExtraSelection> &out) const;
    // The columns (0-based, end excluded) the viewport shows of each long line between first and last
    // (0-based block numbers), by its 1-based line number; a line not listed is coloured whole.
    QHash<int, QPair<int, int>> shownColumnsOfLongLines(int first, int last) const;
    // Whether the characters from column (1-based) on, length of them, are in what is shown of line.
    bool columnsShown(int line, int column, int length) const;
    QList<int> stepCandidates(int x) const;
    QList<BreakpointEntry> toStepEntries(const QList<int> &candidates) const;
    void afterRegion(int s, bool loopFlag, int L, QList<int> &out) const;
    void afterRegionInLoop(int s, bool loopFlag, int ls, int le, QList<int> &out) const;
    void editLinesInOneBlock(const QString &label, const std::function<void(QTextCursor &, int)> &edit,
                             bool reselect);

    stedit::LineNumberArea *lineNumberArea = nullptr;
    stedit::BreakpointArea *breakpointArea = nullptr;
    stedit::FoldArea *foldArea = nullptr;
    TreeSitterParser *parser = nullptr;
    mutable QCompleter *completer = nullptr;
    StCodeFormatter *formatter = nullptr;
    QList<int> foldedLines;
    std::map<int, std::vector<int>> codeLines;
    std::map<int, int> passLines;
    QTimer *highlightTimer = nullptr;
    QTimer *completionTimer = nullptr;
    bool highlighting = false;
    // A hidden editor is parsed in turn with the other hidden ones; its colours, folds and pairs wait until
    // it is shown.
    bool parseBehindText = false;
    bool displayBehindParse = false;
    bool loadingText = false;
    bool breakpointGutterVisible = true;
    bool syntaxCheckingEnabled = true;
    QHash<int, int> foldRanges;
    QList<FoldRegion> foldRegions;
    int hoveredFoldStart = -1;
    bool undoRedoActive = false;
    QString pendingUndoText;
    QList<HighlightRange> highlightSpans;
    QList<HighlightRange> typeLinkSpans;
    QList<QTextEdit::ExtraSelection> visibleAreaSelections;
    // What the last highlight pass saw shown of the long lines: only there do they get selections, each
    // of which costs its editor time along the line.
    QHash<int, QPair<int, int>> shownLongLineColumns;
    // Where the view stood at the last pass a move started: its first block and that block's offset.
    int scrolledTopBlock = -1;
    QPointF scrolledOffset;
    bool findScopeActive = false;
    int findScopeStart = -1;
    int findScopeEnd = -1;
    bool pairColorizationEnabled = true;
    int pairScanCharCount = -1;
    QVector<KeywordPairToken> keywordPairTokens;
    QVector<BlockPair> blockPairs;
    QString pickedSymbol;
    int pickedLine = -1;
    int pickedColumn = -1;
    int executionLine = -1;
    QHash<int, bool> aiDeletedLines;
    QHash<int, bool> aiAddedLines;
    bool monitorMode = false;
    QList<MonitorGhostItem *> monitorGhosts;
};
