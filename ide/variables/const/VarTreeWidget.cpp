/*
 * Shows PLC variables as rows of cell editors and writes the user's edits back to them. A
 * top-level item can hold a variable, which rowVariable accepts only while the PLC still lists it
 * in globalVars. A finished edit finds its row through itemOfEditor, makes it current and runs
 * inside recordModify, which captures the variable before and after so that one undo command
 * covers the edit. syncRowToVar copies cells to the variable, and refreshRow copies the other way
 * with signals blocked. A row must be current before syncRowToVar runs, and its type cell must be
 * filled before its value cell.
 */
#include "VarTreeWidget.h"

#include "VarDeclCommands.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QUndoStack>
#include <algorithm>

namespace K = PLC_TypeKind;

namespace {

// Tree items and combo box entries keep their data in separate models, so VarRole and TypeRole can
// share one number without clashing.
constexpr int VarRole = Qt::UserRole + 1;
constexpr int TypeRole = Qt::UserRole + 1;  // of a type cell entry: the whole type; Qt::UserRole holds its kind

const char *const kOrange = "background-color: rgb(255, 161, 117);";
const char *const kRedBorder = "border: 1px solid red;";
const char *const kCellStyle = "CellLineEdit { border: none }";

// The kind goes under Qt::UserRole, where findData and currentData look by default, and the whole
// type under TypeRole, so two types of the same kind stay distinguishable. A type without text is
// listed by the name of its kind.
void addTypeEntry(QComboBox *box, const PLC_DataType &type)
{
    box->addItem(type.toText().isEmpty() ? kindName(type.kind()) : type.toText(), type.kind());
    box->setItemData(box->count() - 1, QVariant::fromValue(type), TypeRole);
}

} // namespace

// The result is a new vector, system variables first, so changing it leaves the PLC's own lists
// alone. plc is dereferenced unchecked and must not be null.
std::vector<PLC_VAR_PTR> symbolVariables(const PLC *plc)
{
    std::vector<PLC_VAR_PTR> list = plc->systemVars;
    list.insert(list.end(), plc->globalVars.begin(), plc->globalVars.end());
    return list;
}

CellLineEdit::CellLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // With NoContextMenu Qt hands the menu request to the parent, so a right click in a cell can
    // still open the menu of the table.
    setContextMenuPolicy(Qt::NoContextMenu);
    setStyleSheet(QString::fromLatin1(kCellStyle));
    installEventFilter(this);
}

bool CellLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The edit filters its own events. Swallowing the right press keeps it from moving the cursor
    // or dropping a selection in the cell.
    if (watched == this && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        return true;
    return QLineEdit::eventFilter(watched, event);
}

VarTreeWidget::VarTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(6);
    setHeaderLabels({tr("Adder"), tr("Lable"), tr("Type"), tr("Inital Value"), tr("Nvm"), tr("Description")});
    // The table shows no menu itself; Qt emits customContextMenuRequested and whoever is connected
    // to it builds the menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setRootIsDecorated(false);
    setStyleSheet(QStringLiteral(
        "QTreeView::item{height: 24px;}QHeaderView::section {background-color: rgb(80, 80, 80);border-right: "
        "none;border-left: none;color: rgb(255, 255, 255);}QTreeWidget::item{border-left: none;border-right: 1px "
        "solid black;border-bottom: 1px solid black;}QTreeWidget::item:selected{color: black;background-color:"
        "#E0E0E0;border-right: 1px solid black;border-bottom: 1px solid black;}"));
    header()->setSectionResizeMode(QHeaderView::Stretch);
}

// ---- cells by row

QLineEdit *VarTreeWidget::labelEdit(int row) const
{
    return labelEdit(rowItem(row));
}

PLCConstValueEdit *VarTreeWidget::valueEdit(int row) const
{
    return valueEdit(rowItem(row));
}

QLineEdit *VarTreeWidget::commentEdit(int row) const
{
    return descriptionEdit(rowItem(row));
}

void VarTreeWidget::setLabelCell(int row, const QString &text)
{
    setLabelCell(rowItem(row), text);
}

// Unlike the overload that takes an item and a kind, this one pins the row to a single type: the
// box gets one entry and the user has nothing to choose.
void VarTreeWidget::setTypeCell(int row, const PLC_DataType &type)
{
    setFixedTypeCell(rowItem(row), type);
}

// Set the type cell of the row first, because setInitValueCell reads the row's type to configure
// the editor.
void VarTreeWidget::setValueCell(int row, qint32 kind, const QString &text)
{
    setInitValueCell(rowItem(row), kind, text);
}

void VarTreeWidget::setCommentCell(int row, const QString &text)
{
    setDescriptionCell(rowItem(row), text);
}

QString VarTreeWidget::labelText(int row) const
{
    return labelText(rowItem(row));
}

QString VarTreeWidget::valueText(int row) const
{
    return initValueText(rowItem(row));
}

QString VarTreeWidget::commentText(int row) const
{
    return descriptionText(rowItem(row));
}

