/*
 * Turns user actions on a type's member table into model changes, most of them paired with an undo
 * command. A finished cell editor emits its signal, commitAndCloseEditor() asks the view to
 * commit, the column's setModelData() cleans the text, and commitTypeCellText() writes it and
 * pushes the step. Row operations from the menu or keyboard follow a similar path: check the lock,
 * change the model, then push a command describing the change. Because QUndoStack::push() calls
 * redo() at once, every command pushed here meets a model that already holds its change. Without
 * an undo stack the changes still happen but leave no step.
 */
#include "UserTypeTreeview.h"

#include "TypeEditForm.h"
#include "UserTypeCommands.h"
#include "UserTypeForm.h"
#include "UserTypeTreeModel.h"
#include <variables/tables/VarTreeOps.h>

#include <frames/commands/AiChatCommands.h>
#include <plcmodel/TypeDefineCtrl.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeTable.h>
#include <project/ProjectMag.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpressionValidator>
#include <QUndoStack>

#include <algorithm>

namespace {

// Free functions have no tr() of their own, so the context is spelled out as the view's class
// name, the one its own tr() would use.
QString tr_(const char *text)
{
    return QCoreApplication::translate("UserTypeTreeview", text);
}

// Gives null for a null model or one of another class, so callers test the result instead of
// checking the class themselves.
UserTypeTreeModel *typeModelOf(QAbstractItemModel *model)
{
    return qobject_cast<UserTypeTreeModel *>(model);
}

// The frame is dropped so that the editor fits inside a table cell. The parent owns the editor.
QLineEdit *plainLineEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

} // namespace

// Does nothing for a model of another class. Unless always is set, text equal to the cell's edit
// text leaves no step, so opening and closing an editor does not fill the undo stack.
void commitTypeCellText(QAbstractItemModel *model, const QModelIndex &index, const QString &text, bool always)
{
    UserTypeTreeModel *m = typeModelOf(model);
    if (!m || (!always && index.data(Qt::EditRole).toString() == text))
        return;
    auto *command = new ModifyTypeTreeSingleItemCmd(m, index);
    // The old value must be captured before setData() overwrites it, and the new one after, so
    // that the command records what the model really stored rather than the text that was passed
    // in.
    command->captureOldValue();
    // The model may refuse the text. The unused command is then deleted here, since only a pushed
    // command belongs to the stack.
    if (!m->setData(index, text, Qt::EditRole)) {
        delete command;
        return;
    }
    command->captureNewValue();
    if (m->undoStack())
        m->undoStack()->push(command);
    else
        delete command;
}

// ---- delegates

void UserTypeCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

// Works only as a slot called by the editor's own signal, because sender() is how it finds the
// editor. The commit must come before the close, while the editor still holds the input.
void UserTypeCellDelegate::commitAndCloseEditor()
{
    auto *editor = qobject_cast<QWidget *>(sender());
    emit commitData(editor);
    emit closeEditor(editor);
}

QWidget *DefTypeNameColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    QLineEdit *edit = plainLineEdit(parent);
    // A name is one ASCII letter followed by at most 19 letters, digits or underscores, 20
    // characters in all: "Motor_1" passes, "1Motor" and "_a" do not. QLineEdit holds back
    // editingFinished while the validator finds the text unacceptable, so an empty or partial name
    // does not commit through this signal.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,19}$")), edit));
    connect(edit, &QLineEdit::editingFinished, this, &DefTypeNameColumnDelegate::commitAndCloseEditor);
    return edit;
}

void DefTypeNameColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        commitTypeCellText(model, index, edit->text().simplified(), false);
}

QWidget *UserTypeColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *control = new TypeDefineCtrl(parent);
    connect(control, &TypeDefineCtrl::signalTypeChanged, this, &UserTypeColumnDelegate::commitAndCloseEditor);
    return control;
}

