// Hits in variable tables and user types: the collectors, their resolution,
// navigation and replacement.
#include "FindDockWidget.h"
#include "PutOffBlockView.h"

#include <app/HorizontalTabWidget.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/LadderVarPanel.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/forms/StEditDTUForm.h>
#include <st/forms/StEditVarForm.h>
#include <variables/panel/FBVarEditForm.h>
#include <variables/tables/FBVarTreeModel.h>
#include <variables/tables/FBVarTreeView.h>
#include <variables/types/TypeEditForm.h>
#include <variables/types/UserTypeCommands.h>
#include <variables/types/UserTypeForm.h>
#include <variables/types/UserTypeTreeModel.h>
#include <variables/types/UserTypeTreeview.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/tables/VarTreeCommands.h>
#include <variables/tables/VarTreeModel.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/tables/VarTreeView.h>

#include <QLayout>
#include <QSet>
#include <QTabWidget>
#include <QUndoStack>

#include <functional>

namespace {

// A tab page that is a variable table or holds one directly in its layout.
VarTreeView *viewOfPage(QWidget *page)
{
    // The page itself is tried first, then the widgets directly in its layout. Layout items
    // without a widget give null, which the cast passes through; nested layouts are not entered.
    if (auto *view = dynamic_cast<VarTreeView *>(page))
        return view;
    QLayout *layout = page ? page->layout() : nullptr;
    for (int i = 0; layout && i < layout->count(); ++i) {
        if (auto *view = dynamic_cast<VarTreeView *>(layout->itemAt(i)->widget()))
            return view;
    }
    return nullptr;
}

bool holdsView(QWidget *page, QWidget *view)
{
    // The view must not be null: viewOfPage gives null for a page without a table, and the two
    // would compare equal.
    return page && (page == view || viewOfPage(page) == view);
}

QList<QTabWidget *> plainTabWidgets(QWidget *frame)
{
    // Horizontal tab widgets are left out because the callers walk those in a loop of their own,
    // with other accessors.
    QList<QTabWidget *> plain;
    for (QTabWidget *tabs : frame->findChildren<QTabWidget *>()) {
        if (!qobject_cast<HorizontalTabWidget *>(tabs))
            plain.append(tabs);
    }
    return plain;
}

TypeEditForm *typePageByName(UserTypeForm *types, const QString &name)
{
    // An empty name gives null here, so a hit without a tab text does not land on a tab whose text
    // is empty. The tab's index is also used as the page's index, so both must keep the same
    // order. With equal tab texts the first wins.
    if (!types || name.isEmpty() || !types->tabWidget())
        return nullptr;
    HorizontalTabWidget *tabs = types->tabWidget();
    for (int i = 0; i < tabPageCount(tabs); ++i) {
        if (tabs->tabText(i) == name)
            return types->pageAt(i);
    }
    return nullptr;
}

int typeTabIndex(UserTypeForm *types, const QString &name)
{
    // Unlike typePageByName, an empty name is compared like any other text, which is why
    // showTableHit tests for it separately. A null form or an unknown name gives -1.
    HorizontalTabWidget *tabs = types ? types->tabWidget() : nullptr;
    for (int i = 0; tabs && i < tabPageCount(tabs); ++i) {
        if (tabs->tabText(i) == name)
            return i;
    }
    return -1;
}

void showCell(QAbstractItemView *view, const QModelIndex &cell)
{
    view->setCurrentIndex(cell);
    view->scrollTo(cell, QAbstractItemView::EnsureVisible);
    view->setFocus(Qt::OtherFocusReason);
}

} // namespace

// Walks from the top level down, each row taken under the index before it: {2, 0, 1} is the second
// child of the first child of the third top row. The result lies in column 0, so callers take a
// sibling to reach another column.
QModelIndex indexOfRowPath(const QAbstractItemModel *model, const QList<int> &rows)
{
    if (!model || rows.isEmpty())
        return {};
    QModelIndex index;
    for (int row : rows) {
        index = model->index(row, 0, index);
        // An invalid index stands for the root, so going on after a missing row could return an
        // unrelated top-level row.
        if (!index.isValid())
            return {};
    }
    return index;
}