PLC_DataType VarTreeWidget::rowType(int row) const
{
    NoDropComBox *box = typeBox(rowItem(row));
    // Index -1 is normal here: a freshly reset row has a filled type list with nothing selected,
    // and so has no valid type yet.
    if (!box || box->currentIndex() < 0)
        return PLC_DataType::invalid();
    const QVariant type = box->currentData(TypeRole);
    return type.isValid() ? type.value<PLC_DataType>() : typeForKind(box->currentData().toInt());
}

// ---- cells by item

CellLineEdit *VarTreeWidget::addressEdit(QTreeWidgetItem *item) const
{
    // A null item, an empty cell and a widget of another class all give null, so callers need to
    // test only the returned pointer. The other editor getters by item work the same way.
    return item ? qobject_cast<CellLineEdit *>(itemWidget(item, AddressColumn)) : nullptr;
}

CellLineEdit *VarTreeWidget::labelEdit(QTreeWidgetItem *item) const
{
    return item ? qobject_cast<CellLineEdit *>(itemWidget(item, LabelColumn)) : nullptr;
}

NoDropComBox *VarTreeWidget::typeBox(QTreeWidgetItem *item) const
{
    return item ? qobject_cast<NoDropComBox *>(itemWidget(item, TypeColumn)) : nullptr;
}

PLCConstValueEdit *VarTreeWidget::valueEdit(QTreeWidgetItem *item) const
{
    return item ? qobject_cast<PLCConstValueEdit *>(itemWidget(item, ValueColumn)) : nullptr;
}

NoDropComBox *VarTreeWidget::nvmBox(QTreeWidgetItem *item) const
{
    return item ? qobject_cast<NoDropComBox *>(itemWidget(item, NvmColumn)) : nullptr;
}

CellLineEdit *VarTreeWidget::descriptionEdit(QTreeWidgetItem *item) const
{
    return item ? qobject_cast<CellLineEdit *>(itemWidget(item, CommentColumn)) : nullptr;
}