// Fills the type chooser from the cell's declaration text and the list of types on offer. The
// const_cast only serves the lookup; the model is not changed here.
void UserTypeColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *control = qobject_cast<TypeDefineCtrl *>(editor);
    auto *m = typeModelOf(const_cast<QAbstractItemModel *>(index.model()));
    if (!control)
        return;
    QStringList excluded{QStringLiteral("T_32Bit"), QStringLiteral("C_32Bit"), typeForKind(PLC_TypeKind::Kn).toText()};
    // The type being edited is left out of its own list, so that it is not offered as the type of
    // one of its own members.
    if (m && m->page())
        excluded.append(m->page()->typeName());
    QList<PLC_DataType> offered;
    for (const PLC_DataType &type : knownTypeList(excluded))
        offered.append(type);
    QString error;
    control->setDataType(PLC_DataType::fromDeclarationText(index.data(Qt::EditRole).toString(), &error), offered);
}

void UserTypeColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *control = qobject_cast<TypeDefineCtrl *>(editor);
    if (!control)
        return;
    const PLC_DataType chosen = control->dataType();
    // An invalid choice is passed on as empty text, and the model's setData() decides whether to
    // take it.
    commitTypeCellText(model, index, chosen.isValid() ? chosen.toText() : QString(), false);
}

QWidget *DefTypeCommentColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                    const QModelIndex &) const
{
    QLineEdit *edit = plainLineEdit(parent);
    connect(edit, &QLineEdit::editingFinished, this, &DefTypeCommentColumnDelegate::commitAndCloseEditor);
    return edit;
}

void DefTypeCommentColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        commitTypeCellText(model, index, edit->text().trimmed(), false);
}

// The editor is inherited from the comment column and has no validator, so the check happens here.
// Text that isEnumValueText() refuses is dropped and the cell keeps its value, while empty text
// passes and clears the cell. An accepted value is committed even when unchanged.
void DefTypeInitValueColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                  const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const QString text = edit->text().simplified().trimmed();
    if (text.isEmpty() || isEnumValueText(text))
        commitTypeCellText(model, index, text, true);
}

// ---- view

UserTypeTreeview::UserTypeTreeview(QWidget *parent) : QTreeView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setRootIsDecorated(false);
    // popup() returns at once, so the menu must outlive this handler. It lives on the heap and
    // deletes itself when closed.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu *menu = createContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(pos));
    });
    // A filter on the application sees the events of all its objects, so eventFilter() has to
    // narrow them down itself.
    qApp->installEventFilter(this);
}

UserTypeTreeview::~UserTypeTreeview()
{
    qApp->removeEventFilter(this);
}

UserTypeTreeModel *UserTypeTreeview::typeModel() const
{
    return typeModelOf(model());
}

TypeEditForm *UserTypeTreeview::page() const
{
    UserTypeTreeModel *m = typeModel();
    return m ? m->page() : nullptr;
}

bool UserTypeTreeview::isLocked() const
{
    UserTypeTreeModel *m = typeModel();
    return m && m->isLocked();
}

// Needs the model to be set first, since columns are found by title. Run it again after the
// columns change: old column delegates are detached first, so none stays on a column that now
// holds something else.
void UserTypeTreeview::installDelegates()
{
    UserTypeTreeModel *m = typeModel();
    if (!m)
        return;
    for (int c = 0; c < m->columnCount(); ++c)
        setItemDelegateForColumn(c, nullptr);
    setItemDelegate(new VarBaseDelegate(this));
    // A title the model lacks gives a negative column and is skipped, so tables with fewer columns
    // work too.
    auto put = [&](const QString &title, QAbstractItemDelegate *delegate) {
        const int column = findHeaderColumn(m, title);
        if (column >= 0)
            setItemDelegateForColumn(column, delegate);
    };
    // The view does not take ownership of delegates, so each one gets the view as its parent.
    put(UserTypeTreeModel::nameTitle(), new DefTypeNameColumnDelegate(this));
    put(UserTypeTreeModel::typeTitle(), new UserTypeColumnDelegate(this));
    put(UserTypeTreeModel::commentTitle(), new DefTypeCommentColumnDelegate(this));
    put(UserTypeTreeModel::initTitle(), new DefTypeInitValueColumnDelegate(this));
}

// Counts only rows selected across their full width. The order follows the selection, not the
// table, so callers that need sorted rows must sort them.
QList<int> UserTypeTreeview::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows(0))
        rows.append(index.row());
    return rows;
}