QString tabTextOfWidget(const QWidget *widget)
{
    // Climbs to the nearest tab container and lets that one decide. In a plain QTabWidget the
    // widget must itself be the page; otherwise the text is empty and outer containers are not
    // asked.
    for (QWidget *up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *tabs = qobject_cast<HorizontalTabWidget *>(up))
            return tabPageText(tabs, widget);
        if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
            const int index = tabs->indexOf(const_cast<QWidget *>(widget));
            return index >= 0 ? tabs->tabText(index) : QString();
        }
    }
    return QString();
}

// Tab text goes before object name, since tables on different tabs can share a name. A tab text
// that matches no table falls through to the name, and null is left for when neither fits.
VarTreeView *findVarTableView(QWidget *frame, const QString &viewName, const QString &tabText)
{
    if (!frame)
        return nullptr;
    if (!tabText.isEmpty()) {
        for (HorizontalTabWidget *tabs : frame->findChildren<HorizontalTabWidget *>()) {
            for (int i = 0; i < tabPageCount(tabs); ++i) {
                QWidget *page = tabPageAt(tabs, i);
                auto *view = dynamic_cast<VarTreeView *>(page);
                if (view && tabPageText(tabs, page) == tabText)
                    return view;
            }
        }
        for (QTabWidget *tabs : plainTabWidgets(frame)) {
            for (int i = 0; i < tabs->count(); ++i) {
                // On plain tabs the table may also sit in the page's layout, whereas on horizontal
                // tabs the page itself has to be the table.
                VarTreeView *view = viewOfPage(tabs->widget(i));
                if (view && tabs->tabText(i) == tabText)
                    return view;
            }
        }
    }
    if (!viewName.isEmpty()) {
        for (VarTreeView *view : frame->findChildren<VarTreeView *>()) {
            if (view->objectName() == viewName)
                return view;
        }
    }
    return nullptr;
}

// collectVarModel matches against this text and tableObjectText shows it, so both must keep using
// it or the list would show something other than what was matched. The type column is read as
// displayed, the other columns by their edit value. A null model or invalid cell gives an empty
// text.
QString variableCellText(const QAbstractItemModel *model, const QModelIndex &cell)
{
    if (!model || !cell.isValid())
        return QString();
    const QString header = headerText(model, cell.column());
    auto *variables = dynamic_cast<const VarTreeModel *>(model);
    if (variables && header == variables->typeTitle)
        return cell.data(Qt::DisplayRole).toString();
    return cellDataByHeader(model, cell, header, Qt::EditRole).toString();
}

FBVarEditForm *blockVarPanel(ProgramEditorFrame *frame)
{
    // A null frame, or an editor that is neither ST nor ladder, ends in null: dynamic_cast passes
    // a null pointer through.
    IProgramEditor *editor = frame ? frame->editor() : nullptr;
    if (auto *st = dynamic_cast<StEditor *>(editor))
        return st->varEditForm();
    if (auto *ladder = dynamic_cast<ldeditsForm *>(editor))
        return dynamic_cast<FBVarEditForm *>(ladder->varEditForm());
    return nullptr;
}

// Hits are resolved through their path, so callers have to expect null. An unknown path and a
// protected block give the same null, and the resolvers, the navigation and the type rename then
// simply stop.
Framebase *FindDockWidget::frameOfPath(const QString &path) const
{
    if (!m_project)
        return nullptr;
    Framebase *frame = m_project->findFrameByFullPath(path);
    if (!frame) {
        // The user type frames belong to no PLC and to no block manager.
        for (Framebase *types : {m_project->structForm, m_project->enumForm}) {
            if (types && types->fullPath(true) == path)
                frame = types;
        }
    }
    auto *program = qobject_cast<ProgramEditorFrame *>(frame);
    // A protected block shows nothing of its content.
    return program && program->isPasswordProtected() ? nullptr : frame;
}

bool FindDockWidget::admitsFrame(Framebase *frame, PLC_Project *owner) const
{
    // Range 0 takes the current frame while it is visible, range 1 the frames of the current PLC,
    // and other values take everything. In range 1 a null owner fails, because the current PLC is
    // tested for null first.
    switch (nRange) {
    case 0:
        return frame == currentFrame() && frame->isVisible();
    case 1: {
        PLC_Project *plc = currentPlc();
        return plc && plc == owner;
    }
    default:
        return true;
    }
}