// The cell setters create their editor on first use and afterwards only change its content. The
// connects therefore run once per editor, and a repeated call does not make a slot fire twice.
void VarTreeWidget::setAddressCell(QTreeWidgetItem *item, const QString &text)
{
    if (!item)
        return;
    CellLineEdit *edit = addressEdit(item);
    if (!edit) {
        edit = new CellLineEdit(this);
        edit->setObjectName(QStringLiteral("varNameEdit"));
        edit->setPlaceholderText(tr("<Add input>"));
        connect(edit, &QLineEdit::editingFinished, this, &VarTreeWidget::onAddVarFinished);
        connect(edit, &QLineEdit::textEdited, this, &VarTreeWidget::onAddVarEdited);
        setItemWidget(item, AddressColumn, edit);
    }
    // setText also clears the modified flag of the edit, and onAddVarFinished uses that flag to
    // tell typed text from text set by code.
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

void VarTreeWidget::setLabelCell(QTreeWidgetItem *item, const QString &text)
{
    if (!item)
        return;
    CellLineEdit *edit = labelEdit(item);
    if (!edit) {
        edit = new CellLineEdit(this);
        edit->setMaxLength(24);
        // Declared by address, the label only shows the variable's name.
        if (isColumnHidden(AddressColumn)) {
            // The hidden state of the address column is read only when the editor is created, so
            // the column has to be hidden or shown before rows are built. Changing it later leaves
            // existing label cells as they were.
            connect(edit, &QLineEdit::textEdited, this, &VarTreeWidget::onEditLable);
            connect(edit, &QLineEdit::editingFinished, this, &VarTreeWidget::onEditLableFinished);
        } else {
            edit->setReadOnly(true);
        }
        setItemWidget(item, LabelColumn, edit);
    }
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

NoDropComBox *VarTreeWidget::ensureTypeBox(QTreeWidgetItem *item)
{
    NoDropComBox *box = typeBox(item);
    if (!box) {
        box = new NoDropComBox(this);
        box->setFixedHeight(CellHeight);
        // This connect is resolved by name at run time. If the slot is renamed or its parameter
        // changes, the code still compiles and only a runtime warning tells that the box is no
        // longer connected.
        connect(box, SIGNAL(currentIndexChanged(int)), this, SLOT(showtypecom_IndexChanged(int)));
        setItemWidget(item, TypeColumn, box);
    }
    return box;
}

// Rebuilds the list of types the row offers. Bool and Kn rows get just their own type, Word, Dword
// and Real share a list of six, and other kinds choose from the built-in types of the type table.
// Signals are blocked throughout, so showtypecom_IndexChanged does not run.
void VarTreeWidget::setTypeCell(QTreeWidgetItem *item, qint32 kind)
{
    if (!item)
        return;
    NoDropComBox *box = ensureTypeBox(item);
    const QSignalBlocker blocker(box);
    box->clear();
    if (kind == K::Bool || kind == K::Kn) {
        addTypeEntry(box, typeForKind(kind));
        box->setCurrentIndex(0);
    } else if (kind == K::Word || kind == K::Dword || kind == K::Real) {
        for (qint32 k : {K::Word, K::Dword, K::Lword, K::Real, K::Bcd, K::String})
            addTypeEntry(box, typeForKind(k));
        box->setCurrentIndex(0);
    } else {
        // Stays -1 when no listed type has the wanted kind, which leaves the box without a
        // selection. NoKind always ends this way, because entries of that kind are skipped below.
        int current = -1;
        const auto entries = typeTable().entries();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const qint32 k = it.value().kind();
            // Ids above LastBuiltInId are left out, and so are kinds that cannot be picked for a
            // row from this list.
            if (it.key() > TypeTable::LastBuiltInId || k == K::Const || k == K::Wildcard || k == NoKind)
                continue;
            addTypeEntry(box, it.value());
            // Several entries may share a kind; the first one wins. The count is read after the
            // entry was added, so the index is one less.
            if (current < 0 && k == kind)
                current = box->count() - 1;
        }
        box->setCurrentIndex(current);
    }
}

// Replaces the whole list with one entry and then brings the value editor in line with it. The box
// is filled first because setInitValueCell looks up the row's type through it.
void VarTreeWidget::setFixedTypeCell(QTreeWidgetItem *item, const PLC_DataType &type)
{
    if (!item)
        return;
    NoDropComBox *box = ensureTypeBox(item);
    {
        const QSignalBlocker blocker(box);
        box->clear();
        addTypeEntry(box, type);
        box->setCurrentIndex(0);
    }
    // The value cell keeps what it shows: the owner fills it next.
    if (PLCConstValueEdit *edit = valueEdit(item))
        edit->setDataType(type);
    else
        setInitValueCell(item, type.kind(), QString());
}

// Struct and NoKind rows get no value editor, and one that already exists is left untouched. For
// other kinds the editor is created if needed, set to the type and then given the text.
void VarTreeWidget::setInitValueCell(QTreeWidgetItem *item, qint32 kind, const QString &text)
{
    if (!item || kind == K::Struct || kind == NoKind)
        return;
    PLCConstValueEdit *edit = valueEdit(item);
    if (!edit) {
        edit = new PLCConstValueEdit(typeForKind(kind), this);
        edit->setFixedHeight(CellHeight);
        connect(edit, &PLCConstValueEdit::sigEditingFinished, this, &VarTreeWidget::onEditInitValFinished);
        setItemWidget(item, ValueColumn, edit);
    }
    const QSignalBlocker blocker(edit);
    // The kind first: a new kind rebuilds the editor, which would drop the text.
    const PLC_DataType type = rowType(indexOfTopLevelItem(item));
    // The kind alone cannot tell apart two types that share it. When the row's box holds a type of
    // this kind that differs from the editor's, the whole type is passed on; in the remaining
    // cases the kind is enough.
    if (type.isValid() && type.kind() == kind && !type.equals(edit->dataType()))
        edit->setDataType(type);
    else
        edit->setTypeKind(kind);
    edit->setValueText(text);
}

void VarTreeWidget::setNvmCell(QTreeWidgetItem *item, bool flag)
{
    if (!item)
        return;
    NoDropComBox *box = nvmBox(item);
    if (!box) {
        box = new NoDropComBox(this);
        box->setFixedHeight(CellHeight);
        // The entries go in before the connect, so filling a new box does not reach onUpdataVar.
        // Index 1 stands for a set flag here as well as in refreshRow and syncRowToVar.
        box->addItems({tr("Non-Volatile"), tr("Volatile")});
        connect(box, &QComboBox::currentTextChanged, this, &VarTreeWidget::onUpdataVar);
        setItemWidget(item, NvmColumn, box);
    }
    const QSignalBlocker blocker(box);
    if (flag)
        box->setCurrentIndex(1);
}

void VarTreeWidget::setDescriptionCell(QTreeWidgetItem *item, const QString &text)
{
    if (!item)
        return;
    CellLineEdit *edit = descriptionEdit(item);
    if (!edit) {
        edit = new CellLineEdit(this);
        connect(edit, &QLineEdit::editingFinished, this, &VarTreeWidget::onUpdataVar);
        setItemWidget(item, CommentColumn, edit);
    }
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

QString VarTreeWidget::addressText(QTreeWidgetItem *item) const
{
    CellLineEdit *edit = addressEdit(item);
    return edit ? edit->text() : QString();
}

QString VarTreeWidget::labelText(QTreeWidgetItem *item) const
{
    QLineEdit *edit = labelEdit(item);
    return edit ? edit->text() : QString();
}

QString VarTreeWidget::initValueText(QTreeWidgetItem *item) const
{
    PLCConstValueEdit *edit = valueEdit(item);
    return edit ? edit->valueText() : QString();
}

QString VarTreeWidget::descriptionText(QTreeWidgetItem *item) const
{
    CellLineEdit *edit = descriptionEdit(item);
    return edit ? edit->text() : QString();
}

qint32 VarTreeWidget::typeKindOf(QTreeWidgetItem *item) const
{
    NoDropComBox *box = typeBox(item);
    return box ? box->currentData().toInt() : NoKind;
}

QString VarTreeWidget::typeTextOf(QTreeWidgetItem *item) const
{
    NoDropComBox *box = typeBox(item);
    return box ? box->currentText() : QString();
}

// ---- binding

QTreeWidgetItem *VarTreeWidget::topOf(QTreeWidgetItem *item)
{
    // Variables are bound to top-level items only, so a child row is traced up to its root. Null
    // passes through unchanged.
    while (item && item->parent())
        item = item->parent();
    return item;
}

PLC_VAR_PTR VarTreeWidget::rowVariable(QTreeWidgetItem *item) const
{
    // The stored variable is checked against globalVars on each call, so a row whose variable has
    // left the PLC counts as unbound instead of editing a variable nobody lists. A variable found
    // only in systemVars is also reported as null.
    item = topOf(item);
    if (!item || !m_plc)
        return nullptr;
    const PLC_VAR_PTR var = item->data(0, VarRole).value<PLC_VAR_PTR>();
    const auto &vars = m_plc->globalVars;
    return var && std::find(vars.begin(), vars.end(), var) != vars.end() ? var : nullptr;
}

PLC_VAR_PTR VarTreeWidget::rowVar(int row) const
{
    return rowVariable(rowItem(row));
}

// Only the link in the item changes; the PLC's variable lists stay as they are. Passing null
// unbinds the row.
void VarTreeWidget::bindVar(QTreeWidgetItem *item, const PLC_VAR_PTR &var)
{
    if ((item = topOf(item)))
        item->setData(0, VarRole, var ? QVariant::fromValue(var) : QVariant());
}

void VarTreeWidget::setRowVar(int row, const PLC_VAR_PTR &var)
{
    bindVar(rowItem(row), var);
}

void VarTreeWidget::removeRowVar(int row)
{
    releaseRowVar(rowItem(row));
}

// Takes the variable out of the PLC but keeps the row and its cells. The link left in the item
// does no harm, since rowVariable no longer finds the variable in globalVars.
void VarTreeWidget::releaseRowVar(QTreeWidgetItem *item)
{
    if (m_plc)
        m_plc->removeVar(rowVariable(item));
}

void VarTreeWidget::takeDescription(QTreeWidgetItem *item)
{
    if (const PLC_VAR_PTR var = rowVariable(item))
        var->setComment(descriptionText(topOf(item)));
}

void VarTreeWidget::removeRow(int row)
{
    deleteRow(rowItem(row));
}

// Writes the comment straight to the variable and records no undo step. A caller that wants one
// has to capture the variable around this call.
void VarTreeWidget::applyCommentEdit(int row)
{
    takeDescription(rowItem(row));
}

// ---- rows

QTreeWidgetItem *VarTreeWidget::insertEmptyRow(int row)
{
    auto *item = new QTreeWidgetItem;
    // The row is clamped into the table: with 3 rows, 10 becomes 3 and -1 becomes 0. The item must
    // be in the tree before resetRow, because item widgets can be set only on items the view
    // contains.
    insertTopLevelItem(qBound(0, row, topLevelItemCount()), item);
    resetRow(item);
    return item;
}

// Brings the row to the state of a new one: no type selected and no value editor, since the editor
// depends on a type. The variable link is not touched.
void VarTreeWidget::resetRow(QTreeWidgetItem *item)
{
    if (!item)
        return;
    setAddressCell(item, QString());
    setTypeCell(item, NoKind);
    removeCell(item, ValueColumn);
    setNvmCell(item, false);
    setDescriptionCell(item, QString());
    setLabelCell(item, QString());
}

void VarTreeWidget::removeCell(QTreeWidgetItem *item, int column)
{
    if (QWidget *editor = item ? itemWidget(item, column) : nullptr) {
        removeItemWidget(item, column);
        // Deferred deletion lets a cell be removed while a signal from its editor is still being
        // handled.
        editor->deleteLater();
    }
}

void VarTreeWidget::removeChildRows(QTreeWidgetItem *item)
{
    while (item && item->childCount() > 0) {
        QTreeWidgetItem *child = item->child(0);
        // The editors go first, while the child is still in the tree, because itemWidget looks
        // them up through the item.
        for (int c = 0; c < columnCount(); ++c)
            removeCell(child, c);
        delete item->takeChild(0);
    }
}

void VarTreeWidget::deleteRow(QTreeWidgetItem *item)
{
    item = topOf(item);
    if (!item)
        return;
    removeChildRows(item);
    for (int c = 0; c < columnCount(); ++c)
        removeCell(item, c);
    // The link to the variable is stored in the item, so the variable has to be released before
    // the item is deleted. Callers must not use the item afterwards.
    releaseRowVar(item);
    delete item;
}

// Empties the row but keeps it, with its type and Nvm choice. In contrast to deleteRow, the
// variable is only unlinked and stays in the PLC.
void VarTreeWidget::clearRow(QTreeWidgetItem *item)
{
    if (!item)
        return;
    removeChildRows(item);
    item->setData(0, VarRole, QVariant());
    // setAddressCell would create a missing editor, so a row without an address cell is left
    // without one.
    if (addressEdit(item))
        setAddressCell(item, QString());
    setLabelCell(item, QString());
    setDescriptionCell(item, QString());
    if (PLCConstValueEdit *edit = valueEdit(item)) {
        const QSignalBlocker blocker(edit);
        edit->setValueText(QString());
    }
}

void VarTreeWidget::showVariable(QTreeWidgetItem *item, const PLC_VAR_PTR &var)
{
    rebuildRowFromVar(item, var);
}

// Updates only cells that already exist and adds none. Signals are blocked in each cell, otherwise
// showing a value could be taken for a user edit and record an undo step. Marks for refused input
// are cleared too, because the cells show the stored values again.
void VarTreeWidget::refreshRow(QTreeWidgetItem *item)
{
    const PLC_VAR_PTR var = rowVariable(item);
    if (!item || !var)
        return;
    if (CellLineEdit *edit = addressEdit(item)) {
        const QSignalBlocker blocker(edit);
        edit->setText(var->address());
        edit->setStyleSheet(QString::fromLatin1(kCellStyle));
    }
    if (CellLineEdit *edit = labelEdit(item)) {
        const QSignalBlocker blocker(edit);
        edit->setText(var->name());
        edit->setStyleSheet(QString::fromLatin1(kCellStyle));
    }
    if (PLCConstValueEdit *edit = valueEdit(item)) {
        const QSignalBlocker blocker(edit);
        edit->setValueText(var->initialValueText());
    }
    if (NoDropComBox *box = nvmBox(item)) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(var->nvm() ? 1 : 0);
    }
    if (NoDropComBox *box = typeBox(item)) {
        const QSignalBlocker blocker(box);
        const int at = box->findData(var->typeKind());
        // A kind that is not in the list falls back to the first entry. The -1 case covers timer
        // and counter rows, whose type list is emptied by setupTimerCounterRow.
        box->setCurrentIndex(at >= 0 ? at : (box->count() > 0 ? 0 : -1));
    }
    if (CellLineEdit *edit = descriptionEdit(item)) {
        const QSignalBlocker blocker(edit);
        edit->setText(var->comment());
    }
    // rowVariable climbs to the top item, so child rows are refreshed from the same variable as
    // their root.
    for (int i = 0; i < item->childCount(); ++i)
        refreshRow(item->child(i));
}

// Chooses the cells from the form of the variable's name, and from its own kind when the name
// matches no operand pattern. Timer and counter names take a separate route through
// setupTimerCounterRow.
void VarTreeWidget::rebuildRowFromVar(QTreeWidgetItem *item, const PLC_VAR_PTR &var)
{
    if (!item || !var)
        return;
    removeChildRows(item);
    // A variable declared by address is named by it until it gets a label.
    const QString name = var->name().toUpper();
    if (isTimerCounterOperand(name)) {
        setupTimerCounterRow(item, name, var);
        refreshRow(item);
        return;
    }
    const bool system = name.startsWith(QLatin1String("SM")) || name.startsWith(QLatin1String("SD"));
    // Bind before the final refreshRow, which reads the variable back through rowVariable and does
    // nothing for an unbound row.
    bindVar(item, var);
    setAddressCell(item, var->address());
    if (isBRegisterOperand(name) && !isKnOperand(name) && !isBitOperand(name) && !isWordOperand(name)) {
        setTypeCell(item, K::Byte);
    } else {
        const qint32 kind = isKnOperand(name) ? qint32(K::Kn)
                            : isBitOperand(name) ? qint32(K::Bool)
                            : isWordOperand(name) ? qint32(K::Word)
                                                  : var->typeKind();
        setTypeCell(item, kind);
        // Names starting with SM or SD get no initial value or Nvm cell here, unless the name is a
        // Kn operand.
        if (kind == K::Kn || !system) {
            setInitValueCell(item, kind, var->initialValueText());
            setNvmCell(item, var->nvm());
        }
    }
    setDescriptionCell(item, var->comment());
    setLabelCell(item, var->name());
    refreshRow(item);
}

void VarTreeWidget::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    // Variables may have been changed elsewhere while the table was hidden, so each row is read
    // again when it appears.
    for (int i = 0; i < topLevelItemCount(); ++i)
        refreshRow(topLevelItem(i));
}

