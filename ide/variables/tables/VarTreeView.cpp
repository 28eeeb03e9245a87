/*
 * Shows a variable table as a tree and turns keys, menu entries and header clicks into undoable
 * changes of its model. The context menu and the key handling end in the same row functions, which
 * check the lock, change the model directly and then push commands describing what was done;
 * without an undo stack the change stays but cannot be undone. The model decides which rows are
 * variables and which are sections, so one view serves tables with and without sections. Layout
 * and column fitting asked for while the view is hidden wait until it is shown.
 */
#include "VarTreeView.h"

#include "FBVarDelegates.h"
#include "VarColumnDelegates.h"
#include "VarTreeCommands.h"
#include "VarTreeExcel.h"
#include "VarTreeModel.h"
#include "VarTreeOps.h"
#include "TypeStandardItem.h"

#include <frames/FrameHost.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <project/ProjectMag.h>
#include <project/UserTypeFrame.h>
#include <plcmodel/TypeTable.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QToolTip>
#include <QUndoStack>
#include <algorithm>

namespace K = PLC_TypeKind;

VarTreeView::VarTreeView(QWidget *parent) : QTreeView(parent)
{
    // A cell can go into editing on a mere change of the current cell, so the key handling below
    // has to test for the editing state first.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting goes through the model's own undoable command; Qt's own
    // sorting would reorder the items behind it.
    header()->setSortIndicatorShown(true);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &VarTreeView::onHeaderClicked);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A new menu is built for each request and deletes itself on closing, because popup()
        // returns at once. The position comes in viewport coordinates.
        if (QMenu *menu = createContextMenu()) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(viewport()->mapToGlobal(pos));
        }
    });
    // The keys of the viewport only: a filter on the application would see every event of the program, once
    // for each variable table of a project.
    viewport()->installEventFilter(this);
}

VarTreeView::~VarTreeView() = default;

void VarTreeView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    // The base setModel() creates a new selection model, so the connection is made after it and
    // again for each model. Any selection change then clears the marks of the last batch edit.
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (VarTreeModel *m = varModel())
                clearMarkedRows(m);
        });
}

VarTreeModel *VarTreeView::varModel() const
{
    return qobject_cast<VarTreeModel *>(model());
}

// Finds the columns by their titles, so it has to run after the model and its header titles are
// set. A delegate whose column does not exist is deleted at once, as setItemDelegateForColumn() is
// what would have put it to use.
void VarTreeView::installDelegates()
{
    VarTreeModel *m = varModel();
    if (!model())
        return;
    setItemDelegate(new VarBaseDelegate(this));
    if (!m)
        return;
    const auto place = [this, m](const QString &title, QAbstractItemDelegate *delegate) {
        const int column = findHeaderColumn(m, title);
        if (column >= 0)
            setItemDelegateForColumn(column, delegate);
        else
            delete delegate;
    };
    place(m->nameColumnTitle(), new LabelEditColumnDelegate(this));
    place(m->typeTitle, new TypeColumnDelegate({QStringLiteral("T_32Bit"), QStringLiteral("C_32Bit"), kindName(19)}, this));
    place(m->keyColumnTitle(), new AddressColumnDelegate(this));
    place(m->initValueTitle, new ValueColumnDelegate(this));
    place(m->showFormatTitle, new FormatColumnDelegate(this));
    place(m->descriptionTitle, new NoteColumnDelegate(this));
}

bool VarTreeView::isLocked() const
{
    return false;
}

bool VarTreeView::isVariableRow(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    if (VarTreeModel *m = varModel())
        return m->isTopLevelRow(index);
    return !index.parent().isValid();
}

// Gives column 0 indexes, each row once although the selection holds an index per column. Rows
// that are no variables, such as members, are left out. The order is that of the selection, so
// callers sort where it matters.
QList<QModelIndex> VarTreeView::selectedVariableRows() const
{
    QList<QModelIndex> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
        const QModelIndex first = index.sibling(index.row(), 0);
        if (first.isValid() && !rows.contains(first) && isVariableRow(first))
            rows << first;
    }
    return rows;
}

// Unlike selectedVariableRows() this keeps member rows, which can be copied but not cut or deleted
// on their own.
QList<QModelIndex> VarTreeView::selectedRowsForCopy() const
{
    QList<QModelIndex> rows;
    VarTreeModel *m = varModel();
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
        if (m && m->isSectionRow(index))
            continue;
        const QModelIndex first = index.sibling(index.row(), 0);
        if (first.isValid() && !(m && m->isSectionRow(first)) && !rows.contains(first))
            rows << first;
    }
    return rows;
}

