/*
 * Shows a PLC's variables in two read-only tables, one for system variables and one for the
 * variables its program refers to. The form's constructor builds views, models and tabs but loads
 * no rows; each programBuilt signal runs refreshTables, whose reload calls filter the PLC's
 * operand and symbol variables and pass them to reloadRows. Between builds, both models listen to
 * the global broadcast and patch the matching row in place. isSystemVariable decides the split, so
 * no variable qualifies for both tables. setUndoStack must run before a reload, because it also
 * sets the column titles.
 */
#include "ProgramVarForm.h"

#include <variables/tables/VarTreeOps.h>
#include <variables/const/VarTreeWidget.h>

#include <app/HorizontalTabWidget.h>
#include <frames/commands/MainWindowCommands.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Free functions and the menu code share this form's translation context; under another context
// string the texts would no longer be found.
QString tr_(const char *text)
{
    return QCoreApplication::translate("ProgramVarForm", text);
}

// Gives the address, or the name when there is no address, in upper case, so callers can compare
// without regard to case: address "sm400" gives "SM400".
QString keyText(const PLC_VAR_PTR &var)
{
    return (var->address().isEmpty() ? var->name() : var->address()).toUpper();
}

// A broadcast can carry other payloads; those give null, which the listeners take as "not for me".
PLC_VAR_PTR variableOf(const QVariant &value)
{
    if (value.canConvert<PLC_VAR_PTR>())
        return value.value<PLC_VAR_PTR>();
    return nullptr;
}

// Replaces all rows. The extras list runs parallel to the variables, one entry per variable, and
// holds the values of the columns beyond the basic ones.
void reloadRows(VarTreeModel *model, const QList<PLC_VAR_PTR> &variables)
{
    model->removeRows(0, model->rowCount());
    QVector<QVector<QVector<QVariant>>> extras;
    for (const PLC_VAR_PTR &var : variables) {
        QVector<QVector<QVariant>> nodes(1, QVector<QVariant>(model->extraColumns.size()));
        // Extra columns are found by title because the two models have different sets; the NVM
        // column is missing from the system table, where its index is -1 and the value is skipped.
        const int description = model->extraColumns.indexOf(model->descriptionTitle);
        if (description >= 0)
            nodes[0][description] = var->comment();
        const int nvm = model->extraColumns.indexOf(model->nvmTitle);
        if (nvm >= 0)
            nodes[0][nvm] = var->nvm() ? 1 : 0;
        extras.append(nodes);
    }
    fillFromVariables(model, variables, extras);
    // The new rows arrive in list order, so a sort already chosen is applied again; a negative
    // sortColumn means none was.
    if (model->sortColumn >= 0)
        model->sortByColumn(model->sortColumn, model->sortOrder, false);
}

// Looks the column up by title, since its position differs: the description is the fourth title in
// the system table and the fifth in the other.
QModelIndex cellOf(const VarTreeModel *model, int row, const QString &title)
{
    return model->index(row, findHeaderColumn(model, title));
}

void setUpView(VarTreeView *view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint &at) {
        if (QMenu *menu = view->createContextMenu()) {
            // popup returns at once, so nobody here can delete the menu afterwards. Without this
            // attribute each right click would leave one more menu alive until the view is
            // destroyed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(view->viewport()->mapToGlobal(at));
        }
    });
    view->setStyleSheet(variableTableStyleSheet());
    QHeaderView *h = view->header();
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    h->setMinimumSectionSize(120);
    h->setStretchLastSection(true);
}

} // namespace

// Tests just the first two letters of the key text, so a variable without an address is judged by
// its name. Null counts as not a system variable.
bool isSystemVariable(const PLC_VAR_PTR &var)
{
    if (!var)
        return false;
    const QString text = keyText(var);
    return text.startsWith(QLatin1String("SM")) || text.startsWith(QLatin1String("SD"));
}

// Asks the model which type the address admits for the variable's own type; an invalid or
// different answer is a mismatch. With neither address nor name there is nothing to contradict, so
// the result is false.
bool hasAddressTypeMismatch(const VarTreeModel *model, const PLC_VAR_PTR &var)
{
    const QString text = (var->address().isEmpty() ? var->name() : var->address()).trimmed();
    if (text.isEmpty())
        return false;
    const PLC_DataType allowed = model->typeForAddress(text, var->dataType());
    return !allowed.isValid() || !allowed.equals(var->dataType());
}

// ---- system variables

void SystemVarTreeModel::setUndoStack(QUndoStack *stack)
{
    VarTreeModel::setUndoStack(stack);
    setColumnTitles({addressTitle, nameTitle, typeTitle, descriptionTitle});
    // UniqueConnection keeps a repeated setUndoStack call from making the slot run twice per
    // broadcast.
    connect(Global::instance(), &Global::sigBroadcastMsg, this, &SystemVarTreeModel::onVariableChanged,
            Qt::UniqueConnection);
}

