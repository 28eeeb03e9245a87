/*
 * Turns table rows into PLC variables for the monitor, gives the user columns their editors and
 * locks the table against editing. Rows take one path: rowVariable resolves an index to its
 * top-level row and builds a separate copy from the cells, selectedVariables and allVariables
 * gather those copies, and addVariablesToMonitor passes them to the monitor frame. The context
 * menu works out its enabled states when it is built, while its handlers fetch the model again
 * when triggered. The model must be set before installDelegates runs, or the user columns get no
 * editors from here.
 */
#include "UserVarTreeView.h"

#include "UserVarDelegates.h"
#include "UserVarTreeModel.h"
#include "VarMonitor.h"
#include <variables/tables/VarTreeOps.h>

#include <app/HorizontalTabWidget.h>
#include <frames/commands/AiChatCommands.h>
#include <plcmodel/PLC.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/UserVariableFrameLookup.h>

#include <QMenu>
#include <QSet>
#include <QTabWidget>

// A null plc, a missing frame, a frame of another class and an empty list all end in 0, so callers
// need no checks of their own.
int addVariablesToMonitor(PLC_Project *plc, const QList<PLC_VAR_PTR> &variables)
{
    auto *monitor = plc ? dynamic_cast<VarMonitor *>(plc->findSimpleFrame(QStringLiteral("Var monitor"))) : nullptr;
    return monitor && !variables.isEmpty() ? monitor->addToMonitor(variables, true) : 0;
}

UserVarTreeView::UserVarTreeView(QWidget *parent) : VarTreeView(parent) {}

UserVarTreeModel *UserVarTreeView::userModel() const
{
    return qobject_cast<UserVarTreeModel *>(model());
}

void UserVarTreeView::installDelegates()
{
    // The base runs first because a later setItemDelegateForColumn replaces the earlier delegate
    // of the same column.
    VarTreeView::installDelegates();
    UserVarTreeModel *m = userModel();
    if (!m)
        return;
    // Finds the column by its title, so no column number is fixed here. A title the header lacks
    // gets its delegate deleted at once, as no column would use it.
    const auto place = [this, m](const QString &title, QAbstractItemDelegate *delegate) {
        const int column = findHeaderColumn(m, title);
        if (column >= 0)
            setItemDelegateForColumn(column, delegate);
        else
            delete delegate;
    };
    place(m->nvmTitle, new NvmColumnDelegate(this));
    place(m->externalAccessTitle, new ExternAccessColumnDelegate(this));
    place(m->typeTitle, new TypeColumnDelegateWithUserVar(this));
    place(m->keyColumnTitle(), new USER_AddressColumnDelegate(this));
    place(m->nameColumnTitle(), new AddressColumnDelegateWithUserVar(this));
    // Hidden, not removed: the column keeps its index and its cells can still be read by title.
    // rowVariable takes the name from the nameColumnTitle() column.
    const int label = findHeaderColumn(m, m->nameTitle);
    if (label >= 0)
        setColumnHidden(label, true);
}

void UserVarTreeView::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    setProperty("nameLocked", locked);
    // Unlocking sets this fixed list of triggers; it does not bring back others that were set
    // before the lock.
    setEditTriggers(locked ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                 | QAbstractItemView::EditKeyPressed);
    viewport()->update();
}

QMenu *UserVarTreeView::createContextMenu()
{
    QMenu *menu = VarTreeView::createContextMenu();
    menu->addSeparator();
    UserVarTreeModel *m = userModel();
    QAction *number = menu->addAction(tr("Auto-number Addresses"), this, [this] {
        if (UserVarTreeModel *um = userModel())
            autoNumberSelectedRows(um);
    });
    number->setEnabled(!isLocked() && m && canAutoNumber(m));
    QAction *monitor = menu->addAction(tr("Add to Monitor"), this, &UserVarTreeView::addSelectionToMonitor);
    // Builds the copies just to learn whether one selected row qualifies, so a selection of
    // unfinished rows leaves the entry disabled.
    monitor->setEnabled(!selectedVariables(selectedVariableRows()).isEmpty());
    QAction *ai = menu->addAction(tr("Add to Current AI"), this, [this] {
        const QString path = tabPath();
        UserVarTreeModel *um = userModel();
        if (path.isEmpty() || !um || !um->plc || !um->plc->project || !um->plc->project->mainWindow)
            return;
        // The main window attaches the path to its current AI chat when it has one.
        IdeCommands::insertAiPaths(um->plc->project->mainWindow, QStringList{path});
    });
    ai->setEnabled(!tabPath().isEmpty());
    return menu;
}

