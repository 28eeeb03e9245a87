/*
 * Edits the variables a PLC exchanges with its peers, one tab per peer. The PLC's remoteVars list
 * is the shared state: a table shows the entries whose name has its peer as scope, and each row
 * stores its entry's index in that list. An edit copies the list, changes the live variable,
 * refreshes the cells and passes the copy to pushSnapshotCommand, which records an undo step if
 * anything differs. Undo and redo put a whole list back and rebuild the tabs. Any change that
 * shifts indices must be followed by rebuildTabs. open and save convert the list to and from XML.
 */
#include "RemoteVarForm.h"

#include <variables/const/DefineVar_Form.h>

#include <plcmodel/BuildMessage.h>
#include <app/HorizontalTabWidget.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/PeerVariables.h>
#include <project/ProjectMag.h>

#include <QComboBox>
#include <algorithm>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace K = PLC_TypeKind;

namespace {

QString tr_(const char *text)
{
    return QCoreApplication::translate("RemoteVarForm", text);
}

// Table texts have their own translation context, apart from those of tr_ and trWidget. A text
// moved from one helper to another is looked up under a different context and may lose its
// translation.
QString trView(const char *text)
{
    return QCoreApplication::translate("RemoteVarTreeView", text);
}

QString trWidget(const char *text)
{
    return QCoreApplication::translate("QWidget", text);
}

const QMargins kPageMargins(10, 10, 0, 0);

struct TypeEntry
{
    const char *text;
    qint32 kind;
};
// The types each row's combo box offers at first. Any other kind a variable already has is added
// to its own row by showTypeOf.
const TypeEntry kRemoteTypes[] = {{"BOOL", K::Bool}, {"BYTE", K::Byte}, {"WORD", K::Word}, {"DWORD", K::Dword},
                                  {"INT", K::Int},   {"DINT", K::Dint}, {"REAL", K::Real}};

// Tries the fixed names first, then the type's own text, then the built-in type of that kind, and
// falls back to "WORD", so the combo box gets no blank entry from an unnamed type.
QString remoteVarTypeText(const PLC_DataType &type)
{
    for (const TypeEntry &e : kRemoteTypes) {
        if (e.kind == type.kind())
            return QLatin1String(e.text);
    }
    const QString text = type.toText();
    if (!text.isEmpty())
        return text;
    const PLC_DataType builtIn = typeForKind(type.kind());
    return builtIn.isValid() ? builtIn.toText() : QStringLiteral("WORD");
}

QString attributeText(int attribute)
{
    switch (attribute) {
    case 0: return trWidget("Read");
    case 1: return trWidget("Write");
    case 2: return trWidget("Read/Write");
    default: return trWidget("Invalid");
    }
}

// A value without an entry selects the first one, so the box does not go blank; the variable
// itself is not changed.
void selectComboData(QComboBox *combo, int value)
{
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

// The order must agree with the header labels and the widths array in the constructor: Comment is
// 8, the last of nine columns, and the eight widths cover those before it.
enum Column { PeerVar = 0, Type, Attribute, Local, Period, CommTimeout, OnTimeout, Safe, Comment };

} // namespace

RemoteVarSnapshot takeRemoteSnapshot(const PLC_Project *plc)
{
    return plc ? copyRemoteVars(plc->remoteVars) : RemoteVarSnapshot();
}

// Makes a new PLC_Var for each entry. Edits change the variables in place, so a list of shared
// pointers would change along with them and undo would have nothing to go back to. Null entries
// stay, to keep the indices aligned.
RemoteVarSnapshot copyRemoteVars(const RemoteVarSnapshot &snapshot)
{
    RemoteVarSnapshot copy;
    for (const PLC_VAR_PTR &var : snapshot)
        copy.push_back(var ? std::make_shared<PLC_Var>(*var) : PLC_VAR_PTR());
    return copy;
}

// Compares the lists position by position. These fields decide what counts as an edit: if the
// table gains another editable property, it must be compared here as well, or a change to it alone
// will get no undo step.
bool sameRemoteVars(const RemoteVarSnapshot &a, const RemoteVarSnapshot &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const PLC_Var *x = a[i].get();
        const PLC_Var *y = b[i].get();
        // Two nulls match; a null against a variable does not.
        if (!x || !y) {
            if (x != y)
                return false;
            continue;
        }
        if (x->name() != y->name() || x->address() != y->address() || x->typeKind() != y->typeKind()
            || x->kind() != y->kind() || x->period() != y->period() || x->timeout() != y->timeout()
            || x->commTimeout() != y->commTimeout() || x->initialValueText() != y->initialValueText()
            || x->comment() != y->comment())
            return false;
    }
    return true;
}

// Derives the tabs from the variable names, in order of first appearance. Case is ignored and the
// first spelling wins: scopes PLC_2, plc_2 and PLC_3 give PLC_2 and PLC_3. A peer exists here just
// as long as some entry carries its scope.
QStringList remotePeerNames(const PLC_Project *plc)
{
    QStringList names;
    if (!plc)
        return names;
    for (const PLC_VAR_PTR &var : plc->remoteVars) {
        if (!var)
            continue;
        const QString peer = scopeOfName(var->name()).trimmed();
        if (peer.isEmpty() || names.contains(peer, Qt::CaseInsensitive))
            continue;
        names.append(peer);
    }
    return names;
}

// ---- table

