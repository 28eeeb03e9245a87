#pragma once

#include "SearchRst.h"

#include <QDockWidget>
#include <QHash>
#include <QModelIndex>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

class FBVarEditForm;
class Framebase;
class FindCmdForm;
class FindFormBase;
class FindStTextForm;
class LDEditbaseForm;
class LDScene;
class PLC_Project;
class ProgramEditorFrame;
class ProjectMag;
class QComboBox;
class QFrame;
class QTextDocument;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QUndoCommand;
class QUndoStack;
class QVBoxLayout;
class ReplaceCmdForm;
class ReplaceStTextForm;
class TypeEditForm;
class VarTreeModel;
class VarTreeView;
class ldeditsForm;

// The dock's contents: only its size hints are its own.
class FindCenterWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {872, 250}; }
    QSize minimumSizeHint() const override { return {520, 220}; }
};

using ReplacePair = QPair<QUndoStack *, QUndoCommand *>;

// Project-wide find and replace: searches ladder cells, ST text, declaration
// text and block definitions, lists the hits and replaces them through the
// undo stacks of the editors that hold them.
class FindDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit FindDockWidget(ProjectMag *project, QWidget *parent = nullptr);
    ~FindDockWidget() override;

    FindStTextForm *findTextForm() const { return m_findText; }
    ReplaceStTextForm *replaceTextForm() const { return m_replaceText; }
    FindCmdForm *findCmdForm() const { return m_findCmd; }
    ReplaceCmdForm *replaceCmdForm() const { return m_replaceCmd; }
    QTableWidget *table() const { return m_table; }
    QComboBox *modeCombo() const { return m_modeCombo; }
    QComboBox *rangeCombo() const { return m_rangeCombo; }
    void setProject(ProjectMag *project) { m_project = project; }

    bool isCmdFind() const;
    bool isTextFind() const;
    bool shouldSearchSoftLabel() const { return isTextFind() && bSoftLabel; }
    bool shouldSearchVarTable() const { return isTextFind() && bVarTable; }
    bool shouldSearchTypeDef() const { return isTextFind() && bTypeDef; }
    bool shouldSearchFbFcDef() const { return isTextFind() && bFbFcDef; }

    // The search itself and its parts.
    SearchRstList searchProject();
    void buildRegExp();
    QList<QPair<Element *, QStringList>> matchCells(ldeditsForm *editor) const;
    QStringList matchInstruction(Element *cell) const;
    QStringList matchOperands(Element *cell) const;
    QList<QPair<Element *, int>> matchFbFcNames(ldeditsForm *editor) const;
    // The replacement rule: false when the text equals the replacement or nothing matched.
    QPair<bool, QString> replaceMatches(const QString &source, const QString &replacement) const;
    // The cell that stands in place of an instruction hit, checked against the PLC; false when refused.
    bool buildReplacementCell(const SearchRst &hit, const QString &replacement, Element **newCell) const;
    // The object and position texts of a row.
    QString objectText(const SearchRst &hit) const;
    QString positionText(const SearchRst &hit) const;
    SearchRstPtr hitOfRow(int row) const;

    QString strFind;
    int nCmdType = -1;
    bool bMatchCase = false;
    bool bWholeWord = false;
    int nRange = 0;
    bool bStCode = true;
    bool bFbFcInLd = true;
    bool bFbFcDef = true;
    bool bSoftLabel = true;
    bool bVarTable = true;
    bool bTypeDef = true;
    QStringList lstHistory;
    QRegularExpression regExp;

public slots:
    void FillTableWidget(const SearchRstList &lstRst);
    static bool isShownInTable(const SearchRst &hit);
    void readTextFindOptions(bool bReplaceForm);
    void OnNextSearchCmd();
    void OnSearchAllCmd();
    void OnNextReplaceSearchCmd();
    void OnReplaceSearchAllCmd();
    void OnNextReplaceCmd();
    void OnReplaceAllCmd();
    void OnNextSearchText();
    void OnSearchAllText();
    void OnNextReplaceSearchText();
    void OnReplaceSearchAllText();
    void OnNextReplaceText();
    void OnReplaceAllText();
    void DoSearchNext();
    void on_comboxSelectType_currentIndexChanged(int index);
    void on_comboBoxCmd_currentIndexChanged(int index);
    void on_tableWidget_itemDoubleClicked(QTableWidgetItem *item);
    void sltRefresh(int nRow);
    void refreshSearchResultRow(int nRow, bool bNavigate);
    void updateBuffer(const std::shared_ptr<SearchRst> &rst);
    void updateTableVarForm(const std::shared_ptr<SearchRst> &rst);
    void updateTypeDefGridForm(const std::shared_ptr<SearchRst> &rst);
    void updateTypeDefStForm(const std::shared_ptr<SearchRst> &rst);
    void updateStEditVarFrom(const std::shared_ptr<SearchRst> &rst);
    void updateStProgramFrom(const std::shared_ptr<SearchRst> &rst);
    void updateRstElement(const std::shared_ptr<SearchRst> &rst);
    ReplacePair replaceOneCmd(int nRow, const QString &strReplace);
    ReplacePair replaceOneLabel(int nRow, const QString &strReplace);
    ReplacePair replaceOneText(int nRow, const QString &strReplace);

protected:
    bool eventFilter(QObject *obj, QEvent *event) override;