// Collectors.

void FindDockWidget::collectBlockPanel(SearchRstList &list, ProgramEditorFrame *frame, const QString &path) const
{
    FBVarEditForm *panel = blockVarPanel(frame);
    if (!panel)
        return;
    // Only the form the panel shows now is searched, text or table, so hits lie in what the user
    // can see there.
    const bool textShown = panel->textForm() && panel->currentEditWidget() == static_cast<QWidget *>(panel->textForm());
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 answers to the soft label option and narrows the table to its name column; pass 1
        // answers to the variable table option and takes the other columns as well.
        const bool labels = pass == 0;
        if (labels ? !shouldSearchSoftLabel() : !shouldSearchVarTable())
            continue;
        if (textShown)
            collectText(list, panel->textForm(), nullptr, SearchRst::VarDeclText, path);
        else if (panel->tableView())
            collectVarView(list, panel->tableView(), path, QString(), labels);
    }
}

void FindDockWidget::collectVarView(SearchRstList &list, VarTreeView *view, const QString &path, const QString &tab,
                                    bool labelOnly) const
{
    // A null view or a model of another class adds nothing. A tab text given by the caller is
    // kept; otherwise it is looked up from the view's parents.
    if (auto *model = view ? dynamic_cast<VarTreeModel *>(view->model()) : nullptr)
        collectVarModel(list, model, view, path, tab.isEmpty() ? tabTextOfWidget(view) : tab, labelOnly, nullptr);
}

// Works on the model, so a table without a view can be searched too. With a null view the hit gets
// no source name and no view pointers, and varModelOf must then reach the table through putOff.
void FindDockWidget::collectVarModel(SearchRstList &list, VarTreeModel *model, VarTreeView *view, const QString &path,
                                     const QString &tabText, bool labelOnly,
                                     const std::shared_ptr<PutOffBlockView> &putOff) const
{
    // Columns are found by title, so their order in the model is free. A negative column counts as
    // absent, and check skips it.
    const int address = findHeaderColumn(model, model->keyColumnTitle());
    const int name = findHeaderColumn(model, model->nameColumnTitle());
    const int type = findHeaderColumn(model, model->typeTitle);
    const int description = findHeaderColumn(model, model->descriptionTitle);
    const bool blockLocal = dynamic_cast<FBVarTreeModel *>(model) != nullptr;
    auto *blockView = dynamic_cast<FBVarTreeView *>(view);
    const auto check = [&](const QModelIndex &row, int column) {
        const QModelIndex cell = column >= 0 ? row.sibling(row.row(), column) : QModelIndex();
        if (!cell.isValid() || !regExp.match(variableCellText(model, cell)).hasMatch())
            return;
        auto hit = std::make_shared<SearchRst>();
        hit->nType = SearchRst::VarCell;
        hit->strPath = path;
        hit->nCol = column;
        hit->strTab = tabText;
        hit->strSource = view ? view->objectName() : QString();
        // Hits in the type column are listed but marked as not replaceable.
        hit->bCannotReplace = column == type;
        hit->regExp = regExp;
        // A hit is addressed in one of two ways. A block variable right under a section gets the
        // pair: the fourth variable of the second section has nParentRow 1, nDataRow 3 and an
        // empty lstRowPath. Other rows get the path from the top. varCellOf, updateTableVarForm
        // and replaceVarCell take an empty lstRowPath as the sign of the pair, so the path must
        // stay empty here.
        if (blockLocal && model->isTopLevelRow(row) && model->isSectionRow(row.parent())) {
            hit->nParentRow = row.parent().row();
            hit->nDataRow = row.row();
        } else {
            hit->lstRowPath = rowPath(row);
        }
        hit->pVarView = view;
        hit->pFbVarView = blockView;
        hit->putOff = putOff;
        list.append(hit);
    };
    // Depth first, each row before its children, so hits come in the order of the expanded tree.
    // The lambda is held in a std::function because it calls itself.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex row = model->index(r, 0, parent);
            if (model->isTopLevelRow(row)) {
                // The key column can be the name column itself; without this test one cell would
                // give two hits.
                if (!labelOnly && address != name)
                    check(row, address);
                check(row, name);
                if (!labelOnly)
                    check(row, type);
            }
            // Stands outside the top-level test, so rows nested deeper can still hit by their
            // description.
            if (!labelOnly)
                check(row, description);
            if (model->hasChildren(row))
                walk(row);
        }
    };
    walk(QModelIndex());
}