RemoteVarTreeView::RemoteVarTreeView(PLC_Project *plc, const QString &peer, QWidget *parent)
    : QTableWidget(parent), m_plc(plc), m_peer(peer)
{
    setColumnCount(9);
    setHorizontalHeaderLabels({trView("Peer variable"), trView("Type"), trView("Attribute"), trView("Local address"),
                               trView("Period (ms)"), trView("Comm timeout (ms)"), trView("On timeout"),
                               trView("Safe Value"), trView("Comment")});
    QHeaderView *h = horizontalHeader();
    h->setStretchLastSection(true);
    h->setMinimumSectionSize(72);
    const int widths[] = {140, 88, 100, 110, 118, 140, 150, 110};
    for (int c = 0; c < 8; ++c) {
        h->setSectionResizeMode(c, QHeaderView::Interactive);
        setColumnWidth(c, widths[c]);
    }
    h->setSectionResizeMode(8, QHeaderView::Stretch);
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(28);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setCornerButtonEnabled(false);
    setStyleSheet(QStringLiteral(
        "QTableWidget { background: white; border: none; }"
        "QTableWidget::item { border-right: 1px solid black; border-bottom: 1px solid black; }"
        "QTableWidget::item:selected { color: black; background: #E0E0E0; }"
        "QHeaderView::section { color: white; background: rgb(80, 80, 80); padding: 4px; border: none; }"
        "QComboBox, QSpinBox { background: white; border: none; border-right: 1px solid black;"
        " border-bottom: 1px solid black; padding: 0 4px; }"));
    // Connected before the first fill; reloadRows blocks the table's signals, so filling does not
    // reach onCellChanged.
    connect(this, &QTableWidget::cellChanged, this, &RemoteVarTreeView::onCellChanged);
    reloadRows();
}

// Returns the live variable from the PLC's list, so what a handler sets takes effect at once. Null
// means there is no PLC, the row has no stored index, or the index is past the end.
PLC_VAR_PTR RemoteVarTreeView::varOfRow(int row) const
{
    const int index = varIndexOfRow(row);
    if (!m_plc || index < 0 || index >= int(m_plc->remoteVars.size()))
        return nullptr;
    return m_plc->remoteVars[size_t(index)];
}

int RemoteVarTreeView::varIndexOfRow(int row) const
{
    QTableWidgetItem *first = item(row, PeerVar);
    return first ? first->data(Qt::UserRole).toInt() : -1;
}

// Setting a cell's text emits cellChanged, which would run the edit handlers again. The earlier
// blocked state is restored rather than cleared, so a call made while signals are already blocked
// does not release them early.
void RemoteVarTreeView::writeCell(int row, int column, const QString &text)
{
    const bool blocked = blockSignals(true);
    if (QTableWidgetItem *cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
    blockSignals(blocked);
}

void RemoteVarTreeView::showTypeOf(int row, const PLC_VAR_PTR &var)
{
    auto *combo = qobject_cast<QComboBox *>(cellWidget(row, Type));
    if (!combo)
        return;
    const bool blocked = combo->blockSignals(true);
    // A kind outside the fixed list, such as a structure, is added on the spot; otherwise
    // selectComboData would show the first entry, BOOL, for it.
    if (combo->findData(var->typeKind()) < 0)
        combo->addItem(remoteVarTypeText(var->dataType()), var->typeKind());
    selectComboData(combo, var->typeKind());
    combo->blockSignals(blocked);
    // The safe-value editor follows the type, so it is brought up to date here too, with its
    // signals blocked so the refresh is not taken for an edit.
    if (auto *safe = qobject_cast<PLCConstValueEdit *>(cellWidget(row, Safe))) {
        const bool b = safe->blockSignals(true);
        safe->setTypeKind(var->typeKind());
        safe->setValueText(var->initialValueText());
        safe->blockSignals(b);
    }
}

void RemoteVarTreeView::reloadRows()
{
    if (!m_plc)
        return;
    // Two guards are needed: blocking signals silences the table itself, while m_populating stops
    // the handlers called by the cell widgets, whose signals are not blocked by the table.
    m_populating = true;
    const bool blocked = blockSignals(true);
    setRowCount(0);
    for (int i = 0; i < int(m_plc->remoteVars.size()); ++i) {
        const PLC_VAR_PTR &var = m_plc->remoteVars[size_t(i)];
        if (!var || scopeOfName(var->name()).trimmed().compare(m_peer, Qt::CaseInsensitive) != 0)
            continue;
        const int row = rowCount();
        insertRow(row);
        auto *name = new QTableWidgetItem(nameWithoutScope(var->name()));
        // The list index, not the row number, leads back to the variable. If the list holds PLC_2,
        // PLC_3, PLC_2, the PLC_2 table has rows 0 and 1 with indices 0 and 2.
        name->setData(Qt::UserRole, i);
        setItem(row, PeerVar, name);
        auto *type = new QComboBox;
        for (const TypeEntry &e : kRemoteTypes)
            type->addItem(QLatin1String(e.text), e.kind);
        setCellWidget(row, Type, type);
        auto *attribute = new QTableWidgetItem(attributeText(var->kind()));
        // Without the editable flag the attribute is display only; onCellChanged has no branch for
        // it.
        attribute->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, Attribute, attribute);
        setItem(row, Local, new QTableWidgetItem(var->address()));
        auto *period = new QSpinBox;
        period->setRange(1, 1000);
        period->setSuffix(QStringLiteral(" ms"));
        // With tracking on, typing 250 would report 2, 25 and 250 and leave three undo steps; with
        // it off, the value is reported once the entry is finished.
        period->setKeyboardTracking(false);
        // An unusable period is shown as 10, but the variable keeps its value until the user edits
        // the box.
        period->setValue(var->period() >= 1 && var->period() <= 1000 ? var->period() : 10);
        setCellWidget(row, Period, period);
        auto *comm = new QSpinBox;
        comm->setRange(1, 60000);
        comm->setSuffix(QStringLiteral(" ms"));
        comm->setKeyboardTracking(false);
        comm->setValue(var->commTimeout() >= 1 ? var->commTimeout() : 500);
        setCellWidget(row, CommTimeout, comm);
        auto *onTimeout = new QComboBox;
        onTimeout->addItem(trWidget("Hold last value"), 0);
        onTimeout->addItem(trWidget("Zero"), 1);
        onTimeout->addItem(trWidget("Write safe value"), 2);
        selectComboData(onTimeout, var->timeout());
        setCellWidget(row, OnTimeout, onTimeout);
        auto *safe = new PLCConstValueEdit(typeForKind(var->typeKind()));
        setCellWidget(row, Safe, safe);
        setItem(row, Comment, new QTableWidgetItem(var->comment()));
        // Runs once the type combo and the safe-value editor are in their cells, because it finds
        // both through cellWidget.
        showTypeOf(row, var);
        applyEnableRule(row);
        // Connections come last, after all starting values are set. The lambdas keep the row
        // number, which stays right because rows are appended and the table is refilled as a
        // whole.
        connect(type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, row] { onTypeChanged(row); });
        connect(period, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, row] { onPeriodChanged(row); });
        connect(comm, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, row] { onCommTimeoutChanged(row); });
        connect(onTimeout, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, row] { onOnTimeoutChanged(row); });
        connect(safe, &PLCConstValueEdit::sigEditingFinished, this, [this, row] { onSafeValueEdited(row); });
    }
    m_populating = false;
    blockSignals(blocked);
}