// The model's class name is the format, so menu and keys paste only rows copied from a table of
// the same model class.
QString VarTreeView::clipboardFormat() const
{
    return model() ? QString::fromLatin1(model()->metaObject()->className()) : QString();
}

namespace {

// A new row takes the type of the last row in its section or table; an empty one starts with INT.
PLC_DataType newRowType(VarTreeModel *model, const QModelIndex &parent)
{
    if (parent.isValid()) {
        const int count = model->rowCount(parent);
        return count > 0 ? varTypeAt(model, model->index(count - 1, 0, parent)) : PLC_DataType(K::Int);
    }
    if (model->rowCount() == 0)
        return PLC_DataType(K::Int);
    return varTypeAt(model, model->index(model->rowCount() - 1, 0));
}

} // namespace

void VarTreeView::appendRow()
{
    VarTreeModel *m = varModel();
    if (isLocked() || !m)
        return;
    const QModelIndex parent = sectionRowOf(m, currentIndex());
    const PLC_DataType type = newRowType(m, parent);
    const int position = m->rowCount(parent);
    insertModelRow(m, position, newRowItems(m, type), parent);
    if (m->undoStack)
        m->undoStack->push(new VarTreeInsertCmd(m, position, parent));
    scrollTo(m->index(position, 0, parent), QAbstractItemView::EnsureVisible);
}

void VarTreeView::insertRow()
{
    VarTreeModel *m = varModel();
    if (isLocked() || !m)
        return;
    const QModelIndex parent = sectionRowOf(m, currentIndex());
    const QModelIndex current = currentIndex();
    // A current variable row is pushed down by the new one; with any other current row, or none,
    // the new row goes to the end.
    const int position = isVariableRow(current) ? current.row() : m->rowCount(parent);
    const QModelIndex at = m->index(position, 0, parent);
    // The new row takes the type of the row it pushes down. At the end there is none, and
    // newRowItems gets the invalid type.
    const PLC_DataType type = at.isValid() ? varTypeAt(m, at) : PLC_DataType::invalid();
    insertModelRow(m, position, newRowItems(m, type), parent);
    if (m->undoStack)
        m->undoStack->push(new VarTreeInsertCmd(m, position, parent));
    scrollTo(m->index(position, 0, parent), QAbstractItemView::EnsureVisible);
}

void VarTreeView::deleteRows(QList<QModelIndex> rows)
{
    VarTreeModel *m = varModel();
    if (isLocked() || !m || rows.isEmpty())
        return;
    sortInTableOrder(rows);
    // Removing from the bottom up leaves the numbers of the rows still to go unchanged: of rows 2
    // and 5, row 5 goes first and row 2 is still row 2 when its command records it.
    std::reverse(rows.begin(), rows.end());
    QList<QPersistentModelIndex> keep;
    for (const QModelIndex &row : qAsConst(rows))
        keep << row;
    QList<QUndoCommand *> commands;
    for (const QPersistentModelIndex &row : qAsConst(keep)) {
        // A row listed twice is already gone the second time, and its index has become invalid.
        if (!row.isValid())
            continue;
        const QModelIndex parent = row.parent();
        // The command is built before removeRow(), while the row is still there to be recorded.
        commands << new VarTreeRemoveCmd(m, row.row(), parent);
        m->removeRow(row.row(), parent);
    }
    if (commands.isEmpty())
        return;
    if (m->undoStack)
        m->undoStack->push(new GroupCmds(commands));
    else
        qDeleteAll(commands);
}

void VarTreeView::copyRows(const QList<QModelIndex> &rows)
{
    if (VarTreeModel *m = varModel(); m && !rows.isEmpty())
        copyRowsToClipboard(m, rows, clipboardFormat());
}

// Copies the given rows, members included, but deletes only selected variables. With member rows
// alone selected it does nothing, not even copy.
void VarTreeView::cutRows(const QList<QModelIndex> &rows)
{
    if (isLocked() || selectedVariableRows().isEmpty())
        return;
    // Copying has to come first, as the indexes are stale once the rows are gone.
    copyRows(rows.isEmpty() ? selectedVariableRows() : rows);
    deleteRows(selectedVariableRows());
}