void FindDockWidget::collectVarFrame(SearchRstList &list, Framebase *frame) const
{
    if (!frame)
        return;
    const QString path = frame->fullPath(true);
    // The three sweeps below overlap, and this set lets each table be searched once. The first
    // sweep to meet a table also fixes the tab text its hits carry, so the tab sweeps come before
    // the general one.
    QSet<VarTreeView *> collected;
    const auto collect = [&](VarTreeView *view, const QString &tab) {
        if (!view || collected.contains(view))
            return;
        collected.insert(view);
        collectVarView(list, view, path, tab, false);
    };
    for (HorizontalTabWidget *tabs : frame->findChildren<HorizontalTabWidget *>()) {
        for (int i = 0; i < tabPageCount(tabs); ++i) {
            QWidget *page = tabPageAt(tabs, i);
            collect(dynamic_cast<VarTreeView *>(page), tabPageText(tabs, page));
        }
    }
    for (QTabWidget *tabs : plainTabWidgets(frame)) {
        for (int i = 0; i < tabs->count(); ++i)
            collect(viewOfPage(tabs->widget(i)), tabs->tabText(i));
    }
    // Picks up tables that are no tab's page nor directly in one's layout; the tab text is then
    // whatever their parents give, possibly empty.
    for (VarTreeView *view : frame->findChildren<VarTreeView *>())
        collect(view, tabTextOfWidget(view));
}

void FindDockWidget::collectTypeFrame(SearchRstList &list, Framebase *frame) const
{
    auto *types = qobject_cast<UserTypeForm *>(frame);
    // Does the range test itself instead of calling admitsFrame: the type frames have no owning
    // PLC, so range 1 would shut them out there. Here only range 0 restricts them.
    if (!types || !types->tabWidget() || (nRange == 0 && (frame != currentFrame() || !frame->isVisible())))
        return;
    const QString path = frame->fullPath(true);
    HorizontalTabWidget *tabs = types->tabWidget();
    for (int i = 0; i < tabPageCount(tabs); ++i) {
        if (TypeEditForm *page = types->pageAt(i))
            collectTypePage(list, page, path, tabs->tabText(i));
    }
}

void FindDockWidget::collectTypePage(SearchRstList &list, TypeEditForm *page, const QString &path,
                                     const QString &typeName) const
{
    // Row and column of -1 mean the type's name on its tab rather than a cell. The texts, the
    // resolver and replaceTypeHit test for negative values to tell the two apart.
    const auto newHit = [&](int row, int column) {
        auto hit = std::make_shared<SearchRst>();
        hit->nType = SearchRst::TypeCell;
        hit->strPath = path;
        hit->strTab = typeName;
        hit->nDataRow = row;
        hit->nCol = column;
        hit->regExp = regExp;
        hit->pTypeView = page->tableView();
        list.append(hit);
    };
    if (regExp.match(typeName).hasMatch())
        newHit(-1, -1);
    // View 1 is the text form, searched in place of the grid. The name was checked before this, so
    // it can hit in either view.
    if (page->currentView() == 1) {
        collectText(list, page->textForm(), nullptr, SearchRst::TypeText, path, typeName);
        return;
    }
    UserTypeTreeModel *model = page->model();
    if (!model || !page->tableView())
        return;
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (regExp.match(model->index(r, c).data(Qt::DisplayRole).toString()).hasMatch())
                newHit(r, c);
        }
    }
}

void FindDockWidget::collectTables(SearchRstList &list) const
{
    if (!m_project)
        return;
    if (shouldSearchVarTable()) {
        for (PLC_Project *plc : m_project->plcs) {
            // A PLC without one of these frames adds nothing for it. The type frames further down
            // are outside this loop, as they would otherwise be collected once for each PLC.
            for (const char *name : {"User variable", "Var monitor", "Program variable"}) {
                Framebase *frame = plc->findSimpleFrame(QString::fromLatin1(name));
                if (frame && admitsFrame(frame, plc))
                    collectVarFrame(list, frame);
            }
        }
    }
    if (shouldSearchTypeDef()) {
        collectTypeFrame(list, m_project->structForm);
        collectTypeFrame(list, m_project->enumForm);
    }
}