// Gives -1 when the editor belongs to no cell of this table.
int VarTreeWidget::rowOfEditor(const QObject *editor) const
{
    return indexOfTopLevelItem(topOf(itemOfEditor(editor)));
}

QTreeWidgetItem *VarTreeWidget::itemOfEditor(const QObject *editor) const
{
    if (!editor)
        return nullptr;
    // The iterator takes only a non-const widget, hence the cast; nothing is modified. It visits
    // child rows as well, so the item found need not be a top-level one, and callers that need the
    // bound row apply topOf.
    QTreeWidgetItemIterator it(const_cast<VarTreeWidget *>(this));
    for (; *it; ++it) {
        for (int c = 0; c < columnCount(); ++c)
            if (itemWidget(*it, c) == editor)
                return *it;
    }
    return nullptr;
}

// ---- row actions

void VarTreeWidget::act_copy(bool) {}
void VarTreeWidget::act_cut(bool) {}
void VarTreeWidget::act_paste(bool) {}

void VarTreeWidget::act_addrow(bool)
{
    // Created before the insert, so the row count is exactly the index the new row is about to
    // get.
    auto *command = new VarNewRowCmd(this, topLevelItemCount());
    insertEmptyRow(topLevelItemCount());
    if (m_undoStack)
        m_undoStack->push(command);
    else
        delete command;
}

