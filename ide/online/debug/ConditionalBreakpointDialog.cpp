/*
 * Builds the condition of a breakpoint from three linked inputs: a data type, an operator and two
 * operand fields with completion. The operator is the master switch, since choosing the empty one
 * clears and locks the operand fields and the type box. The chosen type decides which operators
 * exist and which variables are offered, so a type change rebuilds the operators first and the
 * candidates after them. Typing restarts a short timer per field, and when it fires the matching
 * names go into the completer's model and the popup opens. The caller reads the result through
 * breakpointEntry().
 */
#include "ConditionalBreakpointDialog.h"

#include <plcmodel/PLC_DataType.h>
#include <project/PLC_Project.h>

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTimer>

namespace {

// These codes are compared with the kinds of the variables' data types and are also stored as the
// item data of the type box, so both sides have to use the same numbers.
constexpr int kBool = 1, kByte = 2, kWord = 5, kDword = 6, kInt = 8, kDint = 10, kReal = 14, kBcd = 16;
constexpr int kArray = 127, kStruct = 128;

// The index is the operator code that is stored in the entry: 0 is no comparison, 1 is "==", 6 is
// "<=". Reordering the table changes the meaning of the codes.
const char *const kOperators[] = {"", "==", "!=", ">", "<", ">=", "<="};

// Tells whether a variable of kind a may be offered while type t is chosen. Arrays and structures
// pass for every type, because the operand may be one of their parts, whose type is not known yet.
bool fits(int a, int t)
{
    if (a == t || a == kArray || a == kStruct)
        return true;
    // Matches the two kinds in either order, so WORD is offered for DWORD and DWORD for WORD. INT,
    // DINT and REAL all mix with each other, while BOOL or BYTE fits nothing but itself, arrays
    // and structures.
    auto pair = [a, t](int x, int y) { return (a == x && t == y) || (a == y && t == x); };
    return pair(kWord, kDword) || pair(kInt, kDint) || (t == kReal && (a == kInt || a == kDint))
           || (a == kReal && (t == kInt || t == kDint));
}

// Sample constants for the value field, matched by prefix in valueCompletions(). They are
// suggestions and put no limit on what can be typed.
QStringList examplesOf(int kind)
{
    switch (kind) {
    case kBool:
        return {"K0", "K1"};
    case kByte:
    case kWord:
    case kInt:
        return {"K0", "K1", "K10", "K100", "K1000", "H0", "H1", "HFF", "HFFFF"};
    case kDword:
    case kDint:
        return {"K0", "K1", "K10", "K100", "K1000", "K1000000", "H0", "H1", "HFF", "HFFFF", "HFFFFFFFF"};
    case kReal:
        return {"0.0", "1.0", "10.0", "100.0", "0.5", "-1.0"};
    case kBcd:
        return {"K0", "K1", "K10", "K100"};
    // 33, 34 and 35 are the codes that the type box gives to DATE, TOD and DT.
    case 33:
    case 34:
    case 35:
        return {"K0", "K1000", "K60000"};
    // QWORD, code 7 in the type box, ends up here because it has no case of its own.
    default:
        return {"K0", "K1"};
    }
}

QPushButton *dotsButton()
{
    auto *button = new QPushButton(QStringLiteral("..."));
    button->setFixedWidth(30);
    return button;
}

// The prefix match runs over the whole text of the field, which is why variableCompletions()
// returns member names with their full path in front.
QCompleter *completerOver(QStringListModel *model, QObject *parent)
{
    auto *completer = new QCompleter(model, parent);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    return completer;
}

} // namespace

