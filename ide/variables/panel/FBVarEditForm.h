/*
 * Declares the widget through which an editor reads, writes, saves and monitors the variables of
 * one block. Callers hand in the host, the project objects and an undo stack, then move variables
 * in and out either as structured lists or as declaration text. The same object also serves the
 * monitor as its variable table, so editing and monitoring share one set of pages.
 */
#pragma once

#include <variables/tables/FBVarTreeModel.h>

#include <frames/IProgramEditor.h>

#include <QList>
#include <QWidget>

#include <vector>

class FBVarTreeView;
class PLC_Project;
class ProjectMag;
class QStackedWidget;
class QUndoStack;
class StEditVarForm;
class StFormHost;

// The variable panel of a function block or function: the interface table (page 0) or the
// declaration text (page 1). The current page is the one the variables are read from;
// switching converts them into the other page.
class FBVarEditForm : public QWidget, public FBVarPanelHost, public MonitorVarTable
{
    Q_OBJECT
public:
    // LadderVarPanelForm tells its host about the panel only after this constructor has finished.
    // Until then that host answers with empty text, no variables and a return type of 0xffff, so
    // nothing here may count on asking it for panel contents.
    FBVarEditForm(StFormHost *editor, ProjectMag *project, PLC_Project *plc, const QList<int> &kinds,
                  QUndoStack *undoStack, QWidget *parent = nullptr);
    ~FBVarEditForm() override;

    // FBVarPanelHost
    int pouType() const override;
    QString pouName() const override;
    bool isTextBasedEditor() const override;

    std::vector<PLC_VAR_PTR> currentVars() const;
    QList<FbInstanceEntry> extraVarEntries() const;
    // LadderVarPanelForm::setPanelVars removes null entries and variables of kind 7 before it
    // calls this.
    void setVars(const std::vector<PLC_VAR_PTR> &variables, const QList<FbInstanceEntry> &entries);
    QString declarationText() const;
    void setDeclarationText(const QString &text);
    void loadTableFromText();
    void syncTableFromText();
    void addExtraVarEntry(const QString &name, const QString &type);
    void clearVars();
    QWidget *currentEditWidget() const;
    int editMode() const;
    void setEditMode(int index);
    void showTextPage();
    void copy();
    void cut();
    void paste();
    void deleteItem();
    void setReadOnly(bool on);
    void setMonitor(bool on);
    void setMonitorValues(const std::vector<PLC_VAR_PTR> &variables);
    // MonitorVarTable
    void enterMonitorMode() override;
    // Ties the monitor to page index 0; renumbering the pages would break this test.
    bool showsTablePage() const override { return editMode() == 0; }
    std::vector<PLC_VAR_PTR> modifiedVariables(const std::vector<PLC_VAR_PTR> &vars, bool fromSelection) override;
    void setAllModifyEnabled(bool on) override;
    bool currentVariable(const std::vector<PLC_VAR_PTR> &vars, PLC_VAR_PTR *var, QStringList *path) const override;
    bool open(const QString &folder, const QString &baseName);
    bool save(const QString &folder, const QString &baseName);

    // The ladder host reads and writes this field directly, and also answers 0xffff while it has
    // no panel.
    int returnType = 0xffff;
    FBVarTreeModel *model() const { return m_model; }
    FBVarTreeView *tableView() const { return m_tableView; }
    StEditVarForm *textForm() const { return m_textForm; }
    QUndoStack *undoStack() const { return m_undoStack; }
    // Later edits of the table and the text go on this stack.
    void useUndoStack(QUndoStack *stack);

signals:
    void sigToggleEditMode();

public slots:
    void sltToggleEditMode();

private:
    void showPage(int index, bool blockSignals);
    QString textOf(const std::vector<PLC_VAR_PTR> &variables, const QList<FbInstanceEntry> &entries) const;

    StFormHost *m_editor;
    QUndoStack *m_undoStack;
    QStackedWidget *m_stack;
    FBVarTreeView *m_tableView;
    FBVarTreeModel *m_model;
    StEditVarForm *m_textForm;
};
