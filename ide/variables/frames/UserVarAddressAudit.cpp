/*
 * Gathers the rows of a frame's visible variable tabs, runs the address audit on them and can pass
 * the findings to the build report under the project's name.
 */
#include "UserVarAddressAudit.h"

#include "UserVarTreeModel.h"
#include "UserVarTreeView.h"
#include "Var_formForm.h"

#include <app/HorizontalTabWidget.h>
#include <project/PLC_Project.h>

std::vector<UserVarTab> shownUserVarTabs(const Var_formForm *frame)
{
    std::vector<UserVarTab> shown;
    const QTabWidget *tabs = frame ? frame->getTab() : nullptr;
    // A null frame leaves tabs null, so the loop never runs and the result is empty.
    for (int i = 0; tabs && i < tabPageCount(tabs); ++i) {
        UserVarTreeView *view = frame->tabView(i);
        auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
        // Skipped tabs leave no gap: if tab 1 of 0 to 2 is hidden, entry 1 of the result is tab 2.
        if (!tabs->isTabVisible(i) || !model)
            continue;
        UserVarTab tab;
        tab.title = tabs->tabText(i);
        for (int r = 0; r < model->rowCount(); ++r)
            tab.rows.push_back(model->rowData(model->index(r, 0)));
        shown.push_back(std::move(tab));
    }
    return shown;
}

QList<UserVarAuditFinding> auditUserVarAddresses(PLC_Project *project, Var_formForm *frame)
{
    // An empty list can therefore also mean that no audit ran.
    if (!project || !frame || !frame->getTab())
        return {};
    return auditUserVariables(*project, frame->fullPath(true), shownUserVarTabs(frame));
}

bool reportUserVarAuditToBuild(PLC_Project *project, Var_formForm *frame)
{
    // A frame without a tab widget passes this check and is reported with an empty findings list.
    if (!project || !frame)
        return false;
    return reportUserVarAudit(project->name, auditUserVarAddresses(project, frame));
}