// A timeout action makes sense just for values that are read, so kinds 0 and 2 enable it. The safe
// value also needs action 2, "Write safe value": a read variable set to "Zero" has the combo
// enabled and the safe value disabled.
void RemoteVarTreeView::applyEnableRule(int row)
{
    const PLC_VAR_PTR var = varOfRow(row);
    if (!var)
        return;
    const bool reads = var->kind() == 0 || var->kind() == 2;
    if (QWidget *combo = cellWidget(row, OnTimeout))
        combo->setEnabled(reads);
    if (QWidget *safe = cellWidget(row, Safe))
        safe->setEnabled(reads && var->timeout() == 2);
}

void RemoteVarTreeView::warn(const QString &text)
{
    ModernMessageBox::warning(this, tr_("Remote Variables"), text, QMessageBox::Ok);
}

// Climbs the parent chain because the tab page and tab widget lie between table and form. Outside
// a RemoteVarForm the edit still stands but gets no undo step.
void RemoteVarTreeView::pushSnapshot(const RemoteVarSnapshot &before)
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<RemoteVarForm *>(w)) {
            form->pushSnapshotCommand(before);
            return;
        }
    }
}

// Handles the text columns; the columns with combo boxes, spin boxes and the safe-value editor
// have their own connections from reloadRows.
void RemoteVarTreeView::onCellChanged(int row, int column)
{
    if (column == PeerVar)
        onPeerVariableEdited(row);
    else if (column == Local)
        onLocalAddressEdited(row);
    else if (column == Comment)
        onCommentEdited(row);
}

// Renames the entry, then settles type and address for the new name. The order is: refuse
// duplicates, release the old address, rename, take the peer's type, request an address, refresh
// the cells, record the undo step.
void RemoteVarTreeView::onPeerVariableEdited(int row)
{
    if (m_populating || !m_plc)
        return;
    // Must be taken before the first change, as in every handler here, since the variable is
    // modified in place.
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    const int index = varIndexOfRow(row);
    const PLC_VAR_PTR var = varOfRow(row);
    if (!var)
        return;
    const QString text = item(row, PeerVar) ? item(row, PeerVar)->text() : QString();
    const QString base = remoteBaseName(text);
    const QString scoped = joinScopedName(m_peer, base);
    // An empty name skips the duplicate test, so several unnamed rows can stand in one table. For
    // a duplicate, the cell gets its old text back and, with nothing changed, no undo step is
    // made.
    if (!base.isEmpty()) {
        for (int i = 0; i < int(m_plc->remoteVars.size()); ++i) {
            const PLC_VAR_PTR &other = m_plc->remoteVars[size_t(i)];
            if (i != index && other && other->name().compare(scoped, Qt::CaseInsensitive) == 0) {
                warn(trView("Peer variable %1 is already in this table.").arg(base));
                writeCell(row, PeerVar, nameWithoutScope(var->name()));
                return;
            }
        }
    }
    const QString old = nameWithoutScope(var->name()).trimmed();
    // A real rename gives the old address back while the variable still carries it. Going from
    // "Speed" to "speed" changes only the case and keeps the address; going from "Speed" to
    // "Level" releases it.
    if (!old.isEmpty() && old.compare(base, Qt::CaseInsensitive) != 0) {
        m_plc->releaseRemoteAddress(index);
        var->setAddress(QString());
    }
    var->setName(scoped);
    // Clearing the name turns the row into an unnamed placeholder: it stays in the list, but no
    // type is looked up and no address is requested.
    if (base.isEmpty()) {
        writeCell(row, PeerVar, nameWithoutScope(var->name()));
        writeCell(row, Local, var->address());
        pushSnapshot(before);
        return;
    }
    const PLC_DataType type = m_plc->remoteVariableType(m_peer, base);
    // If the peer does not know the variable, the row keeps its present type.
    if (type.isValid())
        var->setDataType(type);
    showTypeOf(row, var);
    QString error;
    // The empty text means that no particular address is requested here, unlike in
    // onLocalAddressEdited. A failure is shown just when it comes with a message.
    if (!m_plc->assignRemoteAddress(index, PLC_DataType::invalid(), QString(), &error) && !error.isEmpty())
        warn(error);
    writeCell(row, Local, var->address());
    writeCell(row, PeerVar, base);
    pushSnapshot(before);
}

void RemoteVarTreeView::onLocalAddressEdited(int row)
{
    if (m_populating || !m_plc)
        return;
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    const PLC_VAR_PTR var = varOfRow(row);
    if (!var)
        return;
    const QString text = item(row, Local) ? item(row, Local)->text().trimmed() : QString();
    QString error;
    if (!m_plc->assignRemoteAddress(varIndexOfRow(row), var->dataType(), text, &error) && !error.isEmpty())
        warn(error);
    // Shows what the variable holds after the attempt, so text that was not taken over does not
    // stay in the cell.
    writeCell(row, Local, var->address());
    pushSnapshot(before);
}