// Resolution.

void FindDockWidget::updateTableVarForm(const std::shared_ptr<SearchRst> &rst)
{
    // Cleared first, so that an early return leaves the hit unresolved rather than tied to a table
    // it may no longer fit.
    rst->pVarView = nullptr;
    rst->pFbVarView = nullptr;
    // Such a hit needs no view: varModelOf takes the table from putOff before it looks at the view
    // pointers.
    if (keepsPutOffHit(*rst))
        return;
    Framebase *frame = frameOfPath(rst->strPath);
    if (!frame)
        return;
    QTreeView *view = findVarTableView(frame, rst->strSource, rst->strTab);
    // Falls back to the block's variable panel, and takes its table only if the object name is the
    // one noted in the hit.
    if (!view) {
        FBVarEditForm *panel = blockVarPanel(qobject_cast<ProgramEditorFrame *>(frame));
        if (panel && panel->tableView() && panel->tableView()->objectName() == rst->strSource)
            view = panel->tableView();
    }
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (!model)
        return;
    // Only the row's existence is tested. For the pair 1 and 3, the model needs a second top row
    // with at least four children; a path needs a row at every step. The text is matched again
    // when it is replaced.
    bool exists = false;
    if (rst->lstRowPath.isEmpty()) {
        const QModelIndex parent =
            rst->nParentRow >= 0 && rst->nParentRow < model->rowCount() ? model->index(rst->nParentRow, 0) : QModelIndex();
        exists = parent.isValid() && rst->nDataRow >= 0 && rst->nDataRow < model->rowCount(parent);
    } else {
        exists = indexOfRowPath(model, rst->lstRowPath).isValid();
    }
    if (!exists)
        return;
    rst->pVarView = view;
    rst->pFbVarView = dynamic_cast<FBVarTreeView *>(view);
}

void FindDockWidget::updateTypeDefGridForm(const std::shared_ptr<SearchRst> &rst)
{
    rst->pTypeView = nullptr;
    TypeEditForm *page = typePageByName(qobject_cast<UserTypeForm *>(frameOfPath(rst->strPath)), rst->strTab);
    QAbstractItemModel *model = page && page->tableView() ? page->model() : nullptr;
    if (!model)
        return;
    // A hit on the type's name needs the page alone, while a cell must still lie inside the grid.
    // A null pTypeView afterwards means the hit could not be resolved.
    if (rst->nDataRow < 0 || rst->nCol < 0 ||
        (rst->nDataRow < model->rowCount() && model->index(rst->nDataRow, rst->nCol).isValid()))
        rst->pTypeView = page->tableView();
}

void FindDockWidget::updateTypeDefStForm(const std::shared_ptr<SearchRst> &rst)
{
    // Finds only the text form again; the hit's cursor is left as it is.
    rst->pTypeText = nullptr;
    if (TypeEditForm *page = typePageByName(qobject_cast<UserTypeForm *>(frameOfPath(rst->strPath)), rst->strTab))
        rst->pTypeText = page->textForm();
}

QAbstractItemModel *FindDockWidget::varModelOf(const SearchRst &hit) const
{
    // The put-off table goes before the views. It can be null, when the put-off block shows its
    // declarations as text, so callers must test the result.
    if (hit.putOff)
        return hit.putOff->table();
    QTreeView *view = hit.pVarView ? hit.pVarView.data() : hit.pFbVarView.data();
    return view ? view->model() : nullptr;
}

QModelIndex FindDockWidget::varCellOf(const SearchRst &hit) const
{
    auto *model = dynamic_cast<VarTreeModel *>(varModelOf(hit));
    if (!model)
        return {};
    // Reads back the two forms collectVarModel writes. The pair is used when the path is empty or
    // the column is unknown, and an unknown column then becomes the name column.
    if (hit.lstRowPath.isEmpty() || hit.nCol < 0) {
        if (hit.nParentRow < 0 || hit.nDataRow < 0)
            return {};
        const QModelIndex row = model->index(hit.nDataRow, 0, model->index(hit.nParentRow, 0));
        const int column = hit.nCol >= 0 ? hit.nCol : findHeaderColumn(model, model->nameColumnTitle());
        return row.isValid() && column >= 0 ? row.sibling(row.row(), column) : QModelIndex();
    }
    const QModelIndex row = indexOfRowPath(model, hit.lstRowPath);
    // The path leads to column 0; the sibling moves along the row to the hit's own column.
    return row.isValid() ? row.sibling(row.row(), hit.nCol) : QModelIndex();
}