void VarTreeWidget::act_deleterow(bool)
{
    QTreeWidgetItem *item = topOf(currentItem());
    if (!item)
        return;
    // The command and the old state have to be taken first: deleteRow removes the variable from
    // the PLC and destroys the item.
    auto *command = new VarDelCmd(this, item);
    command->captureOldVar(rowVariable(item));
    deleteRow(item);
    if (m_undoStack)
        m_undoStack->push(command);
    else
        delete command;
}

// ---- edits

void VarTreeWidget::recordModify(QTreeWidgetItem *item, const std::function<void()> &step)
{
    // Runs step between two captures of the row's variable. Each capture looks the variable up
    // afresh, so a step that binds one is recorded too: typing an address into an empty row starts
    // from null and ends with the new variable. The step must not delete the row.
    item = topOf(item);
    if (!item)
        return;
    auto *command = new VarModifyCmd(this, item);
    command->captureOldVar(rowVariable(item));
    step();
    command->captureNewVar(rowVariable(item));
    // The edit has already been made at this point. Without an undo stack, or without a
    // difference, only the command is thrown away and the edit stands.
    if (m_undoStack && command->varCmdChanged())
        m_undoStack->push(command);
    else
        delete command;
}

// Lets outside code change a row's variable as one undoable step. The change is not called when
// the row has no variable, and the cells are not refreshed here.
void VarTreeWidget::editRowVariable(int row, const std::function<void(const PLC_VAR_PTR &)> &change)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item || !m_plc)
        return;
    recordModify(item, [&] {
        if (const PLC_VAR_PTR var = rowVariable(item))
            change(var);
    });
}