void RemoteVarTreeView::onCommentEdited(int row)
{
    if (m_populating || !m_plc)
        return;
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    if (const PLC_VAR_PTR var = varOfRow(row)) {
        var->setComment(item(row, Comment) ? item(row, Comment)->text() : QString());
        pushSnapshot(before);
    }
}

void RemoteVarTreeView::onTypeChanged(int row)
{
    if (m_populating || !m_plc)
        return;
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    const PLC_VAR_PTR var = varOfRow(row);
    auto *combo = qobject_cast<QComboBox *>(cellWidget(row, Type));
    if (!var || !combo)
        return;
    const int kind = combo->currentData().toInt();
    const QString peerVariable = nameWithoutScope(var->name()).trimmed();
    // The combo box carries just a kind, which is not enough to describe an array, structure or
    // enumeration. The full type is taken from the peer's variable, and the bare kind is set if
    // that gives none.
    if (kind == K::Array || kind == K::Struct || kind == K::Enum) {
        const PLC_DataType type = m_plc->remoteVariableType(m_peer, peerVariable);
        if (type.isValid())
            var->setDataType(type);
        else
            var->setTypeKind(kind);
    } else {
        var->setTypeKind(kind);
    }
    // A new type calls for a new address request, again without a wished address. An unnamed row
    // has nothing to map yet and is left without one.
    if (!peerVariable.isEmpty()) {
        QString error;
        if (!m_plc->assignRemoteAddress(varIndexOfRow(row), var->dataType(), QString(), &error) && !error.isEmpty())
            warn(error);
        writeCell(row, Local, var->address());
    }
    showTypeOf(row, var);
    pushSnapshot(before);
}

void RemoteVarTreeView::onPeriodChanged(int row)
{
    if (m_populating || !m_plc)
        return;
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    const PLC_VAR_PTR var = varOfRow(row);
    auto *spin = qobject_cast<QSpinBox *>(cellWidget(row, Period));
    if (!var || !spin)
        return;
    var->setPeriod(spin->value() >= 1 && spin->value() <= 1000 ? spin->value() : 10);
    pushSnapshot(before);
}

void RemoteVarTreeView::onCommTimeoutChanged(int row)
{
    if (m_populating || !m_plc)
        return;
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    const PLC_VAR_PTR var = varOfRow(row);
    auto *spin = qobject_cast<QSpinBox *>(cellWidget(row, CommTimeout));
    if (!var || !spin)
        return;
    var->setCommTimeout(spin->value());
    pushSnapshot(before);
}

void RemoteVarTreeView::onOnTimeoutChanged(int row)
{
    if (m_populating || !m_plc)
        return;
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    const PLC_VAR_PTR var = varOfRow(row);
    auto *combo = qobject_cast<QComboBox *>(cellWidget(row, OnTimeout));
    if (!var || !combo)
        return;
    var->setTimeout(combo->currentData().toInt());
    // The safe value is editable for one of the three actions, so the rule is applied again after
    // each choice.
    applyEnableRule(row);
    pushSnapshot(before);
}

void RemoteVarTreeView::onSafeValueEdited(int row)
{
    if (m_populating || !m_plc)
        return;
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    const PLC_VAR_PTR var = varOfRow(row);
    auto *safe = qobject_cast<PLCConstValueEdit *>(cellWidget(row, Safe));
    if (!var || !safe)
        return;
    var->setInitialValueText(safe->valueText());
    safe->applyToVar(var);
    pushSnapshot(before);
}

