/*
 * Edits a PLC's named constants in tabs of tables and reads and writes them as XML. Row edits
 * first change the table and the PLC, then push a command on the one undo stack that all tabs
 * share; closing a tab works the other way round, as the pushed command does the removal.
 * rewireRow takes the editor signals over from the table, so a finished label or value goes
 * through editRow to bindRowConstant, which keeps the PLC's constant in step with the row.
 * Commands point at the tables, so the stack is emptied before the tabs are destroyed or reloaded.
 */
#include "DefineVar_Form.h"

#include "VarDeclCommands.h"
#include "VarTreeWidget.h"

#include <app/HorizontalTabWidget.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/TypeTable.h>
#include <variables/doc/ConstTable.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// The installation's image, or a drawn glyph where the installation has none.
QIcon frameButtonIcon(const char *path, QChar glyph)
{
    // A QIcon made from a missing path draws nothing and reports no error, so the file is looked
    // for first. A path that starts with a colon is searched in the Qt resources.
    if (QFile::exists(QLatin1String(path)))
        return QIcon(QLatin1String(path));
    QPixmap pixmap(20, 20);
    // A new pixmap holds undefined pixels, so it is cleared before the glyph is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(17);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x3C, 0x5A, 0x82));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(glyph));
    return QIcon(pixmap);
}

// With fixedMin the minimum equals the maximum, so the button stays at 25 x 25; without it a
// layout may make the button smaller. The parent owns the button, and the caller connects its
// signals.
QPushButton *makeFrameButton(QWidget *parent, const char *name, const char *icon, QChar glyph,
                             const QString &toolTip, bool fixedMin)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    if (fixedMin)
        button->setMinimumSize(25, 25);
    button->setMaximumSize(25, 25);
    button->setIcon(frameButtonIcon(icon, glyph));
    button->setIconSize(QSize(20, 20));
    button->setFlat(false);
    button->setToolTip(toolTip);
    return button;
}

// The button comes without size, icon or tool tip; syncTabLockButton supplies these and has to run
// again when the lock state changes. As it takes no focus, clicking it leaves the focus where it
// was.
QToolButton *createTabLockButton(QTabBar *bar)
{
    auto *button = new QToolButton(bar);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; margin: 0px; background: "
                                         "transparent; }QToolButton:hover { background: rgba(0,0,0,40); }"));
    return button;
}

void syncTabLockButton(QTabBar *bar, int index, QToolButton *button, bool locked, const QString &toolTip)
{
    // This size stays for a tab with no close button on its right side, or with one that has
    // neither a real size nor a valid hint. A close button that is still empty in size is judged
    // by its hint.
    QSize size(16, 16);
    if (QWidget *close = bar->tabButton(index, QTabBar::RightSide)) {
        if (close->size().width() > 0 && close->size().height() > 0)
            size = close->size();
        else if (close->sizeHint().isValid())
            size = close->sizeHint();
    }
    button->setFixedSize(size);
    // The icon is two pixels smaller than the shorter side, but at least 12: a 16 x 16 button gets
    // 14, a 20 x 18 one gets 16, and a 13 x 13 one gets 12 instead of 11.
    const int side = qMax(12, qMin(size.width(), size.height()) - 2);
    button->setIconSize(QSize(side, side));
    button->setIcon(frameButtonIcon(locked ? ":/ambrel/images/lock.png" : ":/ambrel/images/unlock.png",
                                    locked ? QChar(0x25A0) : QChar(0x25A1)));
    button->setToolTip(toolTip);
    bar->update();
}

namespace {

// setupEmptyRow and fillConstRow give rows this one type, so a row's type is never read from the
// saved document.
PLC_DataType constType()
{
    return typeForKind(PLC_TypeKind::Const);
}

} // namespace

