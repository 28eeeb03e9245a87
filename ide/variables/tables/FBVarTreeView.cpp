/*
 * Connects a POU's interface table to the user: column editors, context menu, dragging of variable
 * names and switching on modify cells in bulk. The model must be set before installDelegates()
 * runs, or no column gets an editor from here. The model's monitorMode divides the behaviour:
 * while it is set, the menu offers selection, modify and curve actions and no drag starts;
 * otherwise it offers row, clipboard and section editing. Columns are found by header title, not
 * by a fixed number.
 */
#include "FBVarTreeView.h"

#include "FBVarDelegates.h"
#include "VarColumnDelegates.h"
#include "FBVarTreeModel.h"
#include "TypeStandardItem.h"
#include "VarTreeCommands.h"
#include "VarTreeOps.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <project/FBVarMonitorForm.h>

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDebug>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUndoStack>

FBVarTreeView::FBVarTreeView(QWidget *parent) : VarTreeView(parent)
{
    setSortingEnabled(false);
    setObjectName(QStringLiteral("FBVarTreeView"));
}

FBVarTreeView::~FBVarTreeView() = default;

// Gives null when no model is set or the model is of another class.
FBVarTreeModel *FBVarTreeView::fbModel() const
{
    return qobject_cast<FBVarTreeModel *>(model());
}

void FBVarTreeView::installDelegates()
{
    VarTreeView::installDelegates();
    FBVarTreeModel *m = fbModel();
    if (!m)
        return;
    // setItemDelegateForColumn() takes no ownership; the view owns each delegate as its parent.
    // One whose title has no column is deleted at once instead of idling until the view dies.
    auto place = [&](const QString &title, QAbstractItemDelegate *delegate) {
        const int column = findHeaderColumn(m, title);
        if (column >= 0)
            setItemDelegateForColumn(column, delegate);
        else
            delete delegate;
    };
    place(m->nameColumnTitle(), new FBAddressColumnDelegate(this));
    place(m->nvmTitle, new NvmColumnDelegate(this));
    place(m->typeTitle, new TypeFBColumnDelegate(this));
    place(m->modifyEnableTitle, new ModifyEnableColumnDelegate(this));
    place(m->keyColumnTitle(), new StaticAddressColumnDelegate(this));
    // Hiding works on the view alone: the model keeps these cells, so lookups by title still find
    // them, as enableModifyForSelection() does with the modify-enable column.
    for (const QString &title : {m->keyColumnTitle(), m->nameTitle, m->showFormatTitle, m->valueTitle,
                                 m->modifyEnableTitle}) {
        const int column = findHeaderColumn(m, title);
        if (column >= 0)
            setColumnHidden(column, true);
    }
    // A function has no use of this column here; without a panel pouType() is 0 and the column
    // stays visible.
    if (m->pouType() == 4) {
        const int column = findHeaderColumn(m, m->nvmTitle);
        if (column >= 0)
            setColumnHidden(column, true);
    }
}

void FBVarTreeView::addRowChecked(bool append)
{
    FBVarTreeModel *m = fbModel();
    if (m && !m->canAddRow(currentIndex())) {
        ModernMessageBox::information(this, tr("Warning"), tr("Cannot exceed 256 rows"), QMessageBox::Ok);
        return;
    }
    if (append)
        appendRow();
    else
        insertRow();
}