ConditionalBreakpointDialog::ConditionalBreakpointDialog(PLC_Project *project, ProjectMag *projectMag,
                                                         std::vector<PLC_VAR_PTR> localVars, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_project(project)
    , m_projectMag(projectMag)
    , m_localVars(std::move(localVars))
{
    setWindowTitle(tr("Conditional Breakpoint"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/icon16X16/breakpoint_en.png")));
    // The widgets below are made without a parent. Adding them to this layout puts them under the
    // dialog, which deletes them with itself.
    auto *form = new QFormLayout(this);

    auto *conditionRow = new QHBoxLayout;
    m_dataType = new QComboBox;
    const QList<QPair<const char *, int>> types = {{"BOOL", 1}, {"BYTE", 2}, {"WORD", 5},  {"INT", 8},
                                                   {"DINT", 10}, {"DWORD", 6}, {"QWORD", 7}, {"REAL", 14},
                                                   {"BCd", 16},  {"DATE", 33}, {"TOD", 34},  {"DT", 35}};
    // The first item added becomes the current one, so the dialog starts with BOOL. The signal
    // this raises reaches no slot, since the connections are made further down.
    for (const auto &type : types)
        m_dataType->addItem(QString::fromLatin1(type.first), type.second);
    conditionRow->addWidget(m_dataType);
    auto *conditionField = new QHBoxLayout;
    conditionField->setContentsMargins(0, 0, 0, 0);
    conditionField->setSpacing(0);
    m_conditionEdit = new QLineEdit;
    m_conditionButton = dotsButton();
    conditionField->addWidget(m_conditionEdit);
    conditionField->addWidget(m_conditionButton);
    conditionRow->addLayout(conditionField);
    m_operator = new QComboBox;
    conditionRow->addWidget(m_operator);
    auto *valueField = new QHBoxLayout;
    valueField->setContentsMargins(0, 0, 0, 0);
    valueField->setSpacing(0);
    m_valueEdit = new QLineEdit;
    m_valueButton = dotsButton();
    valueField->addWidget(m_valueEdit);
    valueField->addWidget(m_valueButton);
    conditionRow->addLayout(valueField);
    form->addRow(tr("Condition:"), conditionRow);

    auto *hitRow = new QHBoxLayout;
    m_hitCount = new QSpinBox;
    m_hitCount->setRange(0, 999999);
    m_hitCount->setValue(0);
    m_hitCount->setMinimumWidth(100);
    hitRow->addWidget(m_hitCount);
    hitRow->addStretch();
    form->addRow(tr("Hit Count:"), hitRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    m_conditionModel = new QStringListModel(this);
    m_valueModel = new QStringListModel(this);
    m_conditionCompleter = completerOver(m_conditionModel, this);
    m_valueCompleter = completerOver(m_valueModel, this);
    m_conditionEdit->setCompleter(m_conditionCompleter);
    m_valueEdit->setCompleter(m_valueCompleter);
    m_conditionTimer = new QTimer(this);
    // Single shot with a restart on each text change: the completions are computed once, 150 ms
    // after the last change, and not for every key.
    m_conditionTimer->setSingleShot(true);
    m_conditionTimer->setInterval(150);
    m_valueTimer = new QTimer(this);
    m_valueTimer->setSingleShot(true);
    m_valueTimer->setInterval(150);

    // The operators are filled for BOOL to match the first item of the type box. Both calls come
    // before the connections, so no slot runs on a half-built dialog.
    rebuildOperators(kBool);
    setFieldsEnabled(false);

    connect(m_dataType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConditionalBreakpointDialog::onDataTypeChanged);
    connect(m_operator, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { onOperatorChanged(); });
    connect(m_conditionEdit, &QLineEdit::textChanged, this, &ConditionalBreakpointDialog::onConditionEditTextChanged);
    connect(m_valueEdit, &QLineEdit::textChanged, this, &ConditionalBreakpointDialog::onConditionValueEditTextChanged);
    connect(m_conditionTimer, &QTimer::timeout, this, &ConditionalBreakpointDialog::updateConditionEditCompletions);
    connect(m_valueTimer, &QTimer::timeout, this, &ConditionalBreakpointDialog::updateConditionValueEditCompletions);
    connect(m_conditionCompleter, QOverload<const QString &>::of(&QCompleter::activated), this,
            &ConditionalBreakpointDialog::onConditionCompletionActivated);
    connect(m_valueCompleter, QOverload<const QString &>::of(&QCompleter::activated), this,
            &ConditionalBreakpointDialog::onConditionValueCompletionActivated);
    connect(m_conditionButton, &QPushButton::clicked, this, &ConditionalBreakpointDialog::onConditionPushButtonClicked);
    connect(m_valueButton, &QPushButton::clicked, this, &ConditionalBreakpointDialog::onConditionValuePushButtonClicked);

    // Without a project the local variables alone are offered.
    if (m_project) {
        for (const auto *list : {&m_project->systemVars, &m_project->globalVars}) {
            for (const PLC_VAR_PTR &var : *list) {
                if (var)
                    m_allCandidates.push_back(var);
            }
        }
    }
    // The order system, global, local matters for equal names: the member lookup in
    // variableCompletions() stops at the first match. Null entries are dropped here because the
    // later loops dereference each candidate unchecked.
    for (const PLC_VAR_PTR &var : m_localVars) {
        if (var)
            m_allCandidates.push_back(var);
    }
    updateVariableCompletions();
}

int ConditionalBreakpointDialog::currentKind() const
{
    return m_dataType->currentData().toInt();
}

// Refills the operator box for a type and keeps the chosen operator if the type still has it. From
// INT to BOOL, "==" (code 1) survives, while ">" (code 3) is not found and the empty operator is
// selected.
void ConditionalBreakpointDialog::rebuildOperators(int kind)
{
    const int previous = m_operator->currentData().toInt();
    // Clearing the box changes its current index. Without the block onOperatorChanged() would see
    // code 0 in between and wipe both operand texts.
    const bool blocked = m_operator->blockSignals(true);
    m_operator->clear();
    // BOOL gets codes 0 and 1, the empty operator and "==". The other types get all seven.
    const int last = kind == kBool ? 1 : 6;
    for (int code = 0; code <= last; ++code)
        m_operator->addItem(QString::fromLatin1(kOperators[code]), code);
    const int index = m_operator->findData(previous);
    m_operator->setCurrentIndex(index >= 0 ? index : 0);
    m_operator->blockSignals(blocked);
}

// The operator box is left out on purpose of the list: it has to stay usable, as choosing an
// operator is what unlocks the rest.
void ConditionalBreakpointDialog::setFieldsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_conditionEdit, m_valueEdit, m_conditionButton,
                                                       m_valueButton, m_dataType})
        w->setEnabled(on);
}

void ConditionalBreakpointDialog::onOperatorChanged()
{
    if (m_operator->currentData().toInt() != 0) {
        setFieldsEnabled(true);
        updateVariableCompletions();
        return;
    }
    // Back to no comparison: the operands go too, so breakpointEntry() then yields an empty
    // condition.
    m_conditionEdit->clear();
    m_valueEdit->clear();
    setFieldsEnabled(false);
}

void ConditionalBreakpointDialog::onDataTypeChanged(int)
{
    rebuildOperators(currentKind());
    if (m_operator->currentData().toInt() != 0)
        setFieldsEnabled(true);
    updateVariableCompletions();
}

// Filters the candidates for the current type. The completer models are not touched here; they
// take up the new lists when a field's timer next fires.
void ConditionalBreakpointDialog::updateVariableCompletions()
{
    const int kind = currentKind();
    m_conditionCandidates.clear();
    for (const PLC_VAR_PTR &var : m_allCandidates) {
        if (fits(var->dataType().kind(), kind))
            m_conditionCandidates.push_back(var);
    }
    // The right side may be a variable as well and has to fit the same type.
    m_valueCandidates = m_conditionCandidates;
}

// Completes a plain name or a member path. For "st.pos.x" the variable st is looked up, pos is
// followed to its type, and the members of that type starting with x are returned as
// "st.pos.x...". An unknown name on the way gives an empty list.
QStringList ConditionalBreakpointDialog::variableCompletions(const QString &text,
                                                            const std::vector<PLC_VAR_PTR> &candidates) const
{
    QStringList out;
    // An empty text is a prefix of every name, so an empty field lists all candidates.
    if (!text.contains(QLatin1Char('.'))) {
        for (const PLC_VAR_PTR &var : candidates) {
            if (var->name().startsWith(text, Qt::CaseInsensitive))
                out << var->name();
        }
        return out;
    }
    const QStringList parts = text.split(QLatin1Char('.'));
    PLC_DataType type;
    bool found = false;
    for (const PLC_VAR_PTR &var : candidates) {
        if (var->name().compare(parts.first(), Qt::CaseInsensitive) == 0) {
            type = var->dataType();
            found = true;
            break;
        }
    }
    if (!found)
        return out;
    // Finds a named member regardless of case and hands out its type. It fails for anything that
    // is not a structure, which ends the walk.
    auto memberType = [](const PLC_DataType &structure, const QString &name, PLC_DataType *result) {
        if (structure.kind() != kStruct)
            return false;
        for (const PLC_TypeMember &member : structure.members()) {
            if (member.isNamed() && member.name().compare(name, Qt::CaseInsensitive) == 0) {
                *result = member.type();
                return true;
            }
        }
        return false;
    };
    // Walks the parts between the first and the last; with "st.x" there are none and the loop does
    // not run. A subscript is cut off before the lookup, so "pos[2]" is searched as "pos".
    for (int i = 1; i + 1 < parts.size(); ++i) {
        const QString name = parts.at(i).section(QLatin1Char('['), 0, 0);
        PLC_DataType next;
        if (!memberType(type, name, &next))
            return out;
        type = next;
    }
    // The last part is still being typed. After a trailing dot it is empty and all named members
    // match; once it has a bracket there is no member name left to complete.
    const QString last = parts.last();
    if (last.contains(QLatin1Char('[')) || type.kind() != kStruct)
        return out;
    const QString prefix = text.left(text.lastIndexOf(QLatin1Char('.')) + 1);
    for (const PLC_TypeMember &member : type.members()) {
        if (member.isNamed() && member.name().startsWith(last, Qt::CaseInsensitive))
            out << prefix + member.name();
    }
    return out;
}

QStringList ConditionalBreakpointDialog::conditionCompletions() const
{
    return variableCompletions(m_conditionEdit->text(), m_conditionCandidates);
}

QStringList ConditionalBreakpointDialog::valueCompletions() const
{
    const QString text = m_valueEdit->text();
    QStringList out = variableCompletions(text, m_valueCandidates);
    // A text with a dot is read as a member path, so the sample constants are added just for texts
    // without one. They follow the variables.
    if (!text.contains(QLatin1Char('.'))) {
        for (const QString &example : examplesOf(currentKind())) {
            if (example.startsWith(text, Qt::CaseInsensitive))
                out << example;
        }
    }
    return out;
}

void ConditionalBreakpointDialog::onConditionEditTextChanged(const QString &) { m_conditionTimer->start(); }
void ConditionalBreakpointDialog::onConditionValueEditTextChanged(const QString &) { m_valueTimer->start(); }

void ConditionalBreakpointDialog::updateConditionEditCompletions()
{
    const QStringList list = conditionCompletions();
    // The model is filled before the prefix is set, so the completer filters the new list and not
    // the one of the previous text.
    m_conditionModel->setStringList(list);
    m_conditionCompleter->setCompletionPrefix(m_conditionEdit->text());
    if (!list.isEmpty())
        m_conditionCompleter->complete();
}

void ConditionalBreakpointDialog::updateConditionValueEditCompletions()
{
    const QStringList list = valueCompletions();
    m_valueModel->setStringList(list);
    m_valueCompleter->setCompletionPrefix(m_valueEdit->text());
    if (!list.isEmpty())
        m_valueCompleter->complete();
}

void ConditionalBreakpointDialog::onConditionCompletionActivated(const QString &completion)
{
    m_conditionEdit->setText(completion);
}

void ConditionalBreakpointDialog::onConditionValueCompletionActivated(const QString &completion)
{
    m_valueEdit->setText(completion);
}

// Can be called at any time, as it reads the widgets and changes nothing. Each call makes a new
// entry.
BreakpointEntry ConditionalBreakpointDialog::breakpointEntry() const
{
    BreakpointEntry entry;
    const QString left = m_conditionEdit->text().trimmed();
    const QString right = m_valueEdit->text().trimmed();
    const int code = m_operator->currentData().toInt();
    entry.leftOperand = left;
    entry.rightOperand = right;
    entry.conditionOperator = code;
    entry.hitCount = m_hitCount->value();
    entry.enabled = true;
    entry.dataType = currentKind();
    // D100, ">" and K10 give "D100 > K10". If the operator or the right side is missing, the
    // condition is just "D100". Without a left side it is empty, although the right operand and
    // the operator code are still stored in their own fields.
    if (left.isEmpty())
        entry.condition.clear();
    else if (!right.isEmpty() && code != 0)
        entry.condition = QStringLiteral("%1 %2 %3").arg(left, m_operator->currentText(), right);
    else
        entry.condition = left;
    return entry;
}
