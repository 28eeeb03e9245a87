/*
 * Gathers the addresses that are already taken and hands them to the document's allocator, which
 * gives new user variables theirs. The frame's visible tabs, the ladder operands of the program
 * blocks and the project's fieldbus bindings are read into one UserVarAddressUsers value. The two
 * walks that take a visitor can also be called by themselves. The tab being rewritten is named by
 * its title and kept out of the taken rows, because its old rows are about to be replaced.
 */
#include "UserVarAllocation.h"

#include "UserVarAddressAudit.h"
#include "UserVarTreeModel.h"
#include "UserVarTreeView.h"
#include <variables/tables/VarTreeOps.h>
#include "Var_formForm.h"

#include <app/HorizontalTabWidget.h>
#include <frames/ProgramEditorFrame.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <ladder/doc/LadderBoundOperands.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>

#include <QObject>

namespace {

QString rowName(const UserVarTreeModel *model, int row)
{
    return cellDataByHeader(model, model->index(row, 0), model->nameColumnTitle(), Qt::EditRole).toString().trimmed();
}

// The frame's visible tabs as (title, model), in tab order.
QList<QPair<QString, UserVarTreeModel *>> visibleTabModels(const Var_formForm *frame)
{
    // A null frame gives an empty list, since the loop condition tests the widget first. Hidden
    // tabs and pages without a UserVarTreeModel are skipped, so a position in this list need not
    // equal the tab index.
    QList<QPair<QString, UserVarTreeModel *>> tabs;
    const QTabWidget *widget = frame ? frame->getTab() : nullptr;
    for (int i = 0; widget && i < tabPageCount(widget); ++i) {
        UserVarTreeView *view = frame->tabView(i);
        auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
        if (widget->isTabVisible(i) && model)
            tabs.append({widget->tabText(i).trimmed(), model});
    }
    return tabs;
}

// What holds registers besides the PLC's variables: the frame's visible rows
// outside ownerTabName's tab (whose rows the caller replaces), the ladder
// operands of every program block and the fieldbus bindings.
UserVarAddressUsers userVarAddressUsers(PLC_Project *project, const Var_formForm *frame, const QString &ownerTabName)
{
    // The project must not be null here, because its fieldbus bindings are read without a test;
    // allocateUserVarAddresses checks it before calling.
    UserVarAddressUsers users;
    const QString owner = ownerTabName.trimmed();
    if (!owner.isEmpty()) {
        for (const auto &tab : visibleTabModels(frame)) {
            if (tab.first.compare(owner, Qt::CaseInsensitive) != 0)
                continue;
            // Names are stored in upper case so that "Pump" and "PUMP" count as the same replaced
            // variable. An empty owner title leaves this set empty and sends the rows of all
            // visible tabs to users.rows below.
            for (int r = 0; r < tab.second->rowCount(); ++r)
                users.replacedNames.insert(rowName(tab.second, r).toUpper());
        }
    }
    forEachUserVarRowAddress(frame, owner, [&users](const QString &address, const QString &name,
                                                    const PLC_DataType &type) { users.rows.push_back({address, name, type}); });
    forEachLadderOperandAddress(
        project,
        [&users](const QString &address, const QString &name, const PLC_DataType &type) {
            users.ladderOperands.push_back({address, name, type});
        },
        LadderOperandBlocks::Every);
    for (const FieldbusMapAllocatedBinding &binding : project->fieldbusMapAllocations())
        users.fieldbusBindings.push_back({binding.region, binding.start, binding.end});
    return users;
}

} // namespace

void forEachUserVarRowAddress(const Var_formForm *frame, const QString &ownerTabName, const UsedAddressVisitor &visit)
{
    // Titles are compared trimmed and without regard to case, the same way userVarAddressUsers
    // does it. Both must agree, or a row could count as replaced and as taken at once.
    const QString owner = ownerTabName.trimmed();
    for (const auto &tab : visibleTabModels(frame)) {
        if (!owner.isEmpty() && tab.first.compare(owner, Qt::CaseInsensitive) == 0)
            continue;
        UserVarTreeModel *model = tab.second;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex row = model->index(r, 0);
            visit(cellDataByHeader(model, row, model->userAddressTitle, Qt::EditRole).toString(), rowName(model, r),
                  varTypeAt(model, row));
        }
    }
}

void forEachLadderOperandAddress(PLC_Project *project, const UsedAddressVisitor &visit, LadderOperandBlocks blocks)
{
    if (!project)
        return;
    // The main program is put in front so that its operands are visited first. It may be null,
    // which the loop skips like any other missing frame.
    QList<ProgramEditorFrame *> frames = project->programBlockFrames();
    frames.prepend(project->mainProgramFrame());
    for (ProgramEditorFrame *frame : frames) {
        if (!frame)
            continue;
        // Program types 3 and 4 are function blocks and functions. With the default setting the
        // main program and these two pass, while a block of another type is read under
        // LadderOperandBlocks::Every.
        const bool functionBlockOrFunction = frame->programType() == 3 || frame->programType() == 4;
        if (blocks != LadderOperandBlocks::Every && frame != project->mainProgramFrame() && !functionBlockOrFunction)
            continue;
        // A block whose editor is not a ladder editor has no ladder operands to visit and is
        // passed over.
        auto *ladder = dynamic_cast<ldeditsForm *>(frame->editor());
        if (!ladder)
            continue;
        forEachBoundOperand(*ladder->program(), project, [&visit](const PLC_VAR_PTR &var) {
            visit(var->address().trimmed(), var->name().trimmed(), var->dataType());
        });
    }
}

bool allocateUserVarAddresses(PLC_Project *project, Var_formForm *frame, std::vector<PLC_VAR_PTR> &vars,
                              const QString &ownerTabName, QString *errorOut)
{
    // The old error text is cleared first, so a caller can reuse its string. An empty list
    // succeeds even without a project, as there is nothing to place.
    if (errorOut)
        errorOut->clear();
    if (vars.empty())
        return true;
    if (!project) {
        if (errorOut)
            *errorOut = QObject::tr("PLC project is null");
        return false;
    }
    return allocateUserVarAddresses(*project, userVarAddressUsers(project, frame, ownerTabName), vars, errorOut);
}

int classifyUserVarName(PLC_Project *project, Var_formForm *frame, const QString &symbol, const PLC_DataType &type,
                        QString *errorOut)
{
    return classifyUserVarName(project, shownUserVarTabs(frame), symbol, type, errorOut);
}