void VarTreeView::pasteRows(const QString &format)
{
    VarTreeModel *m = varModel();
    if (isLocked() || !m)
        return;
    const QModelIndex parent = sectionRowOf(m, currentIndex());
    const QModelIndex current = currentIndex();
    const int position = current.isValid() && isVariableRow(current) ? current.row() : m->rowCount(parent);
    // The paste reports no count, so the rows are counted before and after it. With 4 rows before,
    // 6 after and position 1, insert commands are made for rows 1 and 2, together one undo step.
    const int before = m->rowCount(parent);
    pasteRowsFromClipboard(m, position, format, parent);
    const int added = m->rowCount(parent) - before;
    if (added <= 0)
        return;
    QList<QUndoCommand *> commands;
    for (int i = 0; i < added; ++i)
        commands << new VarTreeInsertCmd(m, position + i, parent);
    if (m->undoStack)
        m->undoStack->push(new GroupCmds(commands));
    else
        qDeleteAll(commands);
    setCurrentIndex(m->index(position, 1, parent));
    scrollTo(m->index(position, 0, parent));
}

// Leaves out the section rows but still visits the rows below them; each row comes before its
// children.
QList<QModelIndex> VarTreeView::nonSectionRows() const
{
    QList<QModelIndex> rows;
    VarTreeModel *m = varModel();
    std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &parent) {
        for (int r = 0; r < model()->rowCount(parent); ++r) {
            const QModelIndex index = model()->index(r, 0, parent);
            if (!(m && m->isSectionRow(index)))
                rows << index;
            visit(index);
        }
    };
    if (model())
        visit(QModelIndex());
    return rows;
}