// Works on the current row and not on a passed one, so callers select the row first. An unbound
// row is ignored, and past that check m_plc is known to be set, which isOtherSymbolName relies on.
void VarTreeWidget::syncRowToVar()
{
    QTreeWidgetItem *item = topOf(currentItem());
    const PLC_VAR_PTR var = rowVariable(item);
    if (!var)
        return;
    var->setComment(descriptionText(item));
    // A label that was refused stays in its cell, marked, but never becomes the name.
    const QString label = labelText(item);
    // The check for the editor matters: without one labelText returns an empty string, which would
    // pass as a valid blank label and erase the name.
    if (isColumnHidden(AddressColumn) && labelEdit(item)
        && (label.isEmpty() || (isSymbolName(label.toUpper()) && !isOtherSymbolName(var, label.toUpper()))))
        var->setName(label);
    if (PLCConstValueEdit *edit = valueEdit(item)) {
        var->setInitialValueText(edit->valueText());
        edit->applyToVar(var);
    }
    if (NoDropComBox *box = nvmBox(item))
        var->setNvm(box->currentIndex() != 0);
}

void VarTreeWidget::onEditInitValFinished()
{
    if (QTreeWidgetItem *item = itemOfEditor(sender()))
        setCurrentItem(item);
    onUpdataVar();
}

void VarTreeWidget::onUpdataVar()
{
    // Clicking into a cell editor need not make its row current, so the row is taken from the
    // sender. With no matching editor the current row is used.
    if (QTreeWidgetItem *item = itemOfEditor(sender()))
        setCurrentItem(item);
    QTreeWidgetItem *item = topOf(currentItem());
    if (!item || !m_plc)
        return;
    recordModify(item, [this] { syncRowToVar(); });
}

// Runs on each keystroke and only colours the cell. Nothing is stored until onAddVarFinished.
void VarTreeWidget::onAddVarEdited(const QString &text)
{
    auto *edit = qobject_cast<CellLineEdit *>(sender());
    if (!edit || !m_plc)
        return;
    edit->setStyleSheet(m_plc->operandInRange(text.toUpper()) ? QString::fromLatin1(kCellStyle)
                                                              : QString::fromLatin1(kOrange));
}

void VarTreeWidget::onAddVarFinished()
{
    auto *edit = qobject_cast<CellLineEdit *>(sender());
    if (!edit || !edit->isModified())
        return;
    // Enter emits editingFinished, and leaving the cell emits it again. Clearing the flag first
    // makes the second signal return early, so an address is applied once.
    edit->setModified(false);
    QTreeWidgetItem *item = itemOfEditor(edit);
    if (!item)
        return;
    setCurrentItem(item);
    const QString typed = edit->text();
    recordModify(item, [&] { applyAddress(item, typed); });
}

void VarTreeWidget::bindAddressedVar(QTreeWidgetItem *item, const PLC_VAR_PTR &var, qint32 kind)
{
    // The address is taken from the cell, so applyAddress must have put the checked text there
    // before calling this. The type cell is then filled ahead of the value cell that depends on
    // it.
    var->setAddress(addressText(item).toUpper());
    setAddressCell(item, var->address());
    setTypeCell(item, kind);
    setInitValueCell(item, kind, QString());
    bindVar(item, var);
}