QString FindDockWidget::tableObjectText(const SearchRst &hit) const
{
    if (hit.nType == SearchRst::VarCell) {
        // An invalid cell has a null model, and variableCellText turns that into an empty text.
        const QModelIndex cell = varCellOf(hit);
        return variableCellText(cell.model(), cell);
    }
    // The name of a type stands on its tab and not in the grid, so the hit's own copy is returned.
    if (hit.nDataRow < 0 || hit.nCol < 0)
        return hit.strTab;
    QAbstractItemModel *model = hit.pTypeView ? hit.pTypeView->model() : nullptr;
    return model ? model->index(hit.nDataRow, hit.nCol).data(Qt::DisplayRole).toString() : QString();
}

QString FindDockWidget::tablePositionText(const SearchRst &hit) const
{
    if (hit.nType == SearchRst::VarCell) {
        QAbstractItemModel *model = varModelOf(hit);
        // The row is counted within its parent and shown from 1: a path of {2, 0} shows as row 1,
        // and the pair 1 and 3 as row 4.
        const int row = hit.nParentRow >= 0 || hit.lstRowPath.isEmpty() ? hit.nDataRow : hit.lstRowPath.last();
        const QString column = model ? headerText(model, hit.nCol) : QString();
        return tr("Variable table row: %1 col: %2").arg(row + 1).arg(column);
    }
    if (hit.nDataRow < 0 || hit.nCol < 0)
        return tr("Type tab name");
    QAbstractItemModel *model = hit.pTypeView ? hit.pTypeView->model() : nullptr;
    const QString column = model ? model->headerData(hit.nCol, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    return tr("Type table row: %1 col: %2").arg(hit.nDataRow + 1).arg(column);
}

// Navigation.

void FindDockWidget::selectHitTabPage(QWidget *frame, const QString &tab, const QString &source) const
{
    // Three attempts, each returning at its first success: a horizontal tab by text, then the tab
    // that holds the table with the source name, then a plain tab by text. If none fits, the
    // current tab stays.
    if (!tab.isEmpty()) {
        for (HorizontalTabWidget *tabs : frame->findChildren<HorizontalTabWidget *>()) {
            for (int i = 0; i < tabPageCount(tabs); ++i) {
                QWidget *page = tabPageAt(tabs, i);
                if (tabPageText(tabs, page) == tab) {
                    setCurrentTabPage(tabs, page);
                    return;
                }
            }
        }
    }
    if (!source.isEmpty()) {
        VarTreeView *view = nullptr;
        for (VarTreeView *candidate : frame->findChildren<VarTreeView *>()) {
            if (candidate->objectName() == source) {
                view = candidate;
                break;
            }
        }
        if (view) {
            for (HorizontalTabWidget *tabs : frame->findChildren<HorizontalTabWidget *>()) {
                if (indexOfTabPage(tabs, view) >= 0) {
                    setCurrentTabPage(tabs, view);
                    return;
                }
            }
            // Covers tables placed in a page's layout too, since holdsView looks there as well.
            for (QTabWidget *tabs : frame->findChildren<QTabWidget *>()) {
                for (int i = 0; i < tabs->count(); ++i) {
                    if (holdsView(tabs->widget(i), view)) {
                        tabs->setCurrentIndex(i);
                        return;
                    }
                }
            }
        }
    }
    if (!tab.isEmpty()) {
        for (QTabWidget *tabs : plainTabWidgets(frame)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->tabText(i) == tab) {
                    tabs->setCurrentIndex(i);
                    return;
                }
            }
        }
    }
}