// Callers must have checked the model and the lock, and row must lie between 0 and the row count.
void UserTypeTreeview::insertNewRow(int row, const QString &typeText)
{
    UserTypeTreeModel *m = typeModel();
    m->insertRow(row, m->newRowItems(typeText));
    if (m->undoStack())
        m->undoStack()->push(new TypeNewRowCmd(this, typeText, row));
    scrollTo(m->index(row, 0));
}

void UserTypeTreeview::appendRow()
{
    UserTypeTreeModel *m = typeModel();
    if (!m || isLocked())
        return;
    const int row = m->rowCount();
    // The new row takes over the type of the last one. With 3 rows it becomes row 3 with the type
    // of row 2; in an empty table its type text is empty.
    insertNewRow(row, row > 0 ? m->cellText(row - 1, UserTypeTreeModel::typeTitle()) : QString());
}

void UserTypeTreeview::insertRow()
{
    UserTypeTreeModel *m = typeModel();
    if (!m || isLocked())
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        appendRow();
        return;
    }
    // The new row takes the current row's place and type, and the current row moves down by one.
    insertNewRow(current.row(), m->cellText(current.row(), UserTypeTreeModel::typeTitle()));
}

void UserTypeTreeview::deleteRows(QList<int> rows)
{
    UserTypeTreeModel *m = typeModel();
    if (!m || isLocked() || rows.isEmpty())
        return;
    // Removing from the bottom up keeps the remaining row numbers right. Rows 1, 3, 3 become 3, 1:
    // taking out row 3 leaves row 1 where it was. Duplicates must go, or the second 3 would remove
    // the row that moved up.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QUndoCommand *> commands;
    for (int row : rows) {
        if (row < 0 || row >= m->rowCount())
            continue;
        // The command is built while its row still exists; after removeRow() the number would
        // point to the next row.
        commands.append(new TypeRemoveRowCmd(m, row));
        m->removeRow(row);
    }
    if (commands.isEmpty())
        return;
    // All removals form one group, so a single undo covers the whole deletion. The commands are
    // listed in the order the rows were removed, highest first.
    if (m->undoStack())
        m->undoStack()->push(new GroupCmds(commands));
    else
        qDeleteAll(commands);
}

void UserTypeTreeview::copyRows(const QList<int> &rows)
{
    if (UserTypeTreeModel *m = typeModel())
        m->copyRowsToClipboard(rows, clipboardFormat());
}

// The lock is tested before copying so that a refused cut leaves the clipboard alone. Copying
// comes first because the rows are gone after the deletion.
void UserTypeTreeview::cutRows(const QList<int> &rows)
{
    if (isLocked())
        return;
    copyRows(rows);
    deleteRows(rows);
}

bool UserTypeTreeview::clipboardHasRows() const
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(clipboardFormat());
}

void UserTypeTreeview::pasteRows()
{
    UserTypeTreeModel *m = typeModel();
    if (!m || isLocked())
        return;
    const QModelIndex current = currentIndex();
    const int target = current.isValid() ? current.row() : m->rowCount();
    // Must be worked out before the paste changes the row count. With 5 rows and no current cell,
    // target and first are both 5; after pasting 2 rows the command covers rows 5 and 6.
    const int first = qBound(0, target, m->rowCount());
    const int count = m->pasteRows(target, clipboardFormat());
    if (count <= 0)
        return;
    setCurrentIndex(m->index(first, 1));
    if (m->undoStack())
        m->undoStack()->push(new TypeInsertRowCmd(m, first, count));
    scrollTo(m->index(first, 0));
}

void UserTypeTreeview::addToCurrentAi()
{
    TypeEditForm *p = page();
    const QString path = p ? p->typePath().trimmed() : QString();
    ProjectMag *project = p && p->frame() ? p->frame()->project() : nullptr;
    if (path.isEmpty() || !project || !project->mainWindow)
        return;
    // The main window attaches the path to its current AI chat when it has one.
    IdeCommands::insertAiPaths(project->mainWindow, QStringList{path});
}

