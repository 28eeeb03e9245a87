#pragma once

#include "UserVarTreeView.h"
#include <variables/const/VarDeclCommands.h>
#include <variables/tables/VarTreeView.h>

#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <plcmodel/VarDeclarationText.h>

#include <QJsonArray>
#include <QUndoStack>

#include <functional>

class HorizontalTabWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class UserVarTreeModel;
class VarTreeView;

// The User variables frame of a PLC: named, lockable tabs of user variable
// tables sharing one undo stack, a find bar over the variable names and a
// button that hands the current tab's located variables to the monitor.
class Var_formForm : public Framebase, public VarTabLockHost, public UserVarTabAccess
{
    Q_OBJECT
public:
    explicit Var_formForm(PLC_Project *plc, QWidget *parent = nullptr);
    ~Var_formForm() override;

    void open(QDomElement &domnode) override;
    void save(QDomDocument *domdoc, QDomElement *element) override;
    void copy() override;
    void paste() override;
    void cut() override;
    void deleteItem() override;
    void showFrame(const QString &showinfo) override;

    virtual void act_deleterow(bool checked = false);
    virtual void act_addrow();

    UserVarTreeView *addNewTab(const QString &strNewName, bool bHasRedo);
    void closeTab(int index);
    HorizontalTabWidget *getTab() const { return m_tabs; }
    UserVarTreeView *getCurrentVarTreeView() const;
    UserVarTreeView *tabView(int index) const;
    QUndoStack *frameUndoStack() { return &m_undoStack; }

    // The trimmed title of the first visible tab, other than the excluded
    // one, that has a row of that name; empty when none.
    QString findUserVarNameOwnerTab(const QString &name, const QString &excludeTabName) const;
    QString tabTitleOf(const UserVarTreeModel *model) const;

    // The AI assistant's view of the tabs: visible tabs only, found by their
    // trimmed text ignoring case.
    UserVarTreeView *findUserVarTabByName(const QString &tabName) const;
    UserVarTreeView *ensureUserVarTab(const QString &tabName, bool *outCreated) override;
    QStringList listUserVarTabCanonicalPaths() const override;
    AiFrameRenameResult aiRenameUserVarTab(const QString &oldName, const QString &newName) override;

    bool isVarLocked(QWidget *view) const override;
    void applyVarLock(QWidget *view, bool lock) override;
    void syncTabLockButton(int index) override;
    void setVarLockedWithUndo(UserVarTreeView *view, bool locked);

    // Find bar.
    QLineEdit *findField() const { return m_findField; }
    QToolButton *findOption(int which) const { return m_findOptions[which]; } // 0 case, 1 words, 2 regexp
    QLabel *findCountLabel() const { return m_findCount; }
    QList<int> collectFindMatches() const;
    void findNext();
    void findPrevious();
    // The current tab's rows replaced by declaration text or parsed
    // variables; not undoable. False with the reason in errorOut.
    bool setVarText(const QString &varText, QString *errorOut);
    bool setParsedUserVars(const QList<USER_FUNC_VAR_PTR> &vars, QString *errorOut);
    bool appendParsedUserVarsForMainProgram(const std::vector<PLC_VAR_PTR> &vars, QString *errorOut) override;
    void removeUserVarsByName(const QStringList &names) override;
    bool replaceUserVarAddress(const QString &name, const QString &from, const QString &to) override;
    int checkParsedUserVarConflict(const QString &name, const PLC_DataType &type, QString *message) override;
    bool reportUserVarAuditToBuild(PLC_Project *plc) override;

    // The assistant's view and writes of the tabs; the tab is the context's target.
    // Rows that cannot be read (invalid names, types, unresolved) go to rowErrorsOut.
    QJsonArray exportTabVarManifest(const QString &tabName, QJsonArray *rowErrorsOut = nullptr) const;
    void addUserVarTabEntry(QJsonObject *details, const QString &tabName, const QString &updatedByTool) const;
    static QJsonObject userVarWriteHints(bool pathHasTab);
    AiFrameCapabilities aiCapabilities() const override;
    AiFrameReadResult aiReadContent(int startUnit, int endUnit, const AiFrameContext &context) override;
    AiFrameLintResult aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context) override;
    AiFrameDeleteResult aiDeleteFrame(ProjectMag *project) override;
    AiFrameWriteResult aiWriteContent(const QString &content, const AiFrameContext &context) override;
    AiFramePatchResult aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context) override;
    static bool parseUserVarWriteContent(const QString &content, QJsonArray *rowsOut, QString *errorOut);
    // The one entry of every AI write of user variables: rows merged into the
    // tab (or replacing it), names checked across tabs, addresses allocated.
    AiFrameWriteResult aiWriteUserVarRows(const QJsonArray &rows, const QString &tabName, bool allowAt,
                                          bool replaceExisting, const QString &updatedByTool);
    bool aiSetVarLocked(const QString &tabName, bool locked, QString *errorCode, QString *errorMessage) override;

    QPushButton *addRowButton() const { return m_addRow; }
    QPushButton *deleteRowButton() const { return m_delRow; }

public slots:
    void on_btnUndo_clicked();
    void on_btnRedo_clicked();
    void on_btnAddToMonitor_clicked();
    void on_tabWidget_currentChanged(int index);
    void updateDelBtn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Every row of every tab, last row first, until the visit answers false.
    void forEachUserVarRow(const std::function<bool(UserVarTreeModel *, int)> &visit) const;
    void buildFindBar(QWidget *title);
    bool setParsedUserVarsIn(UserVarTreeView *view, const QList<USER_FUNC_VAR_PTR> &vars, QString *errorOut);
    // The tab's rows become the variables, with the listed rows of the tab kept at their places.
    bool replaceTabRows(UserVarTreeView *view, const std::vector<PLC_VAR_PTR> &vars, const QList<int> &keptRows,
                        QString *errorOut);
    // A tab an AI write made and then could not fill goes again, with no undo step.
    void discardCreatedTab(UserVarTreeView *view);
    void onTabRenamed(int index, const QString &newName, const QString &oldName);
    void showLockedMessage();
    void updateRowButtons();
    bool currentLocked() const;
    void resetFind();
    void updateFindStatus(int current, int count, bool invalid);
    void selectMatch(int row);
    QString findPattern(bool *invalid) const;

    QUndoStack m_undoStack;
    HorizontalTabWidget *m_tabs = nullptr;
    QPushButton *m_addRow = nullptr;
    QPushButton *m_delRow = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_redo = nullptr;
    QPushButton *m_addToMonitor = nullptr;
    QLineEdit *m_findField = nullptr;
    QToolButton *m_findOptions[3] = {nullptr, nullptr, nullptr};
    QLabel *m_findCount = nullptr;
    int m_findCurrent = -1;
};

// A frame's table page: its row menu, the table style and fitted columns.
void setUpVariableTablePage(VarTreeView *view);
