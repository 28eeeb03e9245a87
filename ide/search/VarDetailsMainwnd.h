#pragma once

#include "VarReferenceFinder.h"

#include <QDockWidget>
#include <QList>
#include <QMainWindow>

class PLC_Project;
class ProjectMag;
class QTreeWidget;
class QTreeWidgetItem;

// Where variables are used, per PLC: the references recorded by the editors
// after a build, or the uses of one variable found in the open editors.
class VarDetailsMainwnd : public QMainWindow
{
    Q_OBJECT
public:
    VarDetailsMainwnd(ProjectMag *project, QWidget *parent = nullptr);

    void setProject(ProjectMag *project) { m_project = project; }
    void refreshAll();
    void showVarReferences(const PLC_VAR_PTR &var, PLC_Project *plc);
    QTreeWidget *tree() const { return m_tree; }
    int mode() const { return m_mode; }
    const QList<VarReference> &results() const { return m_results; }

public slots:
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);

private:
    void addPlcReferences(const PLC_VAR_PTR &var, PLC_Project *plc);
    QString shownPath(const QString &path) const;

    ProjectMag *m_project;
    QTreeWidget *m_tree;
    int m_mode = 0;
    QList<VarReference> m_results;
};

class RefDetailsDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    RefDetailsDockWidget(ProjectMag *project, QWidget *parent = nullptr);
    VarDetailsMainwnd *mainWnd() const { return m_mainWnd; }

private:
    VarDetailsMainwnd *m_mainWnd;
};