QMenu *FBVarTreeView::createContextMenu()
{
    FBVarTreeModel *m = fbModel();
    // A view with editing switched off gets no menu, even in monitor mode, so the caller has to
    // expect null.
    if (editTriggers() == QAbstractItemView::NoEditTriggers || !m)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    const QModelIndex current = currentIndex();

    if (m->monitorMode) {
        addSelectionActions(menu);
        if (selectionModel() && !selectionModel()->selectedIndexes().isEmpty())
            menu->addAction(tr("Apply Modify Value"), this, &FBVarTreeView::sigToggleModifySelect);
        if (current.isValid()) {
            menu->addSeparator();
            const QString name =
                cellDataByHeader(m, current, m->nameColumnTitle(), Qt::EditRole).toString().simplified();
            const int kind = varTypeAt(m, current).kind();
            // The name was simplified above, so one made only of blanks counts as empty. An
            // unplottable row keeps the four entries, but disabled.
            const bool plottable = !name.isEmpty() && kind != 127 && kind != 128 && kind != 129 && kind != 0xffff;
            const QString prefix = tr("Add Curve ");
            for (int curve = 1; curve <= 4; ++curve) {
                QAction *action = menu->addAction(prefix + QString::number(curve));
                action->setData(curve - 1);
                action->setEnabled(plottable);
                connect(action, &QAction::triggered, this, [this, action, prefix] {
                    // The number comes from the entry's own text: "Add Curve 3" minus the prefix
                    // gives 3, and index 2 is passed on. Text that is no number gives 0 and stops
                    // here. The prefix is captured by value because the local is gone when the
                    // action fires.
                    const int number = action->text().mid(prefix.size()).toInt();
                    if (number < 1)
                        return;
                    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
                        if (auto *monitor = qobject_cast<FBVarMonitorForm *>(w)) {
                            monitor->addToCurve(number - 1);
                            return;
                        }
                    }
                });
            }
        }
        return menu;
    }

    const bool variableRow = m->isTopLevelRow(current);
    menu->addAction(tr("Append Row"), this, [this] { addRowChecked(true); });
    menu->addAction(tr("Insert Row"), this, [this] { addRowChecked(false); })
        ->setEnabled(!current.isValid() || variableRow);
    menu->addAction(tr("Delete Row"), this, [this] { deleteRows(selectedVariableRows()); })
        ->setEnabled(current.isValid() && variableRow);
    menu->addSeparator();
    menu->addAction(tr("Copy"), this, [this] { copyRows(selectedRowsForCopy()); })
        ->setEnabled(!selectedRowsForCopy().isEmpty());
    menu->addAction(tr("Cut"), this, [this] { cutRows(selectedRowsForCopy()); })
        ->setEnabled(!selectedVariableRows().isEmpty());
    const QMimeData *mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // Whether Paste is enabled is settled from the clipboard as the menu is built. A section row
    // is accepted as a target, unlike for Insert, but a member row is not.
    menu->addAction(tr("Paste"), this, [this] { pasteRows(clipboardFormat()); })
        ->setEnabled(mime && mime->hasFormat(clipboardFormat())
                     && (!current.isValid() || variableRow || m->isSectionRow(current)));
    addSelectionActions(menu);
    addExcelActions(menu);
    if (variableRow && m->sectionKindOf(current) != 8 && !isKnownType(varTypeAt(m, current)))
        menu->addAction(tr("Refresh"), this, [this] { refreshRowType(fbModel(), currentIndex()); });
    for (int kind : {4, 6}) {
        const QString text = varKindText(kind);
        if (m->hasSection(kind))
            menu->addAction(tr("Remove %1").arg(text), this, [this, kind] { fbModel()->removeSection(kind); });
        else
            menu->addAction(tr("Add %1").arg(text), this, [this, kind] { fbModel()->addSection(kind); });
    }
    if (QAction *goTo = createGoToTypeAction()) {
        // addAction() takes no ownership, so the action is given to the menu and dies with it.
        goTo->setParent(menu);
        menu->addAction(goTo);
    }
    if (m->panel() && m->panel()->isTextBasedEditor()) {
        menu->addSeparator();
        menu->addAction(tr("Toggle Edit Mode"), this, &FBVarTreeView::sigToggleEditMode);
    }
    return menu;
}

QString FBVarTreeView::dragTextAt(const QModelIndex &index) const
{
    FBVarTreeModel *m = fbModel();
    if (!index.isValid() || !m || m->monitorMode)
        return QString();
    // Section rows have no parent, so this turns them away along with cells outside the name
    // column.
    if (!index.parent().isValid() || headerText(m, index.column()) != m->nameColumnTitle())
        return QString();
    const QModelIndex top = topLevelRowOf(m, index);
    if (!top.isValid() || m->hasAddressTypeConflict(m->itemFromIndex(top.sibling(top.row(), 0))))
        return QString();
    // The icon in column 0 is a condition as well as a picture: a variable row without one cannot
    // be dragged, nor can its members.
    const QVariant icon = m->data(top.sibling(top.row(), 0), Qt::DecorationRole);
    if (!icon.isValid() || icon.isNull())
        return QString();
    return memberPathText(m, index);
}

void FBVarTreeView::mousePressEvent(QMouseEvent *event)
{
    // The base handles the press first, because exec() below does not return until the drag has
    // ended.
    VarTreeView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->pos());
    const QString text = dragTextAt(index);
    if (text.isEmpty())
        return;
    qDebug() << "addrText" << text;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Written through QDataStream, so a drop target must read a QString back the same way and not
    // take the bytes as plain text.
    stream << text;
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("darg_fb_var_tree"), bytes);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QModelIndex top = topLevelRowOf(fbModel(), index);
    const QVariant icon = fbModel()->data(top.sibling(top.row(), 0), Qt::DecorationRole);
    if (icon.canConvert<QIcon>())
        drag->setPixmap(icon.value<QIcon>().pixmap(16, 16));
    drag->exec(Qt::CopyAction);
}

QList<QModelIndex> FBVarTreeView::enableModifyForSelection()
{
    FBVarTreeModel *m = fbModel();
    if (!m || !m->monitorMode || !selectionModel())
        return {};
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    if (findHeaderColumn(m, m->initValueTitle) < 0 || findHeaderColumn(m, m->modifyEnableTitle) < 0)
        return {};
    QVector<QModelIndex> cells;
    for (const QModelIndex &index : selected) {
        if (!index.isValid() || m->isSectionRow(index))
            continue;
        const QModelIndex cell = cellIndexByHeader(m, index, m->modifyEnableTitle);
        // Selected cells of one row lead to the same modify cell: three picked in a row yield one
        // entry.
        if (cells.contains(cell))
            continue;
        // A row that shows no initial value is passed over, and its modify cell stays as it is.
        if (!m->data(cellIndexByHeader(m, index, m->initValueTitle), Qt::DisplayRole).toString().isEmpty())
            cells << cell;
    }
    auto *command = new ModifyVarTreeSingleItemCmd(m, cells);
    // Old values must be taken before the loop and new ones after it, or undo would have no
    // earlier state to return to.
    command->captureOldValues();
    for (const QModelIndex &cell : qAsConst(cells))
        m->setData(cell, true, Qt::EditRole);
    command->captureNewValues();
    // push() calls redo() at once, on cells already set by the loop. Without a stack the change
    // stands but cannot be undone.
    if (m->undoStack)
        m->undoStack->push(command);
    else
        delete command;
    return cells.toList();
}