void FindDockWidget::showTableHit(const SearchRst &hit, const std::function<void(const QTextCursor &, QPlainTextEdit *)> &placeCursor)
{
    Framebase *frame = frameOfPath(hit.strPath);
    if (!frame)
        return;
    // The frame is brought up first, as the steps after this pick a tab inside it and give the
    // focus to its table.
    if (FrameHost *host = FrameHost::of(m_project->mainWindow))
        host->activateFrame(frame, QString());
    if (hit.nType == SearchRst::VarCell) {
        selectHitTabPage(frame, hit.strTab, hit.strSource);
        QTreeView *view = findVarTableView(frame, hit.strSource, hit.strTab);
        // The view is looked up afresh by tab and name; the pointers stored in the hit serve only
        // when that finds nothing, as for a table known through the block's panel.
        if (!view)
            view = hit.pVarView ? hit.pVarView.data() : hit.pFbVarView.data();
        if (!view || !view->model())
            return;
        FBVarEditForm *panel = blockVarPanel(qobject_cast<ProgramEditorFrame *>(frame));
        if (panel && panel->tableView() == view)
            panel->setEditMode(0);
        const QModelIndex cell = varCellOf(hit);
        // varCellOf prefers a put-off table, so the cell can belong to a model other than the
        // view's. A Qt view may only be given indexes of its own model, hence the comparison.
        if (cell.isValid() && cell.model() == view->model())
            showCell(view, cell);
        return;
    }
    auto *types = qobject_cast<UserTypeForm *>(frame);
    if (!types)
        return;
    const int index = typeTabIndex(types, hit.strTab);
    if (!hit.strTab.isEmpty() && index >= 0)
        types->tabWidget()->setCurrentIndex(index);
    TypeEditForm *page = typePageByName(types, hit.strTab);
    if (!page)
        return;
    // The buttons and the page are switched together so that they agree. The cursor is placed only
    // when updateTypeDefStForm has found the text form; without it the hit ends at the opened
    // page.
    if (hit.nType == SearchRst::TypeText) {
        types->setViewButtons(true);
        page->setCurrentView(1, false);
        if (hit.pTypeText && hit.cursor)
            placeCursor(*hit.cursor, hit.pTypeText);
        return;
    }
    types->setViewButtons(false);
    page->setCurrentView(0, false);
    QTreeView *view = hit.pTypeView ? hit.pTypeView.data() : page->tableView();
    // A hit on the type's name has negative numbers and gives an invalid cell, so showing its tab
    // is all that happens for it.
    const QModelIndex cell =
        view && view->model() && hit.nDataRow >= 0 && hit.nCol >= 0 ? view->model()->index(hit.nDataRow, hit.nCol) : QModelIndex();
    if (cell.isValid())
        showCell(view, cell);
}

// Replacement.