// Empty or out-of-range text leaves the variable as it was. A bound row keeps its variable and
// moves it to the new address, while an unbound row finds or adds a variable to suit the form of
// the address.
void VarTreeWidget::applyAddress(QTreeWidgetItem *item, const QString &typed)
{
    item = topOf(item);
    CellLineEdit *edit = addressEdit(item);
    if (!item || !edit || !m_plc)
        return;
    if (typed.isEmpty()) {
        edit->setStyleSheet(QString::fromLatin1(kCellStyle));
        return;
    }
    const QString address = typed.toUpper();
    if (!m_plc->operandInRange(address)) {
        edit->setStyleSheet(QString::fromLatin1(kOrange));
        return;
    }
    edit->setStyleSheet(QString::fromLatin1(kCellStyle));
    if (const PLC_VAR_PTR var = rowVariable(item)) {
        removeChildRows(item);
        var->setAddress(address);
        bindVar(item, var);
        // syncRowToVar acts on the current row, so the selection has to come before it. The cells
        // are written to the variable first and read back afterwards.
        setCurrentItem(item);
        syncRowToVar();
        refreshRow(item);
        setAddressCell(item, var->address());
        return;
    }
    {
        const QSignalBlocker blocker(edit);
        edit->setText(address);
        // The tests run in order and the first match decides the kind, so an address that fits
        // more than one pattern follows the earlier branch.
        if (isTimerCounterOperand(address)) {
            setupTimerCounterRow(item, address, nullptr);
        } else if (isKnOperand(address)) {
            if (const PLC_VAR_PTR var = m_plc->findOrAddKnVar(address))
                bindAddressedVar(item, var, K::Kn);
        } else if (isBitOperand(address)) {
            if (const PLC_VAR_PTR var = m_plc->findOrAddBitVar(address))
                bindAddressedVar(item, var, K::Bool);
        } else if (isWordOperand(address)) {
            if (const PLC_VAR_PTR var = m_plc->findOrAddVarOfKind(address, typeForKind(K::Word)))
                bindAddressedVar(item, var, K::Word);
        } else if (isBRegisterOperand(address)) {
            if (const PLC_VAR_PTR var = m_plc->findOrAddVarOfKind(address, typeForKind(K::Byte)))
                bindAddressedVar(item, var, K::Byte);
        } else {
            // No operand pattern matched, so the address does not determine a kind. The row's type
            // box decides, or Word if the row has no box.
            const qint32 kind = typeBox(item) ? typeKindOf(item) : qint32(K::Word);
            const PLC_VAR_PTR var = m_plc->findOrAddTypedVar(address, typeForKind(kind));
            if (var) {
                var->setAddress(address);
                setAddressCell(item, var->address());
                setTypeCell(item, kind);
                setInitValueCell(item, kind, QString());
                if (!nvmBox(item))
                    setNvmCell(item, false);
                setDescriptionCell(item, QString());
                setLabelCell(item, var->name());
                bindVar(item, var);
            } else {
                // No variable could be found or added. The row is unbound, syncRowToVar then has
                // nothing to write, and the last step empties the address cell.
                edit->setStyleSheet(QString::fromLatin1(kOrange));
                bindVar(item, nullptr);
            }
        }
    }
    setCurrentItem(item);
    syncRowToVar();
    const PLC_VAR_PTR var = rowVariable(item);
    // Shows the address the variable really holds, which need not be spelled as the user typed it.
    setAddressCell(item, var ? var->address() : QString());
}

void VarTreeWidget::setupTimerCounterRow(QTreeWidgetItem *item, const QString &address, PLC_VAR_PTR var)
{
    // A T anywhere in the address selects the timer types, otherwise the counter types apply: T0
    // is a timer and C0 a counter.
    const QList<PLC_DataType> types = address.contains(QLatin1Char('T')) ? systemTimerTypes() : systemCounterTypes();
    if (types.isEmpty() || !m_plc)
        return;
    {
        NoDropComBox *box = ensureTypeBox(item);
        const QSignalBlocker blocker(box);
        // The type list stays empty, so the user cannot change the type of such a row. No value
        // editor is created for it here either.
        box->clear();
    }
    // rebuildRowFromVar passes the variable it is showing, while applyAddress passes null to have
    // one found or added under the first type of the list.
    if (!var) {
        var = m_plc->findOrAddVarOfKind(address, types.first());
        if (var && var->address().isEmpty())
            var->setAddress(address);
    }
    if (!var)
        return;
    setAddressCell(item, var->address());
    setDescriptionCell(item, var->comment());
    setNvmCell(item, var->nvm());
    setLabelCell(item, var->name());
    bindVar(item, var);
    removeChildRows(item);
}

// Used when a row switches to or from the Const kind. Does nothing if the row has no address cell.
void VarTreeWidget::setAddressEnabled(QTreeWidgetItem *item, bool enabled)
{
    CellLineEdit *edit = addressEdit(item);
    if (!edit)
        return;
    if (enabled) {
        edit->blockSignals(false);
        edit->setEnabled(true);
        edit->setStyleSheet(QString::fromLatin1(kCellStyle));
        if (edit->placeholderText().isEmpty())
            edit->setPlaceholderText(edit->savedPlaceholder);
        return;
    }
    // Signals stay blocked for as long as the cell is disabled, so neither clearing it nor the
    // loss of focus counts as an address edit.
    edit->blockSignals(true);
    edit->clear();
    // Disabling twice in a row must not overwrite the saved text with the blank placeholder set by
    // the first call.
    if (!edit->placeholderText().isEmpty())
        edit->savedPlaceholder = edit->placeholderText();
    edit->setPlaceholderText(QString());
    edit->setStyleSheet(QStringLiteral("background-color: #E0E0E0; border: none;"));
    edit->setEnabled(false);
}