private:
    void readCmdForm(FindFormBase *form);
    void readRange();
    void syncTextForms();
    Framebase *currentFrame() const;
    PLC_Project *currentPlc() const;
    bool admits(ProgramEditorFrame *frame) const;
    bool admitsFrame(Framebase *frame, PLC_Project *owner) const;
    // The frame of a hit's path, the user type frames included; none for a protected block.
    Framebase *frameOfPath(const QString &path) const;
    void collectText(SearchRstList &list, QPlainTextEdit *editor, StEditor *stEditor, int kind, const QString &path,
                     const QString &typeName = QString()) const;
    // The hits of a text, none of its editor's pointers set yet.
    SearchRstList textHits(QTextDocument *document, int kind, const QString &path, const QString &source) const;
    // The hits of a block whose editor is put off, in the order its editor's would come.
    void collectPutOffBlock(SearchRstList &list, const std::shared_ptr<PutOffBlockView> &block, const QString &path) const;
    // A put-off block's hit kept while its editor is still put off; moved into the editor built since.
    bool keepsPutOffHit(SearchRst &hit) const;
    // The editor of the block a hit lies in, built for the user's act on it.
    void buildBlockOfHit(const SearchRstPtr &hit);
    void collectDefinitions(SearchRstList &list) const;
    void collectBlockPanel(SearchRstList &list, ProgramEditorFrame *frame, const QString &path) const;
    void collectVarView(SearchRstList &list, VarTreeView *view, const QString &path, const QString &tab,
                        bool labelOnly) const;
    // The hits of a variable table, of a view or of a put-off block's panel.
    void collectVarModel(SearchRstList &list, VarTreeModel *model, VarTreeView *view, const QString &path,
                         const QString &tab, bool labelOnly, const std::shared_ptr<PutOffBlockView> &putOff) const;
    QAbstractItemModel *varModelOf(const SearchRst &hit) const;
    void collectVarFrame(SearchRstList &list, Framebase *frame) const;
    void collectTypeFrame(SearchRstList &list, Framebase *frame) const;
    void collectTypePage(SearchRstList &list, TypeEditForm *page, const QString &path, const QString &typeName) const;
    // The variable frames of every PLC and the user type frames.
    void collectTables(SearchRstList &list) const;
    QModelIndex varCellOf(const SearchRst &hit) const;
    QString tableObjectText(const SearchRst &hit) const;
    QString tablePositionText(const SearchRst &hit) const;
    void selectHitTabPage(QWidget *frame, const QString &tab, const QString &source) const;
    void showTableHit(const SearchRst &hit, const std::function<void(const QTextCursor &, QPlainTextEdit *)> &placeCursor);
    ReplacePair replaceVarCell(const std::shared_ptr<SearchRst> &hit, int nRow, const QString &strReplace);
    ReplacePair replaceTypeHit(const std::shared_ptr<SearchRst> &hit, const QString &strReplace);
    void selectRow(int row);
    int selectedRow() const;
    void replaceAll(bool text);
    // The rows in the order replace all builds their commands.
    QList<int> replaceAllOrder(bool text) const;
    void pushGroups(const QList<QPair<QUndoStack *, QUndoCommand *>> &pairs);
    LDEditbaseForm *networkOf(Element *cell) const;
    ldeditsForm *ladderOfPath(const QString &path) const;
    ReplacePair swapCell(int nRow, Element *oldCell, Element *newCell);
    // The open, unprotected program block a hit lies in.
    ProgramEditorFrame *openBlockOf(const SearchRst &rst) const;
    // The resolved hit of a row unless it cannot be replaced.
    SearchRstPtr replaceableHit(int nRow);

    ProjectMag *m_project;
    FindStTextForm *m_findText = nullptr;
    ReplaceStTextForm *m_replaceText = nullptr;
    FindCmdForm *m_findCmd = nullptr;
    ReplaceCmdForm *m_replaceCmd = nullptr;
    QTableWidget *m_table = nullptr;
    QComboBox *m_modeCombo = nullptr;
    QComboBox *m_rangeCombo = nullptr;
    QSplitter *m_splitter = nullptr;
    QFrame *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_formLayout = nullptr;
    bool bSyncing = false;
    // While replace all builds its commands, none is applied yet: a cell with
    // several hits gets each later command from the copy the earlier one made.
    bool m_collectingSwaps = false;
    QHash<Element *, Element *> m_pendingCopies;
    QHash<Element *, LDScene *> m_pendingScenes;
    // Block variable names that commands built but not yet applied will take.
    QHash<const QAbstractItemModel *, QStringList> m_pendingNames;
    // Per block path, the old names of those variables (lower case) and their new ones.
    QHash<QString, QHash<QString, QString>> m_pendingRenames;
};

// All matches of an expression in a text editor, each as a selection.
QList<QTextCursor> allMatchesInEditor(QPlainTextEdit *editor, const QRegularExpression &expression);
QList<QTextCursor> allMatchesInDocument(QTextDocument *document, const QRegularExpression &expression);
// The identity key of a hit, and a list without hits of equal keys.
QString searchHitKey(const SearchRst &hit, ProjectMag *project);
SearchRstList withoutDuplicateHits(const SearchRstList &list, ProjectMag *project);
// The item at a list of rows from the top level down; invalid when a step is missing.
QModelIndex indexOfRowPath(const QAbstractItemModel *model, const QList<int> &rows);
// The tab text of the page that holds a widget, empty when none does.
QString tabTextOfWidget(const QWidget *widget);
// A variable table below a frame, by its tab text, else by its object name.
VarTreeView *findVarTableView(QWidget *frame, const QString &viewName, const QString &tabText);
// The text a variable cell is searched and shown by.
QString variableCellText(const QAbstractItemModel *model, const QModelIndex &cell);
// The variable panel of an ST or ladder block, if it has one.
FBVarEditForm *blockVarPanel(ProgramEditorFrame *frame);