void RemoteVarTreeView::keyPressEvent(QKeyEvent *event)
{
    // Consumes the select-all shortcut without acting on it; other keys go to the table as usual.
    if (event->matches(QKeySequence::SelectAll)) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// Looks at the columns the user types text into; combo boxes, spin boxes and the attribute are not
// searched.
bool RemoteVarTreeView::matchesRow(int row, const QString &text, Qt::CaseSensitivity cs) const
{
    for (int column : {int(PeerVar), int(Local), int(Comment)}) {
        if (QTableWidgetItem *cell = item(row, column); cell && cell->text().contains(text, cs))
            return true;
    }
    return false;
}

// Starts next to the given row, wraps round and tests the start row last. With 5 rows and start 3,
// forward visits 4, 0, 1, 2, 3. A negative start means from the first row forward or from the last
// row backward. Returns -1 for blank text, an empty table or no match.
int RemoteVarTreeView::findMatchRow(const QString &text, int start, bool forward, bool caseSensitive) const
{
    const QString needle = text.trimmed();
    const int rows = rowCount();
    if (needle.isEmpty() || rows == 0)
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (forward) {
        const int from = start < 0 ? -1 : start;
        for (int step = 1; step <= rows; ++step) {
            const int r = (from + step) % rows;
            if (matchesRow(r, needle, cs))
                return r;
        }
        return -1;
    }
    const int from = start < 0 ? rows : start;
    for (int step = 1; step <= rows; ++step) {
        // C++ keeps the sign in a remainder, hence the second step: from row 0 of 5, one step back
        // is -1, and adding 5 makes it row 4.
        const int r = ((from - step) % rows + rows) % rows;
        if (matchesRow(r, needle, cs))
            return r;
    }
    return -1;
}

// ---- frame

RemoteVarForm::RemoteVarForm(PLC_Project *plc, QWidget *parent) : Framebase(plc, parent), m_plc(plc)
{
    setObjectName(QStringLiteral("RemoteVarForm"));
    resize(938, 617);
    setWindowTitle(tr_("Form"));
    setUndoStack(&m_undoStack);
    // Qt accepts a limit just while the stack is empty, so it is set here. Each command holds two
    // copies of the whole list, and the limit bounds that memory.
    m_undoStack.setUndoLimit(100);
    auto *grid = new QGridLayout(this);
    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("titleWidget"));
    auto *row = new QHBoxLayout(title);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(10, 0, 0, 0);
    QPushButton *addPeer = makeFrameButton(title, "btnAddPeerPlc", ":/ambrel/images/module/PLC.png", QChar('P'),
                                           tr_("Add peer PLC"), true);
    QPushButton *add = makeFrameButton(title, "btnAddRow", ":/ambrel/images/module/addline.png", QChar('+'),
                                       tr_("Add row"), true);
    QPushButton *del = makeFrameButton(title, "btnDelRow", ":/ambrel/images/module/delete.png", QChar(0x2212),
                                       tr_("Delete row"), true);
    m_undo = makeFrameButton(title, "btnUndoTest", ":/ambrel/images/module/undo.png", QChar(0x21B6), tr_("undo"), true);
    m_redo = makeFrameButton(title, "btnRedoTest", ":/ambrel/images/module/redo.png", QChar(0x21B7), tr_("redo"), true);
    for (QPushButton *button : {addPeer, add, del, m_undo, m_redo})
        row->addWidget(button);
    row->addItem(new QSpacerItem(1139, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto *bar = new QFrame(title);
    bar->setObjectName(QStringLiteral("stSearchBar"));
    QFont small = font();
    small.setPointSize(8);
    bar->setFont(small);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(2, 2, 2, 2);
    barRow->setSpacing(1);
    m_search = new QLineEdit(bar);
    m_search->setPlaceholderText(tr_("Find peer variable or local address"));
    m_search->setMinimumWidth(160);
    m_search->setMaximumWidth(240);
    m_search->setFixedHeight(22);
    m_case = new QToolButton(bar);
    m_case->setText(QStringLiteral("Aa"));
    m_case->setCheckable(true);
    m_case->setToolTip(tr_("Case sensitive match"));
    m_case->setFixedHeight(20);
    m_count = new QLabel(tr_("%1 of %2").arg(0).arg(0), bar);
    m_count->setObjectName(QStringLiteral("stSearchCount"));
    auto *up = new QToolButton(bar);
    up->setText(QStringLiteral("\u2191"));
    up->setToolTip(tr_("Previous match"));
    up->setFixedSize(16, 20);
    auto *down = new QToolButton(bar);
    down->setText(QStringLiteral("\u2193"));
    down->setToolTip(tr_("Next match"));
    down->setFixedSize(16, 20);
    for (QWidget *w : std::initializer_list<QWidget *>{m_search, m_case, m_count, up, down})
        barRow->addWidget(w);
    bar->setStyleSheet(QStringLiteral(
        "QFrame#stSearchBar { border: 1px solid #D0D0D0; border-radius: 3px; background: #F3F3F3; }"
        "QLineEdit { background: white; border: 1px solid #C8C8C8; }"
        "QLineEdit:focus { border: 1px solid #0078D4; }"
        "QLineEdit[st_notfound=\"true\"] { background: #FDE7E9; border: 1px solid #E5A5AB; }"
        "QToolButton:checked { background: #D6E8FF; }"
        "QLabel#stSearchCount { color: #6B6B6B; }"));
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->setFixedSize(bar->sizeHint());
    row->addWidget(bar);
    grid->addWidget(title, 0, 0);

    m_tabs = new HorizontalTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setTabPosition(QTabWidget::West);
    m_tabs->setIconSize(QSize(25, 25));
    m_tabs->setTabsClosable(false);
    grid->addWidget(m_tabs, 1, 0);

    // The stack signals changes, not its starting state, so both buttons are disabled by hand
    // first.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    connect(&m_undoStack, &QUndoStack::canUndoChanged, m_undo, &QPushButton::setEnabled);
    connect(&m_undoStack, &QUndoStack::canRedoChanged, m_redo, &QPushButton::setEnabled);
    connect(m_undo, &QPushButton::clicked, this, [this] {
        if (m_undoStack.canUndo())
            m_undoStack.undo();
    });
    connect(m_redo, &QPushButton::clicked, this, [this] {
        if (m_undoStack.canRedo())
            m_undoStack.redo();
    });
    // The shortcut clicks the button, so a disabled button ignores it as well. The context limits
    // the key to this form and its children, leaving undo elsewhere in the window to others.
    auto *undoKey = new QShortcut(QKeySequence::Undo, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(undoKey, &QShortcut::activated, m_undo, &QPushButton::click);
    auto *redoKey = new QShortcut(QKeySequence::Redo, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(redoKey, &QShortcut::activated, m_redo, &QPushButton::click);
    // The lambda selects the overload without arguments, which asks the user for a peer.
    connect(addPeer, &QPushButton::clicked, this, [this] { addPeerPlc(); });
    connect(add, &QPushButton::clicked, this, &RemoteVarForm::addRow);
    connect(del, &QPushButton::clicked, this, &RemoteVarForm::deleteRow);
    // New text, another case setting or another tab makes the remembered match meaningless, so
    // each of them starts the search over.
    connect(m_search, &QLineEdit::textChanged, this, &RemoteVarForm::resetSearch);
    connect(m_case, &QToolButton::toggled, this, &RemoteVarForm::resetSearch);
    connect(m_tabs, &QTabWidget::currentChanged, this, &RemoteVarForm::resetSearch);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(true); });
    connect(down, &QToolButton::clicked, this, [this] { search(true); });
    connect(up, &QToolButton::clicked, this, [this] { search(false); });
    setNameAndTitle(QStringLiteral("Remote Variables"), tr_("Remote Variables"));
    if (plc)
        connect(plc, &PLC_Project::programBuilt, this, &RemoteVarForm::rebuildTabs);
}

// The commands point back to this form, and emptying the stack signals the buttons, so it is done
// while both still exist.
RemoteVarForm::~RemoteVarForm()
{
    m_undoStack.clear();
}

RemoteVarTreeView *RemoteVarForm::currentView() const
{
    return qobject_cast<RemoteVarTreeView *>(currentTabPage(m_tabs));
}

void RemoteVarForm::showEvent(QShowEvent *event)
{
    Framebase::showEvent(event);
    // The tabs are built on first show unless open has already done it.
    if (!m_tabsBuilt)
        rebuildTabs();
}

void RemoteVarForm::rebuildTabs()
{
    if (!m_plc)
        return;
    const RemoteVarTreeView *current = currentView();
    // The peer's name is remembered, not the tab's position, because peers may have come or gone.
    // It is copied before the pages are cleared; if that peer has vanished, the first tab is
    // selected.
    const QString remembered = current ? current->peer() : QString();
    clearTabPages(m_tabs);
    int restore = 0;
    const QStringList peers = remotePeerNames(m_plc);
    for (int i = 0; i < peers.size(); ++i) {
        appendTabPage(m_tabs, peers.at(i), new RemoteVarTreeView(m_plc, peers.at(i), this), kPageMargins);
        if (!remembered.isEmpty() && peers.at(i).compare(remembered, Qt::CaseInsensitive) == 0)
            restore = i;
    }
    if (!peers.isEmpty())
        m_tabs->setCurrentIndex(restore);
    m_tabsBuilt = true;
}

void RemoteVarForm::clearUndoStack()
{
    m_undoStack.clear();
}

// Appends an entry that has a scope but no variable name. It gives the user a row to fill in, and
// for a new peer it is what makes the tab exist, since tabs come from the scopes in the list. The
// caller takes the snapshot beforehand and refreshes the view afterwards.
void RemoteVarForm::appendPlaceholder(const QString &peer)
{
    auto var = std::make_shared<PLC_Var>(m_plc, joinScopedName(peer, QString()), PLC_DataType(K::Bool));
    var->setKind(PLC_VarKind::Unknown);
    var->setValid(true);
    var->setPeriod(10);
    var->setTimeout(0);
    var->setCommTimeout(500);
    m_plc->remoteVars.push_back(var);
}

void RemoteVarForm::addPeerPlc()
{
    if (!m_plc || !m_plc->project)
        return;
    QStringList names = m_plc->project->plcNames();
    // A PLC cannot be its own peer; the overload that takes a name checks this again.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [this](const QString &n) { return n.compare(m_plc->name, Qt::CaseInsensitive) == 0; }),
                names.end());
    if (names.isEmpty()) {
        ModernMessageBox::information(this, tr_("Remote Variables"), tr_("No other PLC in the project."), QMessageBox::Ok);
        return;
    }
    bool ok = false;
    const QString choice =
        QInputDialog::getItem(this, tr_("Remote Variables"), tr_("Select a peer PLC"), names, 0, false, &ok);
    if (ok && !choice.isEmpty())
        addPeerPlc(choice);
}

void RemoteVarForm::addPeerPlc(const QString &choice)
{
    if (!m_plc || !m_plc->project)
        return;
    // For a peer already in the list, just the tabs are rebuilt: no second placeholder and no undo
    // step.
    for (const PLC_VAR_PTR &var : m_plc->remoteVars) {
        if (var && scopeOfName(var->name()).trimmed().compare(choice, Qt::CaseInsensitive) == 0) {
            rebuildTabs();
            return;
        }
    }
    if (!m_plc->project->plcNames().contains(choice) || choice.compare(m_plc->name, Qt::CaseInsensitive) == 0)
        return;
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    appendPlaceholder(choice);
    pushSnapshotCommand(before);
    rebuildTabs();
}

void RemoteVarForm::addRow()
{
    RemoteVarTreeView *view = currentView();
    if (!view) {
        ModernMessageBox::information(this, tr_("Remote Variables"), tr_("Select a remote variable tab first."),
                                      QMessageBox::Ok);
        return;
    }
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    appendPlaceholder(view->peer());
    pushSnapshotCommand(before);
    // Refilling this one table is enough. The entry went to the end of the list, so the indices
    // stored in the other tabs still hold.
    view->reloadRows();
}

void RemoteVarForm::deleteRow()
{
    RemoteVarTreeView *view = currentView();
    if (!view || !m_plc || view->currentRow() < 0)
        return;
    const int index = view->varIndexOfRow(view->currentRow());
    if (index < 0)
        return;
    const RemoteVarSnapshot before = takeRemoteSnapshot(m_plc);
    if (m_plc->removeRemoteVariable(index)) {
        pushSnapshotCommand(before);
        // Removal shifts the index of each later entry, in other tabs too, and may take away a
        // peer's last entry and with it the tab. Refilling the current table alone would leave
        // wrong indices elsewhere.
        rebuildTabs();
    }
}

void RemoteVarForm::pushSnapshotCommand(const RemoteVarSnapshot &before)
{
    // While a snapshot is being restored nothing may be recorded, or an undo would push a new
    // command onto the stack it is running from.
    if (m_restoring || !m_plc)
        return;
    RemoteVarSnapshot now = takeRemoteSnapshot(m_plc);
    // An edit that ended with the same values leaves no undo step, so handlers can call this
    // without checking first.
    if (sameRemoteVars(now, before))
        return;
    m_undoStack.push(new RemoteVarsSnapshotCmd(this, copyRemoteVars(before), std::move(now)));
}

// Replaces the whole list in a fixed order: release addresses, mark the old variables invalid,
// swap in copies, set owner and validity, reassign addresses, rebuild the tabs.
void RemoteVarForm::restoreSnapshot(const RemoteVarSnapshot &snapshot)
{
    if (!m_plc)
        return;
    m_restoring = true;
    // Releasing goes by index into the current list, so it must be finished before the list is
    // replaced.
    for (int i = int(m_plc->remoteVars.size()) - 1; i >= 0; --i)
        m_plc->releaseRemoteAddress(i);
    // Others may still share these variable pointers; the flag tells them that the variables are
    // no longer part of the PLC's list.
    for (const PLC_VAR_PTR &var : m_plc->remoteVars) {
        if (var)
            var->setValid(false);
    }
    // Restores a copy so that later edits do not reach into the snapshot, which the same command
    // may need again.
    m_plc->remoteVars = copyRemoteVars(snapshot);
    for (const PLC_VAR_PTR &var : m_plc->remoteVars) {
        if (var) {
            var->setOwner(m_plc);
            var->setValid(true);
        }
    }
    m_plc->reassignRemoteAddresses();
    rebuildTabs();
    m_restoring = false;
}

void RemoteVarForm::resetSearch()
{
    // With no remembered match, the forward search lands on the first one.
    m_match = -1;
    search(true);
}

void RemoteVarForm::search(bool forward)
{
    RemoteVarTreeView *view = currentView();
    const QString text = m_search->text().trimmed();
    auto setNotFound = [this](bool on) {
        m_search->setProperty("st_notfound", on);
        // Qt does not reapply a style sheet when a dynamic property changes; unpolish and polish
        // make the st_notfound rule take effect.
        m_search->style()->unpolish(m_search);
        m_search->style()->polish(m_search);
    };
    const QString none = tr_("%1 of %2").arg(0).arg(0);
    if (!view || text.isEmpty()) {
        m_match = -1;
        m_count->setText(none);
        setNotFound(false);
        return;
    }
    const bool cs = m_case->isChecked();
    QList<int> matches;
    // Gathers all matching rows by searching onward until a row repeats. With matches in rows 1
    // and 4, the calls return 1, 4 and then 1 again, which ends the loop.
    for (int r = view->findMatchRow(text, -1, true, cs); r >= 0 && !matches.contains(r) && matches.size() < view->rowCount();
         r = view->findMatchRow(text, r, true, cs))
        matches.append(r);
    std::sort(matches.begin(), matches.end());
    if (matches.isEmpty()) {
        m_match = -1;
        m_count->setText(none);
        setNotFound(true);
        return;
    }
    // Moves from the remembered match and wraps. With matches 1, 4, 6 and the last one at 4,
    // forward selects 6 and shows "3 of 3", and the next step returns to 1. If the remembered row
    // no longer matches, forward takes the first and backward the last.
    const int at = matches.indexOf(m_match);
    int next;
    if (at < 0)
        next = forward ? 0 : matches.size() - 1;
    else
        next = forward ? (at + 1) % matches.size() : (at - 1 + matches.size()) % matches.size();
    m_match = matches.at(next);
    view->selectRow(m_match);
    view->scrollToItem(view->item(m_match, 0));
    m_count->setText(tr_("%1 of %2").arg(next + 1).arg(matches.size()));
    setNotFound(false);
}

// Replaces the PLC's list with the one in the XML node. Tab attributes serve as defaults for the
// rows, unusable numbers are replaced with warnings, and addresses are assigned once the whole
// list is loaded.
void RemoteVarForm::open(QDomElement &domnode)
{
    if (!m_plc)
        return;
    // The recorded snapshots belong to the list being discarded.
    m_undoStack.clear();
    for (const PLC_VAR_PTR &var : m_plc->remoteVars) {
        if (var)
            var->setValid(false);
    }
    m_plc->remoteVars.clear();
    QStringList warnings;
    // A missing or unreadable number gives 0, which is why several attributes are also tested with
    // hasAttribute.
    auto intOf = [](const QDomElement &e, const char *name) { return e.attribute(QLatin1String(name)).toInt(); };
    for (QDomElement tab = domnode.firstChildElement(QStringLiteral("tab")); !tab.isNull();
         tab = tab.nextSiblingElement(QStringLiteral("tab"))) {
        const QString tabName = tab.attribute(QStringLiteral("name")).trimmed();
        if (tabName.isEmpty())
            continue;
        const bool tabHasPeriod = tab.hasAttribute(QStringLiteral("period"));
        const int tabPeriodRaw = intOf(tab, "period");
        const int tabPeriod = tabPeriodRaw >= 1 && tabPeriodRaw <= 1000 ? tabPeriodRaw : 10;
        const bool tabHasTimeout = tab.hasAttribute(QStringLiteral("timeout")) && intOf(tab, "timeout") >= 0;
        const int tabTimeout = tabHasTimeout ? intOf(tab, "timeout") : 0;
        // Warns just when the attribute is present: period 5000 becomes 10 with a warning, while a
        // missing one reads as 0 and becomes 10 silently.
        if (tabHasPeriod && tabPeriod != tabPeriodRaw)
            warnings.append(tr_("Remote variable tab %1: the period %2 is outside 1 to 1000 ms; 10 ms is used.")
                                .arg(tabName)
                                .arg(tab.attribute(QStringLiteral("period"))));
        const QDomNodeList rows = tab.elementsByTagName(QStringLiteral("row"));
        // A tab without row elements is read in the other layout, with var elements and
        // REMOTE_COL_ attributes. Entries without an operand are skipped there, and a type of 0
        // means WORD.
        if (rows.isEmpty()) {
            bool first = true;
            const QDomNodeList olds = tab.elementsByTagName(QStringLiteral("var"));
            for (int i = 0; i < olds.size(); ++i) {
                const QDomElement e = olds.at(i).toElement();
                const QString operand = nameWithoutScope(e.attribute(QStringLiteral("REMOTE_COL_ADDR"))).trimmed();
                if (operand.isEmpty())
                    continue;
                const int kind = intOf(e, "REMOTE_COL_TYPE");
                auto var = std::make_shared<PLC_Var>(m_plc, joinScopedName(tabName, operand),
                                                     typeForKind(kind == 0 ? K::Word : kind));
                int onTimeout = intOf(e, "REMOTE_COL_DISCONNECT_TYPE");
                // The tab's timeout is given to the first entry kept, and just if it has none of
                // its own; later entries without the attribute get 0.
                if (first && !e.hasAttribute(QStringLiteral("REMOTE_COL_DISCONNECT_TYPE")) && tabHasTimeout)
                    onTimeout = tabTimeout;
                first = false;
                var->setTimeout(onTimeout);
                var->setAddress(e.attribute(QStringLiteral("REMOTE_COL_LABLE")));
                var->setInitialValueText(e.attribute(QStringLiteral("REMOTE_COL_DISCONNECT_VAL")));
                var->setComment(e.attribute(QStringLiteral("REMOTE_COL_DESCRIPTION")));
                var->setKind(PLC_VarKind::Unknown);
                var->setPeriod(tabPeriod);
                var->setCommTimeout(500);
                var->setValid(true);
                m_plc->remoteVars.push_back(var);
            }
            continue;
        }
        for (int i = 0; i < rows.size(); ++i) {
            const QDomElement e = rows.at(i).toElement();
            const QString peer = e.hasAttribute(QStringLiteral("peer")) ? e.attribute(QStringLiteral("peer")) : tabName;
            const QString operand = e.attribute(QStringLiteral("operand"));
            const int kind = intOf(e, "type");
            // An empty operand is accepted in this layout, because placeholder rows are saved too
            // and may be all that holds a peer's tab. A type of 0 means BOOL here.
            auto var = std::make_shared<PLC_Var>(m_plc, joinScopedName(peer, operand),
                                                 typeForKind(kind == 0 ? K::Bool : kind));
            // 255 stands for a missing attribute; being outside 0 to 2, it ends as Unknown like
            // any other value out of range.
            const int attr = e.hasAttribute(QStringLiteral("attr")) ? intOf(e, "attr") : 255;
            var->setKind(attr >= 0 && attr <= 2 ? attr : PLC_VarKind::Unknown);
            var->setAddress(e.attribute(QStringLiteral("local")));
            const QString rowName = operand.isEmpty() ? peer + QStringLiteral("::") : joinScopedName(peer, operand);
            if (e.hasAttribute(QStringLiteral("period"))) {
                const int period = intOf(e, "period");
                var->setPeriod(period >= 1 && period <= 1000 ? period : 10);
                if (period < 1 || period > 1000)
                    warnings.append(tr_("Remote variable %1: the period %2 is outside 1 to 1000 ms; 10 ms is used.")
                                        .arg(rowName, e.attribute(QStringLiteral("period"))));
            } else {
                // A row without its own period takes the tab's, which has already been brought
                // into range.
                var->setPeriod(tabPeriod);
            }
            var->setTimeout(e.hasAttribute(QStringLiteral("timeout")) ? intOf(e, "timeout") : tabTimeout);
            const int comm = e.hasAttribute(QStringLiteral("comm_timeout")) ? intOf(e, "comm_timeout") : 500;
            if (comm < 1)
                warnings.append(tr_("Remote variable %1: the comm timeout %2 is below 1 ms; 500 ms is used.")
                                    .arg(rowName, e.attribute(QStringLiteral("comm_timeout"))));
            var->setCommTimeout(comm < 1 ? 500 : comm);
            var->setInitialValueText(e.attribute(QStringLiteral("safe")));
            var->setComment(e.attribute(QStringLiteral("comment")));
            var->setValid(true);
            m_plc->remoteVars.push_back(var);
        }
    }
    for (const QString &warning : warnings)
        reportBuildError(m_plc->name, fullPath(true), warning);
    // Done after the loop, so that all entries with their saved addresses are in the list when
    // addresses are assigned.
    m_plc->reassignRemoteAddresses();
    m_tabsBuilt = true;
    rebuildTabs();
}

void RemoteVarForm::save(QDomDocument *domdoc, QDomElement *element)
{
    if (!m_plc || !domdoc || !element)
        return;
    // Groups the entries by peer. Names that differ only in case go into one tab under the first
    // spelling, so entries that were interleaved in the list are read back grouped.
    for (const QString &peer : remotePeerNames(m_plc)) {
        QDomElement tab = domdoc->createElement(QStringLiteral("tab"));
        tab.setAttribute(QStringLiteral("name"), peer);
        for (const PLC_VAR_PTR &var : m_plc->remoteVars) {
            if (!var || scopeOfName(var->name()).trimmed().compare(peer, Qt::CaseInsensitive) != 0)
                continue;
            QDomElement row = domdoc->createElement(QStringLiteral("row"));
            row.setAttribute(QStringLiteral("peer"), peer);
            row.setAttribute(QStringLiteral("operand"), nameWithoutScope(var->name()));
            row.setAttribute(QStringLiteral("type"), QString::number(var->typeKind()));
            row.setAttribute(QStringLiteral("attr"), QString::number(var->kind()));
            row.setAttribute(QStringLiteral("local"), var->address());
            // Writes the same fallback that open would use, so a saved file does not cause a
            // period warning when it is read; the comm timeout is treated likewise.
            row.setAttribute(QStringLiteral("period"),
                             QString::number(var->period() >= 1 && var->period() <= 1000 ? var->period() : 10));
            row.setAttribute(QStringLiteral("timeout"), QString::number(var->timeout()));
            row.setAttribute(QStringLiteral("comm_timeout"),
                             QString::number(var->commTimeout() <= 0 ? 500 : var->commTimeout()));
            row.setAttribute(QStringLiteral("safe"), var->initialValueText());
            row.setAttribute(QStringLiteral("comment"), var->comment());
            tab.appendChild(row);
        }
        element->appendChild(tab);
    }
}

// The command owns both lists but merely points to the form, which clears its stack before it goes
// away.
RemoteVarsSnapshotCmd::RemoteVarsSnapshotCmd(RemoteVarForm *form, RemoteVarSnapshot before, RemoteVarSnapshot after)
    : m_form(form), m_before(std::move(before)), m_after(std::move(after))
{
}

void RemoteVarsSnapshotCmd::undo()
{
    m_form->restoreSnapshot(m_before);
}

void RemoteVarsSnapshotCmd::redo()
{
    // QUndoStack::push calls redo at once, when the edit is already in place. m_skip is asked
    // first so that this call can pass without restoring the list and rebuilding the tabs under
    // the user's edit.
    if (m_skip.passRedo())
        return;
    m_form->restoreSnapshot(m_after);
}