PLC_VAR_PTR UserVarTreeView::rowVariable(const UserVarTreeModel *model, const QModelIndex &index)
{
    if (!model || !index.isValid() || !model->plc)
        return nullptr;
    // A member's index stands for its whole variable, so everything below is read from the
    // top-level row.
    const QModelIndex top = topLevelIndexOf(index);
    const QString name = cellDataByHeader(model, top, model->nameColumnTitle(), Qt::EditRole).toString().trimmed();
    const QString address = cellDataByHeader(model, top, model->keyColumnTitle(), Qt::EditRole).toString().trimmed();
    const PLC_DataType type = varTypeAt(model, top);
    if (name.isEmpty() || address.isEmpty() || !type.isValid())
        return nullptr;
    // Starting from the registered variable keeps whatever the cells do not set. The setters then
    // work on the copy, so the registered object keeps its own name, address and comment.
    const PLC_VAR_PTR known = model->plc->lookupVar(name, type);
    PLC_VAR_PTR copy = known ? std::make_shared<PLC_Var>(*known)
                             : std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(model->plc), name, type);
    copy->setName(name);
    copy->setAddress(address);
    copy->setComment(cellDataByHeader(model, top, model->descriptionTitle, Qt::EditRole).toString());
    return copy;
}

QList<PLC_VAR_PTR> UserVarTreeView::selectedVariables(const QList<QModelIndex> &rows) const
{
    QList<PLC_VAR_PTR> variables;
    QSet<QString> keys;
    for (const QModelIndex &row : rows) {
        PLC_VAR_PTR var = rowVariable(userModel(), row);
        if (!var)
            continue;
        // Several selected members of one variable lead to the same top-level row, so duplicates
        // are normal here. The null character keeps the two parts apart: without it address D10
        // with name 0X and address D100 with name X would both give D100X.
        const QString key = var->address().toUpper() + QChar(0) + var->name().toUpper();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        variables << var;
    }
    return variables;
}

QList<PLC_VAR_PTR> UserVarTreeView::allVariables() const
{
    QList<PLC_VAR_PTR> variables;
    UserVarTreeModel *m = userModel();
    // Unlike selectedVariables this keeps duplicates. A null model ends the loop before rowCount
    // is called and yields an empty list.
    for (int r = 0; m && r < m->rowCount(); ++r)
        if (PLC_VAR_PTR var = rowVariable(m, m->index(r, 0)))
            variables << var;
    return variables;
}

void UserVarTreeView::addSelectionToMonitor()
{
    UserVarTreeModel *m = userModel();
    if (m)
        addVariablesToMonitor(m->plc, selectedVariables(selectedVariableRows()));
}

QString UserVarTreeView::tabPath() const
{
    UserVarTreeModel *m = userModel();
    Framebase *frame = m ? findUserVariableFrame(m->plc) : nullptr;
    if (!frame)
        return QString();
    const QString base = frame->fullPath(true).trimmed();
    if (base.isEmpty())
        return QString();
    QString title;
    // Stops at the nearest tab widget, so tab widgets further out add nothing to the path. A base
    // of A/B and a tab T1 give A/B/T1; without a title the base stands alone.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            title = tabPageText(tabs, this).trimmed();
            break;
        }
    return title.isEmpty() ? base : base + QLatin1Char('/') + title;
}
