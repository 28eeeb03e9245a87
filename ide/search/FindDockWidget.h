#pragma once

#include "SearchRst.h"

#include <QDockWidget>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QWidget>

class Framebase;
class FindCmdForm;
class FindFormBase;
class FindStTextForm;
class LDEditbaseForm;
class PLC_Project;
class ProgramEditorFrame;
class ProjectMag;
class QComboBox;
class QFrame;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QUndoCommand;
class QUndoStack;
class QVBoxLayout;
class ReplaceCmdForm;
class ReplaceStTextForm;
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
    void collectText(SearchRstList &list, QPlainTextEdit *editor, StEditor *stEditor, int kind, const QString &path) const;
    void collectDefinitions(SearchRstList &list) const;
    void selectRow(int row);
    int selectedRow() const;
    void replaceAll(bool text);
    void pushGroups(const QList<QPair<QUndoStack *, QUndoCommand *>> &pairs);
    LDEditbaseForm *networkOf(Element *cell) const;
    ldeditsForm *ladderOfPath(const QString &path) const;
    ReplacePair swapCell(int nRow, Element *oldCell, Element *newCell);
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
};

// All matches of an expression in a text editor, each as a selection.
QList<QTextCursor> allMatchesInEditor(QPlainTextEdit *editor, const QRegularExpression &expression);
// The identity key of a hit, and a list without hits of equal keys.
QString searchHitKey(const SearchRst &hit, ProjectMag *project);
SearchRstList withoutDuplicateHits(const SearchRstList &list, ProjectMag *project);
