#pragma once

#include <foundation/undo/UndoStepSkip.h>
#include <frames/Framebase.h>
#include <plcmodel/PLC_Var.h>

#include <QTableWidget>
#include <QUndoCommand>
#include <QUndoStack>

#include <vector>

class HorizontalTabWidget;
class PLC_Project;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Independent copies of every entry of a PLC's remote variable list.
using RemoteVarSnapshot = std::vector<PLC_VAR_PTR>;
RemoteVarSnapshot takeRemoteSnapshot(const PLC_Project *plc);
RemoteVarSnapshot copyRemoteVars(const RemoteVarSnapshot &snapshot);
bool sameRemoteVars(const RemoteVarSnapshot &a, const RemoteVarSnapshot &b);
// The peer names of the list in order of first appearance, each once ignoring case.
QStringList remotePeerNames(const PLC_Project *plc);

// The table of one peer: a row per remote variable of that peer, each edit
// written into the variable and recorded as a snapshot step of the frame.
class RemoteVarTreeView : public QTableWidget
{
    Q_OBJECT
public:
    RemoteVarTreeView(PLC_Project *plc, const QString &peer, QWidget *parent = nullptr);

    QString peer() const { return m_peer; }
    void reloadRows();
    int varIndexOfRow(int row) const;
    int findMatchRow(const QString &text, int start, bool forward, bool caseSensitive) const;
    bool matchesRow(int row, const QString &text, Qt::CaseSensitivity cs) const;

    void onCellChanged(int row, int column);
    void onPeerVariableEdited(int row);
    void onLocalAddressEdited(int row);
    void onCommentEdited(int row);
    void onTypeChanged(int row);
    void onPeriodChanged(int row);
    void onCommTimeoutChanged(int row);
    void onOnTimeoutChanged(int row);
    void onSafeValueEdited(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PLC_VAR_PTR varOfRow(int row) const;
    void applyEnableRule(int row);
    void pushSnapshot(const RemoteVarSnapshot &before);
    void writeCell(int row, int column, const QString &text);
    void showTypeOf(int row, const PLC_VAR_PTR &var);
    void warn(const QString &text);

    PLC_Project *m_plc;
    QString m_peer;
    bool m_populating = false;
};

// The PLC's "Remote Variables": one tab per peer PLC over PLC::remoteVars.
class RemoteVarForm : public Framebase
{
    Q_OBJECT
public:
    explicit RemoteVarForm(PLC_Project *plc, QWidget *parent = nullptr);
    ~RemoteVarForm() override;

    void open(QDomElement &domnode) override;
    void save(QDomDocument *domdoc, QDomElement *element) override;

    RemoteVarTreeView *currentView() const;
    void pushSnapshotCommand(const RemoteVarSnapshot &before);
    void restoreSnapshot(const RemoteVarSnapshot &snapshot);
    QUndoStack *remoteUndoStack() { return &m_undoStack; }
    HorizontalTabWidget *tabWidget() const { return m_tabs; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *searchCount() const { return m_count; }
    void search(bool forward);

    void addPeerPlc();
    // The peer chosen in the dialog; a test answers for the user.
    void addPeerPlc(const QString &choice);
    void addRow();
    void deleteRow();

public slots:
    void rebuildTabs();
    void clearUndoStack();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void appendPlaceholder(const QString &peer);
    void resetSearch();

    PLC_Project *m_plc;
    QUndoStack m_undoStack;
    HorizontalTabWidget *m_tabs = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_redo = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_case = nullptr;
    QLabel *m_count = nullptr;
    int m_match = -1;
    bool m_tabsBuilt = false;
    bool m_restoring = false;
};

class RemoteVarsSnapshotCmd : public QUndoCommand
{
public:
    RemoteVarsSnapshotCmd(RemoteVarForm *form, RemoteVarSnapshot before, RemoteVarSnapshot after);
    void undo() override;
    void redo() override;

private:
    RemoteVarForm *m_form;
    RemoteVarSnapshot m_before;
    RemoteVarSnapshot m_after;
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};