ReplacePair FindDockWidget::replaceVarCell(const std::shared_ptr<SearchRst> &hit, int nRow, const QString &strReplace)
{
    // Returns the undo stack with a command for the caller, or two nulls when nothing is to be
    // replaced. The cell must be resolved and its text must still match, which replaceMatches
    // reports in the first part of its result.
    QTreeView *view = hit->pVarView ? hit->pVarView.data() : hit->pFbVarView.data();
    auto *model = view ? dynamic_cast<VarTreeModel *>(view->model()) : nullptr;
    const QModelIndex cell = varCellOf(*hit);
    if (!model || !cell.isValid())
        return {nullptr, nullptr};
    const auto result = replaceMatches(cell.data(Qt::DisplayRole).toString(), strReplace);
    if (!result.first)
        return {nullptr, nullptr};
    const QString header = headerText(model, cell.column());
    const bool nameColumn = header == model->nameColumnTitle() || header == model->addressTitle;
    auto *blockModel = dynamic_cast<FBVarTreeModel *>(model);
    // Names of block variables addressed by the pair take this way: the new name is handed to the
    // command, and no setData is called here.
    if (hit->lstRowPath.isEmpty() && hit->pFbVarView && nameColumn) {
        if (!blockModel || !blockModel->isValidVarName(result.second, cell))
            return {nullptr, nullptr};
        // While replacements are being collected, the model does not yet show the names promised
        // to earlier hits, so isValidVarName alone would miss a clash between two of them. The
        // names are kept per model and compared without case: after one hit takes "Pump1", another
        // that would become "pump1" is refused.
        if (m_collectingSwaps) {
            QStringList &taken = m_pendingNames[model];
            if (taken.contains(result.second, Qt::CaseInsensitive))
                return {nullptr, nullptr};
            taken.append(result.second);
            // Keyed by the old name in lower case within the block's path, so a rename of "Valve"
            // is found under "valve".
            m_pendingRenames[hit->strPath].insert(cell.data(Qt::DisplayRole).toString().toLower(), result.second);
        }
        auto *command = new ModifyVarTreeAddressItemCmd(model, hit->nParentRow, hit->nDataRow, nRow, result.second);
        // Both directions change the name, so the dock refreshes on undo as well as on redo.
        connect(command, &ModifyVarTreeAddressItemCmd::sigRedo, this, &FindDockWidget::sltRefresh);
        connect(command, &ModifyVarTreeAddressItemCmd::sigUndo, this, &FindDockWidget::sltRefresh);
        return {model->undoStack, command};
    }
    // Names outside the pair form, such as those of user variables, still have to pass their
    // model's own check. Other columns go straight to the edit.
    if (nameColumn) {
        auto *userModel = dynamic_cast<UserVarTreeModel *>(model);
        if ((blockModel && !blockModel->isValidVarName(result.second, cell)) ||
            (userModel && !userModel->isValidUserVarName(result.second, cell)))
            return {nullptr, nullptr};
    }
    // Here the edit is made at once and the command records it, so the old values must be captured
    // before setData and the new ones after it.
    auto *command = new ModifyVarTreeSingleItemCmd(model, {cell});
    command->captureOldValues();
    const QVariant before = cell.data(Qt::EditRole);
    // The model's own edit rules may refuse the text: then nothing changed and nothing is pushed.
    if (!model->setData(cell, result.second, Qt::EditRole) || cell.data(Qt::EditRole) == before) {
        delete command;
        return {nullptr, nullptr};
    }
    command->captureNewValues();
    return {model->undoStack, command};
}

ReplacePair FindDockWidget::replaceTypeHit(const std::shared_ptr<SearchRst> &hit, const QString &strReplace)
{
    // Negative numbers mean the type's name, so the tab is renamed instead of a cell. The page is
    // found by the tab text the hit carries.
    if (hit->nDataRow < 0 || hit->nCol < 0) {
        auto *types = qobject_cast<UserTypeForm *>(frameOfPath(hit->strPath));
        const int index = typeTabIndex(types, hit->strTab);
        TypeEditForm *page = index >= 0 ? types->pageAt(index) : nullptr;
        // A locked type keeps its name, as it does when its tab is renamed.
        if (!page || page->isLocked())
            return {nullptr, nullptr};
        const QString old = types->tabWidget()->tabText(index);
        const auto result = replaceMatches(old, strReplace);
        if (!result.first || !types->isTypeNameValid(result.second, index))
            return {nullptr, nullptr};
        // The tab and the type change right here; the command gets the new and the old name to go
        // back and forth between them.
        types->tabWidget()->setTabText(index, result.second);
        page->updateType();
        // Pages are looked up by tab text, so without this the hit would not find its type again
        // under the new name.
        hit->strTab = result.second;
        return {types->typeUndoStack(), new TypeRenameTabCmd(types, index, result.second, old)};
    }
    // Needs pTypeView, which updateTypeDefGridForm sets; a null view or a cell that has gone gives
    // two nulls.
    auto *model = hit->pTypeView ? dynamic_cast<UserTypeTreeModel *>(hit->pTypeView->model()) : nullptr;
    const QModelIndex cell = model ? model->index(hit->nDataRow, hit->nCol) : QModelIndex();
    if (!cell.isValid())
        return {nullptr, nullptr};
    const auto result = replaceMatches(cell.data(Qt::DisplayRole).toString(), strReplace);
    if (!result.first)
        return {nullptr, nullptr};
    auto *command = new ModifyTypeTreeSingleItemCmd(model, cell);
    // The old value has to be read before setData and the new one after it, or the command would
    // hold the same value twice.
    command->captureOldValue();
    model->setData(cell, result.second, Qt::EditRole);
    command->captureNewValue();
    // The result of setData is not looked at; the two captured values decide. Equal values mean
    // the edit had no effect, and the command is deleted so that no empty step reaches the undo
    // stack.
    if (!command->hasChange()) {
        delete command;
        return {nullptr, nullptr};
    }
    return {model->undoStack(), command};
}