Qt::ItemFlags SystemVarTreeModel::flags(const QModelIndex &index) const
{
    // Clearing the editable flag holds back the view's editors, while onVariableChanged still
    // writes its updates through setData.
    return index.isValid() ? VarTreeModel::flags(index) & ~Qt::ItemIsEditable : VarTreeModel::flags(index);
}

// Takes matching operand variables first, then symbols. It uses plc unchecked; refreshTables tests
// the pointer before calling.
void SystemVarTreeModel::reload()
{
    QList<PLC_VAR_PTR> list;
    for (const std::vector<PLC_VAR_PTR> &source : {plc->operandVars, symbolVariables(plc)}) {
        for (const PLC_VAR_PTR &var : source) {
            if (isSystemVariable(var))
                list.append(var);
        }
    }
    reloadRows(this, list);
}

void SystemVarTreeModel::onVariableChanged(BroadcastMsg msg, const QVariant &value)
{
    const PLC_VAR_PTR var = msg == BroadcastVariablesChanged ? variableOf(value) : nullptr;
    // The broadcast is global, so changes in other PLCs arrive here too and are dropped by the
    // owner test.
    if (!var || var->owner() != plc || !isSystemVariable(var))
        return;
    for (int r = 0; r < rowCount(); ++r) {
        // Address and type identify the row, which is why just the name and the description are
        // rewritten. A variable that finds no row is not added; it has to wait for the next
        // reload.
        if (cellOf(this, r, addressTitle).data().toString().toUpper() != keyText(var)
            || !varTypeAt(this, index(r, 0)).equals(var->dataType()))
            continue;
        setData(cellOf(this, r, nameTitle), var->name());
        setData(cellOf(this, r, descriptionTitle), var->comment());
        return;
    }
}

// ---- variables in use

void ShowAllVarsModel::setUndoStack(QUndoStack *stack)
{
    VarTreeModel::setUndoStack(stack);
    // Registering the title as an extra column is what lets reloadRows and makeExtraItems find an
    // index for the NVM value.
    extraColumns << nvmTitle;
    setColumnTitles({addressTitle, nameTitle, typeTitle, nvmTitle, descriptionTitle});
    connect(Global::instance(), &Global::sigBroadcastMsg, this, &ShowAllVarsModel::onVariableChanged,
            Qt::UniqueConnection);
}

Qt::ItemFlags ShowAllVarsModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? VarTreeModel::flags(index) & ~Qt::ItemIsEditable : VarTreeModel::flags(index);
}

// Lets the base class build all extra items, then swaps the NVM one for an item holding 0 or 1.
// The vector holds raw pointers, so the replaced item must be deleted here.
QVector<QStandardItem *> ShowAllVarsModel::makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values)
{
    QVector<QStandardItem *> items = VarTreeModel::makeExtraItems(type, values);
    const int at = extraColumns.indexOf(nvmTitle);
    if (at >= 0 && at < items.size()) {
        auto *item = new VarStandardItem(nvmTitle);
        // value() gives an invalid QVariant when the list is too short, and the cell then defaults
        // to 1.
        const QVariant given = values.value(at);
        item->setData(given.isValid() ? given.toInt() : 1, Qt::EditRole);
        delete items[at];
        items[at] = item;
    }
    return items;
}

// Lists a variable when the program refers to it, it is not a system variable, and its address
// admits its type. Symbols come before operands here.
void ShowAllVarsModel::reload()
{
    QList<PLC_VAR_PTR> list;
    for (const std::vector<PLC_VAR_PTR> &source : {symbolVariables(plc), plc->operandVars}) {
        for (const PLC_VAR_PTR &var : source) {
            if (var && !var->references().empty() && !isSystemVariable(var) && !hasAddressTypeMismatch(this, var))
                list.append(var);
        }
    }
    reloadRows(this, list);
}

void ShowAllVarsModel::onVariableChanged(BroadcastMsg msg, const QVariant &value)
{
    const PLC_VAR_PTR var = msg == BroadcastVariablesChanged ? variableOf(value) : nullptr;
    if (!var || var->owner() != plc || isSystemVariable(var))
        return;
    for (int r = 0; r < rowCount(); ++r) {
        // Matching is by name and type, not by address as in the system table, so a changed
        // address can be written into the existing row.
        if (cellOf(this, r, nameTitle).data().toString().toUpper() != var->name().toUpper()
            || !varTypeAt(this, index(r, 0)).equals(var->dataType()))
            continue;
        // reload would leave such a variable out, so its row goes now instead of showing a
        // contradictory address. Returning right after the removal matters, since the later row
        // numbers have shifted.
        if (hasAddressTypeMismatch(this, var)) {
            removeRow(r);
            return;
        }
        setData(cellOf(this, r, addressTitle), var->address());
        setData(cellOf(this, r, descriptionTitle), var->comment());
        setData(cellOf(this, r, nvmTitle), var->nvm() ? 1 : 0);
        return;
    }
}