void VarTreeWidget::showtypecom_IndexChanged(int)
{
    // Code in this class that fills or sets a type box blocks its signals, so this slot handles a
    // choice made by the user.
    auto *box = qobject_cast<NoDropComBox *>(sender());
    // The row of the box that changed, not whatever row happens to be current.
    QTreeWidgetItem *item = topOf(itemOfEditor(box));
    if (!box || !item)
        return;
    setCurrentItem(item);
    recordModify(item, [&] {
        const qint32 kind = box->currentData().toInt();
        const QVariant typeData = box->currentData(TypeRole);
        const PLC_DataType type = typeData.isValid() ? typeData.value<PLC_DataType>() : typeForKind(kind);
        // The editor takes the new type before the variable does, so that syncRowToVar below reads
        // a value text that belongs to the new type.
        if (PLCConstValueEdit *edit = valueEdit(item))
            edit->setDataType(type);
        else
            setInitValueCell(item, kind, QString());
        if (kind != K::Const) {
            setAddressEnabled(item, true);
        } else {
            setAddressEnabled(item, false);
            removeCell(item, NvmColumn);
        }
        // An unbound row changes only its cells. The chosen kind is used later, when an address
        // matching no operand pattern is typed.
        if (const PLC_VAR_PTR var = rowVariable(item)) {
            var->setDataType(type);
            bindVar(item, var);
            syncRowToVar();
            refreshRow(item);
        }
    });
}

bool VarTreeWidget::isOtherSymbolName(const PLC_VAR_PTR &var, const QString &name) const
{
    // Comparison ignores case, so Motor and MOTOR count as the same name, across system and global
    // variables. The variable itself is skipped, which allows a label to change only in case.
    // m_plc must be set.
    for (const PLC_VAR_PTR &other : symbolVariables(m_plc)) {
        if (other && other != var && other->name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void VarTreeWidget::onEditLable(const QString &text)
{
    auto *edit = qobject_cast<CellLineEdit *>(sender());
    QTreeWidgetItem *item = itemOfEditor(edit);
    if (!edit || !m_plc)
        return;
    const QString upper = text.toUpper();
    const PLC_VAR_PTR var = rowVariable(item);
    bool bad = !isSymbolName(upper);
    // A blank label is fine for a bound row, where it removes the name. An unbound row is checked
    // for syntax only, as there is no variable to compare with.
    if (var && upper.isEmpty())
        bad = false;
    else if (!bad && var)
        bad = isOtherSymbolName(var, upper);
    edit->setStyleSheet(bad ? QString::fromLatin1(kRedBorder) : QString::fromLatin1(kCellStyle));
}

void VarTreeWidget::onEditLableFinished()
{
    auto *edit = qobject_cast<CellLineEdit *>(sender());
    QTreeWidgetItem *item = edit ? itemOfEditor(edit) : topOf(currentItem());
    if (!item || (edit && !edit->isModified()))
        return;
    // Cleared before applyLabel, whose message box takes the focus from the cell and can trigger
    // editingFinished again. The second call then stops at the check above instead of warning
    // twice.
    if (edit)
        edit->setModified(false);
    setCurrentItem(item);
    recordModify(item, [&] { applyLabel(item, labelText(topOf(item))); });
}

// Returns whether the label was accepted. A refused one stays in its cell with a red border, and
// the variable keeps its former name.
bool VarTreeWidget::applyLabel(QTreeWidgetItem *item, const QString &typed)
{
    item = topOf(item);
    CellLineEdit *edit = labelEdit(item);
    if (!item || !edit || !m_plc)
        return false;
    const QString upper = typed.toUpper();
    const PLC_VAR_PTR var = rowVariable(item);
    if (var && upper.isEmpty()) {
        var->setName(QString());
        edit->setStyleSheet(QString::fromLatin1(kCellStyle));
        return true;
    }
    if (!isSymbolName(upper)) {
        edit->setStyleSheet(QString::fromLatin1(kRedBorder));
        ModernMessageBox::warning(
            this, tr("Invalid"),
            upper + tr(": The internal variable name is invalid !\n(1)  It can only be composed of letters, numbers, "
                       "Chinese characters and cannot start with numbers ;\n(2)  Cannot have the same name as software "
                       "component form, constant, standard data type, instruction, subroutine name, interrupt "
                       "subroutine name"),
            QMessageBox::Ok);
        return false;
    }
    // The label is valid but there is nothing to name yet, so it stays in the cell only.
    if (!var)
        return true;
    if (isOtherSymbolName(var, upper)) {
        edit->setStyleSheet(QString::fromLatin1(kRedBorder));
        ModernMessageBox::warning(this, tr("Invalid"), upper + tr(": The internal variable name cannot be the same !\n"),
                                  QMessageBox::Ok);
        return false;
    }
    // Only the checks use upper case. The name is stored as typed: Motor1 is checked as MOTOR1 and
    // saved as Motor1.
    var->setName(typed);
    bindVar(item, var);
    edit->setStyleSheet(QString::fromLatin1(kCellStyle));
    return true;
}