DefineVar_Form::DefineVar_Form(PLC *plc, QWidget *parent) : Framebase(plc, parent), m_plc(plc)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DefineVar_Form"));
    resize(856, 536);
    setWindowTitle(QCoreApplication::translate("DefineVar_Form", "Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("titleWidget"));
    auto *row = new QHBoxLayout(title);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(10, 0, 0, 0);
    m_addRow = makeFrameButton(title, "pushButton_addrow", ":/ambrel/images/module/addline.png", QChar('+'),
                          QCoreApplication::translate("DefineVar_Form", "Add Variable"), true);
    m_delete = makeFrameButton(title, "btnDel", ":/ambrel/images/module/delete.png", QChar(0x2212), QString(), false);
    m_undo = makeFrameButton(title, "btnUndo", ":/ambrel/images/module/undo.png", QChar(0x21B6),
                        QCoreApplication::translate("DefineVar_Form", "undo"), true);
    m_redo = makeFrameButton(title, "btnRedo", ":/ambrel/images/module/redo.png", QChar(0x21B7),
                        QCoreApplication::translate("DefineVar_Form", "redo"), true);
    for (QPushButton *button : {m_addRow, m_delete, m_undo, m_redo})
        row->addWidget(button);
    row->addItem(new QSpacerItem(712, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(title);
    m_tabs = new HorizontalTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setTabPosition(QTabWidget::West);
    layout->addWidget(m_tabs);
    connect(m_addRow, &QPushButton::clicked, this, &DefineVar_Form::on_pushButton_addrow_clicked);
    connect(m_delete, &QPushButton::clicked, this, &DefineVar_Form::on_btnDel_clicked);
    connect(m_undo, &QPushButton::clicked, this, &DefineVar_Form::on_btnUndo_clicked);
    connect(m_redo, &QPushButton::clicked, this, &DefineVar_Form::on_btnRedo_clicked);

    setNameAndTitle(QStringLiteral("Const Variables"), tr("Define Variables"));
    m_tabs->setTabsClosable(true);
    enableTabBarExtras(m_tabs, true, true);
    // Both start disabled because the stack is still empty, and its signals, connected below,
    // report only later changes.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    // The first tab is added without a command, so undo cannot take it away.
    addConstTab();
    if (QPushButton *add = tabAddButton(m_tabs))
        connect(add, &QPushButton::clicked, this, &DefineVar_Form::addNewTab);
    connect(m_tabs, &QTabWidget::tabCloseRequested, this, &DefineVar_Form::closeTab);
    if (auto *bar = qobject_cast<HorizontalTabar *>(m_tabs->tabBar()))
        connect(bar, &HorizontalTabar::sigtabNameChanged, this,
                [this](int index, const QString &newName, const QString &oldName) {
                    // The push runs the command's redo, which sets the new name on the tab; undo
                    // puts the old name back.
                    m_undoStack.push(new VarRenameTabCmd(m_tabs, index, newName, oldName));
                });
    connect(&m_undoStack, &QUndoStack::canUndoChanged, m_undo, &QPushButton::setEnabled);
    connect(&m_undoStack, &QUndoStack::canRedoChanged, m_redo, &QPushButton::setEnabled);
}

DefineVar_Form::~DefineVar_Form()
{
    // Commands refer to the tables; they go before the tabs do.
    m_undoStack.clear();
}

QTabWidget *DefineVar_Form::tabWidget() const
{
    return m_tabs;
}

// Null when the page at the index is not a VarTreeWidget, so callers have to check the result.
VarTreeWidget *DefineVar_Form::tableAt(int index) const
{
    return qobject_cast<VarTreeWidget *>(tabPageAt(m_tabs, index));
}

VarTreeWidget *DefineVar_Form::currentTable() const
{
    return qobject_cast<VarTreeWidget *>(currentTabPage(m_tabs));
}

// The table gets the form's own undo stack and PLC. A separate stack per table would break the
// single order of steps that the row and tab commands rely on when they find rows and tabs by
// index.
VarTreeWidget *DefineVar_Form::makeConstTable()
{
    auto *table = new VarTreeWidget(m_tabs);
    table->setColumnHidden(VarTreeWidget::AddressColumn, true);
    table->setColumnHidden(VarTreeWidget::NvmColumn, true);
    table->headerItem()->setText(VarTreeWidget::ValueColumn, tr("Value"));
    table->headerItem()->setText(VarTreeWidget::AddressColumn, tr("Lable"));
    table->setUndoStack(&m_undoStack);
    table->setPlc(m_plc);
    return table;
}

VarTreeWidget *DefineVar_Form::addConstTab(const QString &name)
{
    VarTreeWidget *table = makeConstTable();
    // A null name asks for the next default title; a name passed in by open is used as it stands.
    const QString tabName = name.isNull() ? nextTabName(m_tabs, tr("Const Variables")) : name;
    const int index = appendTabPage(m_tabs, tabName, table, QMargins(10, 10, 0, 0));
    m_tabs->setCurrentIndex(index);
    return table;
}

void DefineVar_Form::addNewTab()
{
    addConstTab();
    // The bar counts one more tab behind the pages, so the page just appended sits at count - 2:
    // with three pages the count is 4 and the new index is 2. The tab must exist by now, because
    // the command reads its title.
    m_undoStack.push(new VarNewTabCmd(m_tabs, m_tabs->tabBar()->count() - 2));
}

void DefineVar_Form::closeTab(int index)
{
    // The push itself removes the tab, since VarDelTabCmd does its work in redo. The range check
    // leaves out the bar's extra tab behind the pages.
    if (index >= 0 && index < tabPageCount(m_tabs))
        m_undoStack.push(new VarDelTabCmd(m_tabs, index));
}

// Redirects the row's editors from the table's own slots to the form's, so that a finished edit is
// handled once and as a constant. It must run after the cells are filled, because it looks up the
// editors that exist at that moment. A row can pass through here repeatedly, for instance when an
// undone delete inserts it blank and then fills it; the unique connections keep a slot from being
// called twice for one edit.
void DefineVar_Form::rewireRow(VarTreeWidget *table, int row)
{
    if (QLineEdit *label = table->labelEdit(row)) {
        label->setPlaceholderText(tr("<Add input>"));
        disconnect(label, &QLineEdit::editingFinished, table, &VarTreeWidget::onEditLableFinished);
        connect(label, &QLineEdit::editingFinished, this, &DefineVar_Form::onEditLableFinshed, Qt::UniqueConnection);
    }
    if (PLCConstValueEdit *value = table->valueEdit(row)) {
        disconnect(value, &PLCConstValueEdit::sigEditingFinished, table, &VarTreeWidget::onEditInitValFinished);
        connect(value, &PLCConstValueEdit::sigEditingFinished, this, &DefineVar_Form::onEditValue,
                Qt::UniqueConnection);
    }
    if (QLineEdit *comment = table->commentEdit(row)) {
        disconnect(comment, &QLineEdit::editingFinished, table, &VarTreeWidget::onUpdataVar);
        connect(comment, &QLineEdit::editingFinished, this, &DefineVar_Form::onEditCommentFinshed,
                Qt::UniqueConnection);
    }
}

// Gives a bare row the constant type and blank cells. No value is set and no constant is bound
// here; that waits until the user has entered both a label and a value.
void DefineVar_Form::setupEmptyRow(VarTreeWidget *table, int row)
{
    table->setTypeCell(row, constType());
    table->setCommentCell(row, QString());
    table->setLabelCell(row, QString());
    rewireRow(table, row);
}

void DefineVar_Form::insertEmptyRow(VarTreeWidget *table, int position)
{
    table->insertEmptyRow(position);
    setupEmptyRow(table, position);
}

// Binds the row to the constant before filling the cells, and rewires last so that the final
// editors report to the form. A null constant gives a row with blank cells. No command is pushed,
// which lets undo, redo and loading use this method.
void DefineVar_Form::fillConstRow(VarTreeWidget *table, int row, const PLC_VAR_PTR &constant)
{
    table->setRowVar(row, constant);
    table->setTypeCell(row, constType());
    table->setCommentCell(row, constant ? constant->comment() : QString());
    table->setLabelCell(row, constant ? constant->name() : QString());
    table->setValueCell(row, PLC_TypeKind::Const, constant ? constant->initialValueText() : QString());
    rewireRow(table, row);
}

// The row is wired again after clearing, so whatever editors it now has still report to the form.
// A row number out of range does nothing.
void DefineVar_Form::clearConstRow(VarTreeWidget *table, int row)
{
    if (QTreeWidgetItem *item = table->topLevelItem(row)) {
        table->clearRow(item);
        rewireRow(table, row);
    }
}

void DefineVar_Form::showConst(VarTreeWidget *table, int row, const PLC_VAR_PTR &constant)
{
    fillConstRow(table, row, constant);
}

// Brings the PLC in line with the row's label and value. An empty value removes the row's constant
// from the PLC, and the row then counts as unbound because rowVar no longer finds it. A value
// without a label changes nothing. If a row bound to 5 is edited to 6 and nameConstant returns
// another constant, the one for 5 is removed, the comment is copied to the new one and the row is
// bound to it. If the same constant comes back, nothing is removed.
void DefineVar_Form::bindRowConstant(VarTreeWidget *table, int row)
{
    const QString value = table->valueText(row);
    const PLC_VAR_PTR previous = table->rowVar(row);
    if (value.isEmpty()) {
        if (previous && m_plc)
            m_plc->removeVar(previous);
        return;
    }
    const QString label = table->labelText(row);
    if (label.isEmpty() || !m_plc)
        return;
    const PLC_VAR_PTR constant = nameConstant(*m_plc, label, value);
    if (!constant)
        return;
    // A row stands for one constant: the one it held before goes when its value changes.
    if (previous && previous != constant)
        m_plc->removeVar(previous);
    constant->setComment(table->commentText(row));
    table->setRowVar(row, constant);
}

// Wraps one change to a row in an undo step. The variable is copied before and after the change,
// so the two calls must stay on either side of change(). If both copies are equal, as when an
// editor loses focus without an edit, the command is deleted and the stack, with its redo steps,
// stays untouched.
void DefineVar_Form::editRow(VarTreeWidget *table, int row, const std::function<void()> &change)
{
    QTreeWidgetItem *item = table->topLevelItem(row);
    auto *command = new VarConstModifyCmd(this, table, item);
    command->captureOldVar(table->rowVar(row));
    change();
    command->captureNewVar(table->rowVar(row));
    if (command->varCmdChanged())
        m_undoStack.push(command);
    else
        delete command;
}

void DefineVar_Form::onEditLableFinshed()
{
    VarTreeWidget *table = currentTable();
    // sender() finds the row, so this works only while a signal from one of the row's editors is
    // being delivered.
    const int row = table ? table->rowOfEditor(sender()) : -1;
    if (row < 0)
        return;
    // A finished label binds the row at once, so the constant carries the label that will be saved.
    editRow(table, row, [this, table, row] { bindRowConstant(table, row); });
}

void DefineVar_Form::onEditValue()
{
    // A label and a value are bound by the same step. In this direct call sender() still returns
    // the value editor, so the row is found.
    onEditLableFinshed();
}

void DefineVar_Form::onEditCommentFinshed()
{
    VarTreeWidget *table = currentTable();
    const int row = table && qobject_cast<QLineEdit *>(sender()) ? table->rowOfEditor(sender()) : -1;
    if (row < 0)
        return;
    editRow(table, row, [table, row] { table->applyCommentEdit(row); });
}

void DefineVar_Form::on_pushButton_addrow_clicked()
{
    VarTreeWidget *table = currentTable();
    if (!table)
        return;
    // The new row goes to the end, and its index is the old row count: with three rows it is 3.
    // The row is inserted before the push, as the command skips its first redo.
    const int position = table->topLevelItemCount();
    insertEmptyRow(table, position);
    m_undoStack.push(new VarConstNewRowCmd(this, table, position));
}

void DefineVar_Form::act_addrow(bool)
{
    on_pushButton_addrow_clicked();
}

void DefineVar_Form::on_btnDel_clicked()
{
    VarTreeWidget *table = currentTable();
    QTreeWidgetItem *item = table ? table->currentItem() : nullptr;
    // The current item may be a child row; only its top-level row stands for a constant.
    while (item && item->parent())
        item = item->parent();
    if (!item)
        return;
    // The command must be made and the old constant copied while the item is still in the table,
    // as the constructor asks for its index. The removal comes next, and the push last.
    auto *command = new VarConstDelCmd(this, table, item);
    command->captureOldVar(table->rowVariable(item));
    table->removeRow(table->indexOfTopLevelItem(item));
    m_undoStack.push(command);
}

void DefineVar_Form::act_deleterow(bool)
{
    on_btnDel_clicked();
}

void DefineVar_Form::on_btnUndo_clicked()
{
    if (m_undoStack.canUndo())
        m_undoStack.undo();
}

void DefineVar_Form::on_btnRedo_clicked()
{
    if (m_undoStack.canRedo())
        m_undoStack.redo();
}

void DefineVar_Form::on_pushButton_clicked()
{
    if (VarTreeWidget *table = currentTable())
        table->act_addrow(false);
}

void DefineVar_Form::act_refInfo(bool) {}
void DefineVar_Form::act_copy(bool) {}
void DefineVar_Form::act_cut(bool) {}
void DefineVar_Form::act_paste(bool) {}

void DefineVar_Form::fillTable(VarTreeWidget *table, const QDomElement &constVar)
{
    if (!m_plc)
        return;
    table->clear();
    for (const QDomElement &var : savedConstRows(constVar)) {
        // The count taken before the insertion is the new row's index, so rows keep their saved
        // order.
        const int row = table->topLevelItemCount();
        table->insertEmptyRow(row);
        if (const PLC_VAR_PTR constant = registerSavedConstant(*m_plc, var))
            fillConstRow(table, row, constant);
    }
}

void DefineVar_Form::open(QDomElement &domnode)
{
    // Old commands point at tables that the next call removes, so they go first. Loading pushes no
    // commands, and undo therefore cannot go back past the loaded state.
    m_undoStack.clear();
    clearTabPages(m_tabs);
    for (const QDomElement &constVar : savedConstTabs(domnode)) {
        VarTreeWidget *table = addConstTab(constVar.attribute(QStringLiteral("tab_name"), QStringLiteral("")));
        fillTable(table, constVar);
    }
    // A document without saved tabs still gives the user one table to work in.
    if (tabPageCount(m_tabs) == 0)
        addConstTab();
    m_tabs->setCurrentIndex(0);
}

// Appends one const_var element per table, even for a table without constants, so that its tab
// name is recorded too.
void DefineVar_Form::save(QDomDocument *domdoc, QDomElement *element)
{
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        VarTreeWidget *table = tableAt(i);
        if (!table)
            continue;
        QDomElement constVar = domdoc->createElement(QStringLiteral("const_var"));
        constVar.setAttribute(QStringLiteral("tab_name"), m_tabs->tabText(i));
        for (int r = 0; r < table->topLevelItemCount(); ++r) {
            // Rows with no constant in the PLC are left out, such as blank rows or rows with a
            // label but no value.
            const PLC_VAR_PTR constant = table->rowVar(r);
            if (!constant)
                continue;
            QDomElement var = domdoc->createElement(QStringLiteral("var"));
            var.setAttribute(QStringLiteral("lable"), table->labelText(r));
            QDomElement init = domdoc->createElement(QStringLiteral("initvalue"));
            init.appendChild(domdoc->createTextNode(table->valueText(r)));
            var.appendChild(init);
            QDomElement comment = domdoc->createElement(QStringLiteral("comment"));
            comment.appendChild(domdoc->createTextNode(table->commentText(r)));
            var.appendChild(comment);
            // The label, value and comment above come from the cells, but the references are known
            // only to the PLC's constant.
            for (const PLC_VarReference &ref : constant->references()) {
                QDomElement refInfo = domdoc->createElement(QStringLiteral("refInfo"));
                refInfo.setAttribute(QStringLiteral("path"), ref.first);
                refInfo.setAttribute(QStringLiteral("pos"), ref.second);
                var.appendChild(refInfo);
            }
            constVar.appendChild(var);
        }
        element->appendChild(constVar);
    }
}