// Rows hold text, not pointers, so the variable is looked up afresh: by address among scoped and
// then operand variables, and finally by name. The caller must be ready for null.
PLC_VAR_PTR ShowAllVarsModel::variableOfRow(int row) const
{
    const QString address = cellOf(this, row, addressTitle).data().toString();
    const PLC_DataType type = varTypeAt(this, index(row, 0));
    if (!address.isEmpty()) {
        if (PLC_VAR_PTR var = plc->findScopedVar(address, type))
            return var;
        if (PLC_VAR_PTR var = plc->findOperandVar(address, type))
            return var;
    }
    return plc->lookupVar(cellOf(this, row, nameTitle).data().toString(), type);
}

// ---- views

QMenu *SystemVarView::createContextMenu()
{
    const QModelIndex current = currentIndex();
    // Child rows, such as the members of a structured variable, get no menu; the same test stands
    // in the other view.
    if (!current.isValid() || current.parent().isValid())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    // What "Goto Edit" should open is not settled; the entry is shown without an action.
    menu->addAction(tr_("Goto Edit"));
    addSelectionActions(menu);
    return menu;
}

QMenu *ShowAllVarsView::createContextMenu()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.parent().isValid())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    const int row = current.row();
    // The action keeps the row number and resolves model and variable when it is triggered, so
    // each link up to the main window is tested at that moment.
    menu->addAction(tr_("Find usages"), this, [this, row] {
        auto *m = qobject_cast<ShowAllVarsModel *>(model());
        const PLC_VAR_PTR var = m ? m->variableOfRow(row) : nullptr;
        if (!var || !m->plc || !m->plc->project || !m->plc->project->mainWindow)
            return;
        IdeCommands::showVarReferences(m->plc->project->mainWindow, var, m->plc);
    });
    addSelectionActions(menu);
    return menu;
}

// Deliberately empty: the form calls installDelegates on both views, and this one is to get no
// cell editors.
void ShowAllVarsView::installDelegates() {}

// ---- frame

ProgramVarForm::ProgramVarForm(PLC_Project *plc, QWidget *parent) : Framebase(plc, parent), m_plc(plc)
{
    setObjectName(QStringLiteral("ProgramVarForm"));
    resize(1266, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_tabs = new HorizontalTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    QFont font = m_tabs->font();
    font.setPointSize(11);
    m_tabs->setFont(font);
    m_tabs->setTabPosition(QTabWidget::West);
    layout->addWidget(m_tabs);
    setNameAndTitle(QStringLiteral("Program variable"), tr_("Program variable"));

    // The views are created without a parent because the models need them first; setParent hands
    // each one to its tab page, which then owns it.
    auto page = [this](const char *name, const char *grid, const QString &text, VarTreeView *view) {
        auto *tab = new QWidget(m_tabs);
        tab->setObjectName(QLatin1String(name));
        auto *g = new QGridLayout(tab);
        g->setObjectName(QLatin1String(grid));
        g->setSpacing(0);
        g->setContentsMargins(10, 10, 0, 0);
        view->setParent(tab);
        g->addWidget(view, 0, 0);
        m_tabs->addTab(tab, text);
    };
    m_systemView = new SystemVarView;
    m_systemView->setObjectName(QStringLiteral("sysTreeView"));
    m_usingView = new ShowAllVarsView;
    m_usingView->setObjectName(QStringLiteral("usingTreeView"));
    m_systemModel = new SystemVarTreeModel(m_systemView, plc, plc ? plc->project : nullptr, this);
    m_usingModel = new ShowAllVarsModel(m_usingView, plc, plc ? plc->project : nullptr, this);
    // Null means no undo for these tables, but the call is still required: the overrides set the
    // column titles and connect the broadcast.
    m_systemModel->setUndoStack(nullptr);
    m_usingModel->setUndoStack(nullptr);
    for (VarTreeView *view : {static_cast<VarTreeView *>(m_systemView), static_cast<VarTreeView *>(m_usingView)}) {
        view->setModel(view == m_systemView ? static_cast<QAbstractItemModel *>(m_systemModel) : m_usingModel);
        view->installDelegates();
        setUpView(view);
    }
    m_systemView->fitColumns();
    page("sysVarTab", "gridLayout_2", tr_("  System variable  "), m_systemView);
    page("usingVarTab", "gridLayout_3", tr_("  Using variables  "), m_usingView);
    applyTabStyle(m_tabs);
    m_tabs->setCurrentIndex(0);
    // A form without a PLC is allowed; it is never connected here, and refreshTables returns at
    // once.
    if (plc)
        connect(plc, &PLC_Project::programBuilt, this, &ProgramVarForm::refreshTables);
}

void ProgramVarForm::refreshTables()
{
    if (!m_plc)
        return;
    m_systemModel->reload();
    m_usingModel->reload();
}
