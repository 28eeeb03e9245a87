// The help pane of the instruction dialog: the catalogue tree and the operand
// table whose rows build the operands of the chosen instruction.
#include "DialogCmdInput.h"

#include "CmdLineEdit.h"
#include "LDEditbaseForm.h"
#include "ldeditsForm.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <plcmodel/DeviceArea.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

namespace {
// Name of the dynamic property that setupPlcOperandRow and setupLocalVarRow set on a row's source
// combo, to "operand" or "local". applyRow reads it to know which cells hold the operand, because
// the two layouts put different widgets into the same columns.
const char *const layoutProperty = "rowLayout";

// The names fit the operand layout. A local variable row puts its catalogue combo into KindColumn
// and its variable combo into KnCaptionColumn, and a jump row holds just the label combo in
// SourceColumn.
enum Column { SourceColumn = 0, NameColumn, KindColumn, KnCaptionColumn, KnColumn, ValueCaptionColumn, ValueColumn };

QTableWidgetItem *caption(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

// A blank cell without the editable flag, so that nobody can type into a column the row does not
// use.
QTableWidgetItem *emptyItem()
{
    auto *item = new QTableWidgetItem;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The catalogue has no double-word mark; a definition whose parameters take
// 32-bit integers gets 32-bit K and H constants.
bool isDoubleWord(const InstructionDef *def)
{
    // One accepted 32-bit integer type on one parameter is enough, and the answer then holds for
    // the K and H editors of every row.
    for (const InstructionParam &p : def->inputParams())
        for (const PLC_DataType &t : p.acceptedTypes())
            if (t.kind() == PLC_TypeKind::Dint || t.kind() == PLC_TypeKind::Dword || t.kind() == PLC_TypeKind::Udint)
                return true;
    return false;
}

QStringList rangeKinds(const InstructionParam &param)
{
    QStringList kinds;
    // The range text is a comma list: "K, H, ,D" gives K, H and D. A part made of one blank
    // survives the split, hence the second test after trimming.
    for (const QString &part : param.rangeText().simplified().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString kind = part.trimmed();
        if (!kind.isEmpty())
            kinds << kind;
    }
    return kinds;
}

void removeCell(QTableWidget *table, int row, int column)
{
    // The view deletes the widget later; until then it must not show.
    if (QWidget *w = table->cellWidget(row, column)) {
        w->hide();
        table->removeCellWidget(row, column);
    }
    // takeItem hands the item over to the caller, so it has to be deleted here; for a cell without
    // an item it returns null, which delete accepts.
    delete table->takeItem(row, column);
}
} // namespace

bool DialogCmdInput::isOperandlessCall(const QString &name)
{
    static const QStringList names{"CALL", "CALLP", "FB", "FBP", "FC", "FCP", "SRET", "IRET", "EI", "DI", "WDT"};
    return names.contains(name);
}

// Starts a new entry from the catalogue. The definition pointer is read from the item's user data
// in the clicked column; an item that carries none is ignored and the current entry stays.
void DialogCmdInput::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column)
{
    auto *def = item ? static_cast<InstructionDef *>(item->data(column, Qt::UserRole).value<void *>()) : nullptr;
    if (!def)
        return;
    m_selectedDefinition = def;
    m_nameEdit->setText(def->name());
    m_commentLabel->setText(tr("Note:") + def->comment());
    // m_tokens runs parallel to the table: token 0 is the mnemonic and token r + 1 the operand of
    // row r. The loop below adds one empty token per row, and applyRow refuses a row without a
    // token.
    m_tokens = QStringList{def->name()};
    // on_checkBox_stateChanged builds the mnemonic from the name edit and m_tokens, so both
    // already hold the new instruction when the box is cleared.
    m_pulseBox->setChecked(false);
    m_pulseBox->setEnabled(def->pulse());
    m_tableWidget->setRowCount(0);
    if (isOperandlessCall(def->name()))
        return;
    // A jump has a single operand, its target label, so one empty token is added and the table
    // gets the label combo instead of parameter rows.
    if (def->name() == QLatin1String("CJ") || def->name() == QLatin1String("CJP")) {
        m_tokens << QString();
        setupJumpRow();
        return;
    }
    const QList<InstructionParam> params = def->inputParams();
    for (const InstructionParam &param : params) {
        const int row = m_tableWidget->rowCount();
        m_tableWidget->insertRow(row);
        m_tableWidget->setRowHeight(row, 10);
        auto *source = new QComboBox;
        // This entry must stay at index 0, which on_varSourceChanged takes as the choice of a
        // local variable. It carries no data, while each PLC entry carries its project pointer for
        // rowSourcePlc.
        source->addItem(tr("Local Var"));
        if (m_plc && m_projectManager) {
            for (PLC_Project *p : m_projectManager->plcs) {
                source->addItem(p->name, QVariant::fromValue(static_cast<void *>(p)));
                if (p == m_plc)
                    source->setCurrentIndex(source->count() - 1);
            }
        }
        // Connected after the combo is filled and the dialog's own PLC selected; otherwise these
        // changes would reach on_varSourceChanged before the combo sits in a cell where
        // rowOfSender can find it.
        connect(source, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &DialogCmdInput::on_varSourceChanged);
        m_tableWidget->setCellWidget(row, SourceColumn, source);
        m_tableWidget->setItem(row, NameColumn, caption(param.name()));
        // The source combo must be in its cell by now, because the setup marks the row's layout on
        // it.
        setupPlcOperandRow(row, param);
        m_tokens << QString();
    }
    m_tableWidget->resizeRowsToContents();
}

// Builds the layout for a constant or device operand, starting with the first kind of the
// parameter's range. Later changes of kind go through fun_commbox_currentchangle, which swaps the
// digit and value cells and keeps the rest of the row.
void DialogCmdInput::setupPlcOperandRow(int row, const InstructionParam &param)
{
    auto *kinds = new QComboBox;
    {
        const QSignalBlocker block(kinds);
        kinds->addItems(rangeKinds(param));
    }
    m_tableWidget->setCellWidget(row, KindColumn, kinds);
    m_tableWidget->setItem(row, ValueCaptionColumn, caption(tr("Value")));
    m_tableWidget->setItem(row, KnCaptionColumn, caption(tr("Kn Value")));
    const QString kind = kinds->currentText();
    if (kind.contains(QLatin1String("Kn"))) {
        auto *digit = new QSpinBox;
        digit->setRange(1, 4);
        connect(digit, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogCmdInput::fun_Knx_currentchangle);
        m_tableWidget->setCellWidget(row, KnColumn, digit);
    } else {
        m_tableWidget->setItem(row, KnColumn, emptyItem());
        // Just the text goes, the item stays: setupKnCell returns at once when the caption item is
        // missing and could then not bring the digit box back for a Kn kind.
        m_tableWidget->item(row, KnCaptionColumn)->setText(QString());
    }
    setupValueEditor(row, kind, QString());
    connect(kinds, &QComboBox::currentTextChanged, this, &DialogCmdInput::fun_commbox_currentchangle);
    if (QWidget *source = m_tableWidget->cellWidget(row, SourceColumn))
        source->setProperty(layoutProperty, QStringLiteral("operand"));
}

void DialogCmdInput::setupLocalVarRow(int row, const InstructionParam &param)
{
    // Marked before the early return, so a row without any local variables still counts as local;
    // applyRow then finds no variable combo and returns false.
    if (QWidget *source = m_tableWidget->cellWidget(row, SourceColumn))
        source->setProperty(layoutProperty, QStringLiteral("local"));
    if (m_localVariables.empty())
        return;
    auto *catalogue = new QComboBox;
    catalogue->addItem(tr("All"));
    catalogue->addItems(varKindNames());
    connect(catalogue, &QComboBox::currentTextChanged, this, &DialogCmdInput::on_localCatalogChanged);
    m_tableWidget->setCellWidget(row, KindColumn, catalogue);
    auto *vars = new QComboBox;
    for (const PLC_VAR_PTR &v : m_localVariables) {
        for (const PLC_DataType &t : param.acceptedTypes()) {
            if (v->dataType().equals(t)) {
                vars->addItem(v->name());
                // A variable equal to more than one accepted type must be listed once.
                break;
            }
        }
    }
    connect(vars, &QComboBox::currentTextChanged, this, &DialogCmdInput::on_localVarChangle);
    m_tableWidget->setCellWidget(row, KnCaptionColumn, vars);
    for (int c = KnColumn; c <= ValueColumn; ++c)
        m_tableWidget->setItem(row, c, emptyItem());
}

void DialogCmdInput::clearPlcOperandRow(int row)
{
    // The source and name columns are left out. The source combo is often the sender of the signal
    // that led here, and its choice has to outlive the rebuild.
    for (int c = KindColumn; c <= ValueColumn; ++c)
        removeCell(m_tableWidget, row, c);
}

void DialogCmdInput::clearLocalVarRow(int row) { clearPlcOperandRow(row); }

void DialogCmdInput::setupKnCell(int row, const QString &kind, const QString &operand)
{
    QTableWidgetItem *knCaption = m_tableWidget->item(row, KnCaptionColumn);
    // No caption item means the row does not have the operand layout; in a local row this column
    // holds the variable combo as a cell widget.
    if (!knCaption)
        return;
    if (!kind.contains(QLatin1String("Kn"))) {
        removeCell(m_tableWidget, row, KnColumn);
        knCaption->setText(QString());
        return;
    }
    // A digit box that is already there is reused, so changing from KnX to KnM keeps the chosen
    // digit.
    auto *digit = qobject_cast<QSpinBox *>(m_tableWidget->cellWidget(row, KnColumn));
    if (!digit) {
        digit = new QSpinBox;
        digit->setRange(1, 4);
        connect(digit, QOverload<int>::of(&QSpinBox::valueChanged), this, &DialogCmdInput::fun_Knx_currentchangle);
        m_tableWidget->setCellWidget(row, KnColumn, digit);
    }
    digit->show();
    // The digit is the second character: "K2X10" sets 2. An empty operand, as passed after a
    // change of kind, leaves the box as it is.
    if (!operand.isEmpty() && operand.size() > 1 && operand.at(1).isDigit())
        digit->setValue(operand.mid(1, 1).toInt());
    knCaption->setText(tr("Kn Value"));
}

// Gives the first and last number of an area, both inclusive: a low number of 0 and a length of 8
// give 0 to 7. An unknown area gives 0 to -1, which setupValueEditor recognises by the end lying
// below the start. With a PLC set its own areas decide alone; the general device list serves just
// when there is none.
QPair<int, int> DialogCmdInput::areaRange(const QString &area) const
{
    if (m_plc) {
        for (const DeviceArea *a : m_plc->areas)
            if (a->name == area)
                return {a->lowNumber, a->length - 1};
        return {0, -1};
    }
    for (const DeviceParam *p : deviceParamList())
        if (p->name == area || p->type == area)
            return {p->lowerBound, p->value - 1};
    return {0, -1};
}

void DialogCmdInput::setupValueEditor(int row, const QString &kind, const QString &operand)
{
    if (!m_selectedDefinition)
        return;
    // The old editor goes before the kind is looked at, so an unknown kind or an area without
    // numbers leaves the cell empty, and applyRow then refuses the row.
    removeCell(m_tableWidget, row, ValueColumn);
    const qint32 wordKind = isDoubleWord(m_selectedDefinition) ? PLC_TypeKind::Dword : PLC_TypeKind::Word;
    auto constant = [&](qint32 typeKind, const QString &value) {
        auto *edit = new PLCConstValueEdit(PLC_DataType(typeKind));
        edit->setValueText(value);
        m_tableWidget->setCellWidget(row, ValueColumn, edit);
    };
    // The editor gets the number without its letter: "K100" becomes "100", and a plain "100" is
    // passed on as it is.
    if (kind == QLatin1String("K"))
        return constant(wordKind, operand.contains(QLatin1Char('K')) ? operand.mid(1) : operand);
    if (kind == QLatin1String("H"))
        return constant(wordKind, operand.mid(1));
    if (kind == QLatin1String("E"))
        return constant(PLC_TypeKind::Real, operand.contains(QLatin1Char('E')) ? operand.mid(1) : operand);
    if (kind == QLatin1String("Str"))
        return constant(PLC_TypeKind::String, operand);

    static const QStringList decimal{"M", "S", "T", "C", "V", "Z", "D", "P"};
    QString area;
    // skip counts the letters and digits before the number, and base is used both to read and to
    // show it. "SM12" skips 2 and reads 12; "X17" skips 1 and reads octal 17, which is 15; "K2X10"
    // skips 3 and reads octal 10, which is 8.
    int skip = 0;
    int base = 10;
    if (kind == QLatin1String("SM") || kind == QLatin1String("SD")) {
        area = kind;
        skip = 2;
    } else if (decimal.contains(kind)) {
        area = kind;
        skip = 1;
    } else if (kind == QLatin1String("X") || kind == QLatin1String("Y")) {
        area = kind;
        skip = 1;
        base = 8;
    } else if (kind == QLatin1String("KnX") || kind == QLatin1String("KnY")) {
        // Drops "Kn", as the range belongs to the plain area: KnX takes its numbers from X.
        area = kind.mid(2);
        skip = 3;
        base = 8;
    } else if (kind == QLatin1String("KnM") || kind == QLatin1String("KnS")) {
        area = kind.mid(2);
        skip = 3;
    } else {
        return;
    }
    const QPair<int, int> range = areaRange(area);
    if (range.second < range.first)
        return;
    auto *spin = new QSpinBox;
    spin->setDisplayIntegerBase(base);
    spin->setRange(range.first, range.second);
    bool ok = false;
    const int value = operand.mid(skip).toInt(&ok, base);
    // Text that is not wholly a number, such as an empty operand or the "10Z2" left of "D10Z2",
    // fails to parse and leaves the box at its starting value.
    if (ok)
        spin->setValue(value);
    m_tableWidget->setCellWidget(row, ValueColumn, spin);
}

void DialogCmdInput::setupJumpRow()
{
    m_tableWidget->setRowCount(0);
    m_tableWidget->insertRow(0);
    m_tableWidget->setRowHeight(0, 10);
    auto *labels = new QComboBox;
    {
        const QSignalBlocker block(labels);
        if (m_editor)
            for (LDEditbaseForm *network : m_editor->networkList())
                labels->addItem(network->networkLabel());
    }
    m_tableWidget->setCellWidget(0, SourceColumn, labels);
    m_tableWidget->resizeRowsToContents();
}

// Selects the target named by the second word. If the first cell holds no combo yet, the jump row
// is built here and its labels are put in upper case, which the case-sensitive search then
// compares against. An unknown label leaves the selection unchanged.
void DialogCmdInput::selectJumpLabel(const QStringList &words)
{
    auto *labels = m_tableWidget->rowCount() > 0 ? qobject_cast<QComboBox *>(m_tableWidget->cellWidget(0, 0)) : nullptr;
    if (!labels) {
        setupJumpRow();
        labels = qobject_cast<QComboBox *>(m_tableWidget->cellWidget(0, 0));
        for (int i = 0; i < labels->count(); ++i)
            labels->setItemText(i, labels->itemText(i).toUpper());
    }
    const QSignalBlocker block(labels);
    if (words.size() >= 2) {
        const int index = labels->findText(words.at(1), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (index >= 0)
            labels->setCurrentIndex(index);
    }
}

// Carries a typed line into the table: word 0 is the mnemonic and word i + 1 belongs to row i. The
// loop ends at the shortest of parameters, words and rows, so an incomplete line fills just its
// first rows.
void DialogCmdInput::fillRowsFromWords(const QStringList &words)
{
    if (words.isEmpty() || !m_selectedDefinition || isOperandlessCall(m_selectedDefinition->name()))
        return;
    const QString name = m_selectedDefinition->name();
    if (name == QLatin1String("CJ") || name == QLatin1String("CJP")) {
        selectJumpLabel(words);
    } else {
        for (int i = 0; i < m_selectedDefinition->inputParamCount() && i + 1 < words.size()
                        && i < m_tableWidget->rowCount();
             ++i) {
            const InstructionParam p = m_selectedDefinition->param(i);
            QString o = words.at(i + 1);
            // Local variables are looked up first, so a local name wins over a PLC variable or
            // device written the same way.
            const auto local = std::find_if(m_localVariables.begin(), m_localVariables.end(), [&o](const PLC_VAR_PTR &v) {
                return v->name().compare(o, Qt::CaseInsensitive) == 0;
            });
            if (local != m_localVariables.end()) {
                if (auto *source = qobject_cast<QComboBox *>(m_tableWidget->cellWidget(i, SourceColumn))) {
                    // Without the block, moving to index 0 would run on_varSourceChanged, which
                    // clears and rebuilds the row that is rebuilt here anyway.
                    const QSignalBlocker block(source);
                    source->setCurrentIndex(0);
                }
                clearPlcOperandRow(i);
                setupLocalVarRow(i, p);
                if (auto *vars = qobject_cast<QComboBox *>(m_tableWidget->cellWidget(i, KnCaptionColumn))) {
                    const int index = vars->findText(o, Qt::MatchFixedString | Qt::MatchCaseSensitive);
                    if (index >= 0)
                        vars->setCurrentIndex(index);
                }
                continue;
            }
            if (m_plc) {
                if (const PLC_VAR_PTR var = m_plc->findVar(o, true))
                    o = var->name();
            }
            if (!p.checkOperand(o))
                continue;
            const QString kind = p.operandRangeToken(o);
            if (kind.isEmpty())
                continue;
            if (auto *kinds = qobject_cast<QComboBox *>(m_tableWidget->cellWidget(i, KindColumn))) {
                // Blocked because fun_commbox_currentchangle would rebuild the cells with an empty
                // operand; the two calls below build them with the typed one.
                const QSignalBlocker block(kinds);
                kinds->setCurrentIndex(kinds->findText(kind));
            }
            setupKnCell(i, kind, o);
            setupValueEditor(i, kind, o);
        }
    }
    // Every word with a token is copied, even where its row was skipped above. Surplus words are
    // dropped, which keeps the tokens in step with the rows, and token 0 is not touched.
    for (int k = 1; k < words.size() && k < m_tokens.size(); ++k)
        m_tokens[k] = words.at(k);
    m_tableWidget->resizeRowsToContents();
}

// Null for the local variable entry, which has no data, and for a row whose first cell is no
// combo.
PLC_Project *DialogCmdInput::rowSourcePlc(int row) const
{
    auto *source = qobject_cast<QComboBox *>(m_tableWidget->cellWidget(row, SourceColumn));
    return source ? static_cast<PLC_Project *>(source->currentData().value<void *>()) : nullptr;
}

QString DialogCmdInput::rowValueText(int row, const QString &kind) const
{
    QWidget *editor = m_tableWidget->cellWidget(row, ValueColumn);
    if (!editor)
        return QString();
    static const QStringList constants{"K", "H", "E", "Str"};
    static const QStringList devices{"M", "S", "SM", "T", "C", "V", "Z", "D", "SD", "P",
                                     "X", "Y", "KnX", "KnY", "KnM", "KnS"};
    if (constants.contains(kind)) {
        auto *edit = qobject_cast<PLCConstValueEdit *>(editor);
        return edit ? edit->valueText() : QString();
    }
    if (devices.contains(kind)) {
        auto *spin = qobject_cast<QSpinBox *>(editor);
        // The text is taken instead of the value because it keeps the display base: an X box at
        // value 8 gives "10".
        return spin ? spin->cleanText() : QString();
    }
    return QString();
}

// The line is replaced as a whole, so typed text that was never taken into m_tokens is lost.
void DialogCmdInput::rewriteLine() { m_lineEdit->setText(m_tokens.join(QLatin1Char(' '))); }

// Writes one row's operand into its token and rebuilds the line; false means that the token kept
// its old content.
bool DialogCmdInput::applyRow(int row)
{
    if (row < 0 || row + 1 >= m_tokens.size())
        return false;
    if (m_tokens.first() == QLatin1String("CJ") || m_tokens.first() == QLatin1String("CJP")) {
        if (auto *labels = qobject_cast<QComboBox *>(m_tableWidget->cellWidget(0, 0)))
            m_tokens[1] = labels->currentText();
        rewriteLine();
        return true;
    }
    QWidget *source = m_tableWidget->cellWidget(row, SourceColumn);
    if (source && source->property(layoutProperty).toString() == QLatin1String("local")) {
        auto *vars = qobject_cast<QComboBox *>(m_tableWidget->cellWidget(row, KnCaptionColumn));
        if (!vars)
            return false;
        if (vars->currentText().isEmpty()) {
            ModernMessageBox::critical(this, tr("Operand Error"), tr("The input parameters are incorrect"),
                                       QMessageBox::Ok);
            return false;
        }
        m_tokens[row + 1] = vars->currentText();
        rewriteLine();
        return true;
    }
    auto *kinds = qobject_cast<QComboBox *>(m_tableWidget->cellWidget(row, KindColumn));
    if (!kinds)
        return false;
    const QString kind = kinds->currentText();
    const QString value = rowValueText(row, kind);
    QString prefix;
    PLC_Project *sourcePlc = rowSourcePlc(row);
    // A device of another PLC is written with that PLC's name: D10 of a PLC named B becomes
    // "B::D10", while one of the dialog's own PLC stays "D10".
    if (m_plc && sourcePlc && sourcePlc->name != m_plc->name)
        prefix = sourcePlc->name + QStringLiteral("::");
    if (value.isEmpty()) {
        ModernMessageBox::critical(this, tr("Operand Error"), tr("The input parameters are incorrect"),
                                   QMessageBox::Ok);
        return false;
    }
    // Has to be tested before the constants, since "KnM" contains a K too. The digit replaces the
    // n: KnM with digit 2 and value 10 is written "K2M10".
    if (kind.contains(QLatin1String("Kn"))) {
        auto *digit = qobject_cast<QSpinBox *>(m_tableWidget->cellWidget(row, KnColumn));
        if (!digit)
            return false;
        QString written = kind;
        written.replace(QLatin1Char('n'), QString::number(digit->value()));
        m_tokens[row + 1] = prefix + written + value;
    } else if (kind.contains(QLatin1Char('K')) || kind.contains(QLatin1Char('H')) || kind.contains(QLatin1Char('E'))
               || kind.contains(QLatin1String("Str"))) {
        // For a constant the editor's text is the whole operand; neither the kind nor a PLC name
        // is put in front.
        m_tokens[row + 1] = value;
    } else {
        m_tokens[row + 1] = prefix + kind + value;
    }
    rewriteLine();
    return true;
}

// The cell widgets do not know their row, so the sending widget is searched for in the table. If
// it is in no cell, the current row is used, which is -1 when there is none; the slots test for
// that.
int DialogCmdInput::rowOfSender() const
{
    const QObject *s = sender();
    for (int r = 0; s && r < m_tableWidget->rowCount(); ++r)
        for (int c = 0; c < m_tableWidget->columnCount(); ++c)
            if (m_tableWidget->cellWidget(r, c) == s)
                return r;
    return m_tableWidget->currentRow();
}

void DialogCmdInput::on_varSourceChanged(int)
{
    const int row = rowOfSender();
    auto *source = row >= 0 ? qobject_cast<QComboBox *>(m_tableWidget->cellWidget(row, SourceColumn)) : nullptr;
    if (!source || !m_selectedDefinition)
        return;
    const InstructionParam param = m_selectedDefinition->param(row);
    // Both layouts share these columns, so the old one must be gone before the other is built.
    clearPlcOperandRow(row);
    if (source->currentIndex() == 0)
        setupLocalVarRow(row, param);
    else
        setupPlcOperandRow(row, param);
    m_tableWidget->resizeRowsToContents();
}

void DialogCmdInput::on_localCatalogChanged(const QString &text)
{
    const int row = rowOfSender();
    auto *catalogue = row >= 0 ? qobject_cast<QComboBox *>(m_tableWidget->cellWidget(row, KindColumn)) : nullptr;
    auto *vars = row >= 0 ? qobject_cast<QComboBox *>(m_tableWidget->cellWidget(row, KnCaptionColumn)) : nullptr;
    if (!catalogue || !vars)
        return;
    vars->clear();
    // The index decides here, because the first entry, "All", stands for every kind; the kind
    // looked up from the text matters for the other entries alone.
    const bool all = catalogue->currentIndex() == 0;
    const qint32 kind = varKindFromName(text);
    for (const PLC_VAR_PTR &v : m_localVariables)
        if (all || v->kind() == kind)
            vars->addItem(v->name());
}

void DialogCmdInput::fun_commbox_currentchangle(const QString &currenttext)
{
    const int row = rowOfSender();
    if (row < 0)
        return;
    setupKnCell(row, currenttext, QString());
    setupValueEditor(row, currenttext, QString());
    m_tableWidget->resizeRowsToContents();
}

void DialogCmdInput::on_checkBox_stateChanged(int)
{
    if (m_tokens.isEmpty())
        return;
    // Built from the name edit and not from the old token, so that ticking and clearing the box
    // gives "MOVP" and then "MOV" again and never adds a second P.
    m_tokens[0] = m_nameEdit->text() + (m_pulseBox->isChecked() ? QStringLiteral("P") : QString());
    rewriteLine();
}

void DialogCmdInput::on_pushButton_modfiy_clicked()
{
    // A refused row does not stop the loop; its token stays as it was and the finished line is
    // then checked as a whole.
    for (int row = 0; row < m_tableWidget->rowCount(); ++row)
        applyRow(row);
    validateInstruction();
}