void VarTreeView::selectAllRows()
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    for (const QModelIndex &row : nonSectionRows())
        selection.select(row, row);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void VarTreeView::invertSelection()
{
    if (!selectionModel())
        return;
    for (const QModelIndex &row : nonSectionRows())
        selectionModel()->select(row, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void VarTreeView::addExcelActions(QMenu *menu)
{
    menu->addSeparator();
    menu->addAction(tr("Export to Excel"), this, [this] {
        if (VarTreeModel *m = varModel())
            exportToExcel(m);
    });
    // The lock is tested again when the entry is chosen, as it may change while the menu is open.
    QAction *import = menu->addAction(tr("Import from Excel"), this, [this] {
        if (VarTreeModel *m = varModel(); m && !isLocked())
            importFromExcel(m);
    });
    import->setEnabled(!isLocked());
    menu->addSeparator();
}

void VarTreeView::addSelectionActions(QMenu *menu)
{
    menu->addSeparator();
    menu->addAction(tr("Select All"), this, &VarTreeView::selectAllRows);
    menu->addAction(tr("Invert Selection"), this, &VarTreeView::invertSelection);
}

// Returns null when neither the structure frame nor the enumeration frame lists the type. The
// action belongs to the view until createContextMenu() hands it to its menu.
QAction *VarTreeView::createGoToTypeAction()
{
    VarTreeModel *m = varModel();
    const QModelIndex current = currentIndex();
    if (!m || !m->owner || !current.isValid())
        return nullptr;
    const QString name = PLC_DataType::innermostElementType(varTypeAt(m, current), true).toText();
    ProjectMag *project = m->owner;
    for (Framebase *form : {project->structForm, project->enumForm}) {
        auto *types = qobject_cast<UserTypeFrame *>(form);
        if (!types || !types->visibleTypeNames().contains(name))
            continue;
        auto *action = new QAction(tr("Go to type define"), this);
        action->setData(name);
        // The frame may be gone by the time the action is triggered; the pointer is then null and
        // nothing happens.
        const QPointer<Framebase> target(types);
        connect(action, &QAction::triggered, this, [project, target, name] {
            if (FrameHost *host = target ? FrameHost::of(project->mainWindow) : nullptr)
                host->activateFrame(target, name);
        });
        return action;
    }
    return nullptr;
}

QMenu *VarTreeView::createContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    const bool locked = isLocked();
    const QModelIndex current = currentIndex();
    menu->addAction(tr("Append Row"), this, &VarTreeView::appendRow)->setEnabled(!locked);
    menu->addAction(tr("Insert Row"), this, &VarTreeView::insertRow)
        ->setEnabled(!locked && (!current.isValid() || isVariableRow(current)));
    menu->addAction(tr("Delete Row"), this, [this] { deleteRows(selectedVariableRows()); })
        ->setEnabled(!locked && !selectedVariableRows().isEmpty());
    menu->addSeparator();
    menu->addAction(tr("Copy"), this, [this] { copyRows(selectedRowsForCopy()); })
        ->setEnabled(!selectedRowsForCopy().isEmpty());
    menu->addAction(tr("Cut"), this, [this] { cutRows(selectedRowsForCopy()); })
        ->setEnabled(!locked && !selectedVariableRows().isEmpty());
    const QMimeData *mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    VarTreeModel *m = varModel();
    const bool pasteHere = !current.isValid() || isVariableRow(current) || (m && m->isSectionRow(current));
    menu->addAction(tr("Paste"), this, [this] { pasteRows(clipboardFormat()); })
        ->setEnabled(!locked && mime && !clipboardFormat().isEmpty() && mime->hasFormat(clipboardFormat()) && pasteHere);
    menu->addSeparator();
    menu->addAction(tr("Select All"), this, &VarTreeView::selectAllRows);
    menu->addAction(tr("Invert Selection"), this, &VarTreeView::invertSelection);
    addExcelActions(menu);
    if (m && current.isValid() && isVariableRow(current) && !isKnownType(varTypeAt(m, current))) {
        // A persistent index is kept, since the row may move or vanish before the entry is chosen.
        const QPersistentModelIndex row(current);
        menu->addAction(tr("Refresh"), this, [this, row] {
            if (VarTreeModel *mm = varModel(); mm && row.isValid())
                refreshRowType(mm, row);
        });
    }
    if (QAction *goTo = createGoToTypeAction()) {
        // Without the new parent each opened menu would leave an action behind on the view.
        goTo->setParent(menu);
        menu->addAction(goTo);
    }
    return menu;
}

// Returns true for each of the four keys even when there is nothing to copy, cut, paste or delete,
// so the key goes no further. While a cell is edited it returns false and leaves the keys to the
// editor.
bool VarTreeView::handleClipboardKey(QKeyEvent *event)
{
    if (!event || state() == QAbstractItemView::EditingState || !model())
        return false;
    if (event->matches(QKeySequence::Copy)) {
        copyRows(selectedRowsForCopy());
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutRows(selectedRowsForCopy());
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        const QMimeData *mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (mime && mime->hasFormat(clipboardFormat()))
            pasteRows(clipboardFormat());
        return true;
    }
    if (event->matches(QKeySequence::Delete)) {
        deleteRows(selectedVariableRows());
        return true;
    }
    return false;
}

void VarTreeView::keyPressEvent(QKeyEvent *event)
{
    if (handleClipboardKey(event)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
// triggering a matching shortcut elsewhere in the window. Cut is claimed only with a variable
// selected and Paste only with fitting clipboard data; Delete is not claimed at all.
bool VarTreeView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport() || state() == QAbstractItemView::EditingState)
        return QTreeView::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QMimeData *mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        const bool claim = key->matches(QKeySequence::Copy)
            || (key->matches(QKeySequence::Cut) && !selectedVariableRows().isEmpty())
            || (key->matches(QKeySequence::Paste) && !clipboardFormat().isEmpty() && mime
                && mime->hasFormat(clipboardFormat()));
        if (claim) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (handleClipboardKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
    }
    return QTreeView::eventFilter(watched, event);
}

void VarTreeView::onHeaderClicked(int column)
{
    if (VarTreeModel *m = varModel()) {
        // Each click flips the order, also on a different column: from the initial order 0 the
        // first click sorts with 1, descending. The indicator is set afterwards because
        // sortByColumn() updates the stored column and order it reads.
        m->sortByColumn(column, m->sortOrder == 0 ? 1 : 0, true);
        header()->setSortIndicator(m->sortColumn, m->sortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

// Calls on a hidden view only set a flag, so any number of them ends in one fitting when the view
// is shown.
void VarTreeView::fitColumns()
{
    if (!isVisible()) {
        m_fitColumnsWhenShown = true;
        return;
    }
    m_fitColumnsWhenShown = false;
    fitViewColumns(this);
}

// Qt updates the scroll bars and the header position here; a call skipped while hidden has to be
// made up for in showEvent().
void VarTreeView::updateGeometries()
{
    if (!isVisible()) {
        m_layOutWhenShown = true;
        return;
    }
    m_layOutWhenShown = false;
    QTreeView::updateGeometries();
}

void VarTreeView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    if (m_layOutWhenShown)
        updateGeometries();
    if (m_fitColumnsWhenShown)
        fitColumns();
}

void fitViewColumns(QTreeView *view)
{
    QHeaderView *h = view->header();
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    h->setMinimumSectionSize(120);
    h->setStretchLastSection(true);
    // This layout applies the content widths while ResizeToContents is in force. Interactive then
    // keeps them as starting widths that the user can drag; in the former mode they could not be
    // changed by hand.
    h->doItemsLayout();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->doItemsLayout();
}

// Tooltips appear only for type cells whose type, or innermost array element type, is a structure
// or enumeration.
bool VarTreeView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    VarTreeModel *m = varModel();
    if (m && index.isValid() && headerText(m, index.column()) == m->typeTitle) {
        const PLC_DataType inner = PLC_DataType::innermostElementType(varTypeAt(m, index), true);
        if (inner.kind() == K::Struct || inner.kind() == K::Enum) {
            const QString html = typeToolTipHtml(inner, inner.name().isEmpty() ? inner.toText() : inner.name());
            if (!html.isEmpty()) {
                QToolTip::showText(help->globalPos(), html, this);
                return true;
            }
        }
    }
    // Returning true without calling the base class keeps Qt from showing an item tooltip; a tip
    // still open from another cell is closed.
    QToolTip::hideText();
    event->ignore();
    return true;
}

// Lays the type out like its declaration: an enumeration Mode with the value Off = 0 reads TYPE
// Mode : ( and Off := 0 and a closing bracket. Members that do not suit the kind are skipped.
// Other kinds give an empty string, which the caller takes as no tip.
QString VarTreeView::typeToolTipHtml(const PLC_DataType &type, const QString &typeName)
{
    const bool isStruct = type.kind() == K::Struct;
    if (!isStruct && type.kind() != K::Enum)
        return QString();
    const QString keyword = QStringLiteral("color: #569CD6; font-weight: bold;");
    const QString typeStyle = QStringLiteral("color: #4EC9B0;");
    const QString member = QStringLiteral("color: #9CDCFE;");
    const QString number = QStringLiteral("color: #B5CEA8;");
    QString html = QStringLiteral("<html><body style='background-color: #252526; color: #CCCCCC; ")
        + QStringLiteral("font-family: Consolas, monospace; white-space: pre; padding: 6px;'>");
    html += QStringLiteral("<div style='margin-bottom: 4px;'><span style='") + keyword
        + QStringLiteral("'>TYPE </span><span style='") + typeStyle + QStringLiteral("'>") + typeName.toHtmlEscaped()
        + QStringLiteral("</span> <span style='") + keyword
        + (isStruct ? QStringLiteral("'>: STRUCT</span>") : QStringLiteral("'>: (</span>")) + QStringLiteral("</div>");
    html += QStringLiteral("<hr style='border: 0; border-top: 1px solid #454545; margin: 4px 0;'/>")
        + QStringLiteral("<table cellspacing='2' cellpadding='0'>");
    for (const PLC_TypeMember &m : type.members()) {
        if (isStruct && m.isNamed()) {
            html += QStringLiteral("<tr><td style='") + member + QStringLiteral("'>") + m.name().toHtmlEscaped()
                + QStringLiteral("</td><td> : </td><td style='") + typeStyle + QStringLiteral("'>")
                + m.type().toText().toHtmlEscaped() + QStringLiteral("</td></tr>");
        } else if (!isStruct && m.alternative() == PLC_TypeMember::EnumValue) {
            html += QStringLiteral("<tr><td style='") + member + QStringLiteral("'>") + m.name().toHtmlEscaped()
                + QStringLiteral("</td><td> := </td><td style='") + number + QStringLiteral("'>")
                + QString::number(m.value()) + QStringLiteral("</td></tr>");
        }
    }
    html += QStringLiteral("</table><div style='margin-top: 4px;'><span style='") + keyword
        + (isStruct ? QStringLiteral("'>END_STRUCT</span></div>") : QStringLiteral("'>)</span></div>"))
        + QStringLiteral("</body></html>");
    return html;
}

// Cells draw only their right and bottom border, so neighbours share one line instead of showing
// two.
QString variableTableStyleSheet()
{
    return QStringLiteral(
        "QTreeView { border: none; }"
        "QTreeView::item { height: 24px; border-right: 1px solid black; border-bottom: 1px solid black; }"
        "QTreeView::item:selected { background-color: #E0E0E0; color: black; border-right: 1px solid black;"
        " border-bottom: 1px solid black; }"
        "QHeaderView { border: none; }"
        "QHeaderView::section { background-color: rgb(80, 80, 80); color: white; border-left: none;"
        " border-right: none; }");
}