// Enabled states are fixed when the menu is built, so build a new one for each use. Selected rows
// are read again when an action runs. The view is the parent, and a caller wanting the menu gone
// sooner must delete it.
QMenu *UserTypeTreeview::createContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("blackmenu"));
    const bool unlocked = !isLocked();
    const bool selected = !selectedRows().isEmpty();
    menu->addAction(tr_("Append Row"), this, &UserTypeTreeview::appendRow)->setEnabled(unlocked);
    menu->addAction(tr_("Insert Row"), this, &UserTypeTreeview::insertRow)->setEnabled(unlocked);
    menu->addAction(tr_("Delete Row"), this, [this] { deleteRows(selectedRows()); })->setEnabled(unlocked && selected);
    menu->addSeparator();
    menu->addAction(tr_("Copy"), this, [this] { copyRows(selectedRows()); })->setEnabled(selected);
    menu->addAction(tr_("Cut"), this, [this] { cutRows(selectedRows()); })->setEnabled(unlocked && selected);
    menu->addAction(tr_("Paste"), this, &UserTypeTreeview::pasteRows)->setEnabled(unlocked && clipboardHasRows());
    menu->addSeparator();
    menu->addAction(tr_("Select All"), this, [this] {
        if (!model() || !selectionModel())
            return;
        // The range covers only the first column, from the first row to the last; the Rows flag
        // widens it to whole rows.
        QItemSelection all(model()->index(0, 0), model()->index(model()->rowCount() - 1, 0));
        selectionModel()->select(all, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    menu->addAction(tr_("Invert Selection"), this, [this] {
        if (!model() || !selectionModel())
            return;
        for (int r = 0; r < model()->rowCount(); ++r)
            selectionModel()->select(model()->index(r, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    });
    menu->addSeparator();
    menu->addAction(tr_("Export to Excel"), this, [this] {
        if (UserTypeTreeModel *m = typeModel())
            m->exportToSpreadsheet();
    });
    menu->addAction(tr_("Import from Excel"), this, [this] {
        if (UserTypeTreeModel *m = typeModel())
            m->importFromSpreadsheet();
    })->setEnabled(unlocked);
    menu->addSeparator();
    TypeEditForm *p = page();
    // Repeats the conditions under which addToCurrentAi() acts; keep the two in step, or the entry
    // is enabled and does nothing.
    const bool hasAi = p && !p->typePath().trimmed().isEmpty() && p->frame() && p->frame()->project()
                       && p->frame()->project()->mainWindow;
    menu->addAction(tr_("Add to Current AI"), this, &UserTypeTreeview::addToCurrentAi)->setEnabled(hasAi);
    return menu;
}

// While a cell is being edited, keys go to the base class so they do not act on rows. A matched
// key is accepted even when the lock blocks its action, so it does not travel on to a parent
// widget.
void UserTypeTreeview::keyPressEvent(QKeyEvent *event)
{
    if (state() == QAbstractItemView::EditingState || !model()) {
        QTreeView::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copyRows(selectedRows());
    } else if (event->matches(QKeySequence::Cut)) {
        if (!isLocked())
            cutRows(selectedRows());
    } else if (event->matches(QKeySequence::Delete)) {
        if (!isLocked())
            deleteRows(selectedRows());
    } else if (event->matches(QKeySequence::Paste)) {
        if (!isLocked() && clipboardHasRows())
            pasteRows();
    } else {
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Copy is claimed even with nothing selected, while cut and paste are claimed only when they could
// act; otherwise the key stays free for other shortcuts.
bool UserTypeTreeview::isShortcutHandled(QKeyEvent *event) const
{
    if (event->matches(QKeySequence::Copy))
        return true;
    if (event->matches(QKeySequence::Cut))
        return !isLocked() && !selectedRows().isEmpty();
    if (event->matches(QKeySequence::Paste))
        return !isLocked() && clipboardHasRows();
    return false;
}

bool UserTypeTreeview::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && object == viewport()
        && state() != QAbstractItemView::EditingState && isShortcutHandled(static_cast<QKeyEvent *>(event))) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of triggering a matching shortcut.
        event->accept();
        return true;
    }
    return QTreeView::eventFilter(object, event);
}
