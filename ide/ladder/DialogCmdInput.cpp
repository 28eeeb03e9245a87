/*
 * Lets the user type or change one ladder instruction as a line of text and closes only when that
 * line passes its checks. The setters supply the PLC, project, local variables and catalogue that
 * the proposals and checks draw on. accept() is the central path: it writes the help pane's table
 * back to the line if the pane is open, validates the line, asks the placement check and tidies
 * the text. The caller then reads the result through instruction() and operands(), which parse the
 * line afresh on each call.
 */
#include "DialogCmdInput.h"

#include "CmdLineEdit.h"
#include "CommentDialog.h"
#include <ladder/cells/Element.h>
#include "LDEditbaseForm.h"
#include "LDScene.h"
#include "ldeditsForm.h"

#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/InstructionLineChecks.h>
#include <plcmodel/OperandSyntax.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Marks a refused line. validateInstruction() takes the mark away with an empty style sheet when a
// callable block is named or the PLC's check passes.
const char *const refusedStyle = "background-color: rgb(255, 161, 117);";

bool isLineInstruction(const QString &upper)
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("^VLINE((50|[1-9][0-9]?))?$")),
        QRegularExpression(QStringLiteral("^LINE((50|[1-9][0-9]?))?$")),
        QRegularExpression(QStringLiteral("^HLINE((50|[1-9][0-9]?))?$")),
    };
    for (const QRegularExpression &p : patterns)
        if (p.match(upper).hasMatch())
            return true;
    return false;
}

// The checks compare PLC names as written; everything else is upper-cased.
QString upperKeepingScopes(const QString &line)
{
    QStringList words;
    for (const QString &word : splitOperands(line)) {
        // With Plc1 as a scope, "mov Plc1::d0 d1" becomes "MOV Plc1::D0 D1".
        const QString scope = scopeOfName(word);
        words << (scope.isEmpty() ? word.toUpper() : scope + QStringLiteral("::") + nameWithoutScope(word).toUpper());
    }
    return words.join(QLatin1Char(' '));
}

// The name must already be upper-cased, since only the block's side is converted here. A null
// manager or a null entry counts as no match.
bool hasBlockNamed(SubsManager *manager, const QString &upperName)
{
    if (!manager)
        return false;
    for (ProgramEditorFrame *block : manager->blocks())
        if (block && block->name().toUpper() == upperName)
            return true;
    return false;
}
} // namespace

DialogCmdInput::DialogCmdInput(Element *element, ldeditsForm *editor, QWidget *parent)
    : QDialog(parent)
    , m_editor(editor)
{
    // Runs before the null test so that a dialog without an element is still complete, with an
    // empty line.
    initDialog();
    if (!element)
        return;
    const std::vector<PLC_VAR_PTR> bound = element->boundVars;
    QStringList words{element->instruction()};
    for (int i = 0; i < element->cmd.operandCount(); ++i) {
        QString text = element->cmd.operandAt(i);
        // The variable's name replaces the operand's text only when a named variable is bound at
        // that position and the element's label display is off. The size test comes first because
        // fewer variables than operands may be bound.
        if (i < int(bound.size()) && bound[size_t(i)] && !bound[size_t(i)]->name().isEmpty()
            && element->isLabelDisplayOff())
            text = bound[size_t(i)]->name();
        words << text;
    }
    setText(words.join(QLatin1Char(' ')));
    m_comment = element->cmd.comment;
}

DialogCmdInput::DialogCmdInput(const QString &instructionText, ldeditsForm *editor, QWidget *parent)
    : QDialog(parent)
    , m_editor(editor)
{
    initDialog();
    if (!instructionText.isEmpty())
        setText(instructionText);
}

DialogCmdInput::~DialogCmdInput() = default;

void DialogCmdInput::initDialog()
{
    setObjectName(QStringLiteral("DialogCmdInput"));
    setMinimumWidth(600);
    auto *top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("verticalLayout"));

    auto *line = new QHBoxLayout;
    line->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins m = line->contentsMargins();
    line->setContentsMargins(m.left(), m.top(), 5, m.bottom());
    auto *plcLabel = new QLabel(tr("PLC"), this);
    plcLabel->setObjectName(QStringLiteral("label"));
    plcLabel->setMaximumHeight(20);
    line->addWidget(plcLabel);
    auto *instructionLabel = new QLabel(tr("Instruction"), this);
    instructionLabel->setObjectName(QStringLiteral("label_3"));
    instructionLabel->setMaximumHeight(30);
    line->addWidget(instructionLabel);
    m_lineEdit = new CmdLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit_ld"));
    m_lineEdit->setMinimumHeight(24);
    m_lineEdit->setMaximumHeight(28);
    line->addWidget(m_lineEdit);
    connect(m_lineEdit, &CmdLineEdit::jumpProposalsWanted, this, &DialogCmdInput::proposeJumpTargets);
    // The Enter mark is set before accept() because a refusal in there clears it; set afterwards,
    // it would outlast a refused line.
    connect(m_lineEdit, &CmdLineEdit::acceptRequested, this, [this] {
        setAcceptedByEnter(true);
        accept();
    });
    m_noteButton = new QPushButton(this);
    m_noteButton->setObjectName(QStringLiteral("pushButton"));
    m_noteButton->setMaximumWidth(40);
    m_noteButton->setFlat(true);
    m_noteButton->setIcon(QIcon(QStringLiteral(":/ambrel/images/funnoto.png")));
    m_noteButton->setIconSize(QSize(24, 24));
    m_noteButton->setToolTip(tr("Note"));
    // Installations without the icon set still show what the flat buttons are.
    if (!QFile::exists(QStringLiteral(":/ambrel/images/funnoto.png")))
        m_noteButton->setText(tr("Note"));
    line->addWidget(m_noteButton);
    m_helpButton = new QPushButton(this);
    m_helpButton->setObjectName(QStringLiteral("pushButton_help"));
    m_helpButton->setMaximumSize(24, 23);
    m_helpButton->setFlat(true);
    m_helpButton->setCheckable(true);
    m_helpButton->setIcon(QIcon(QStringLiteral(":/ambrel/images/note.png")));
    m_helpButton->setIconSize(QSize(20, 20));
    m_helpButton->setToolTip(tr("More Help"));
    if (!QFile::exists(QStringLiteral(":/ambrel/images/note.png")))
        m_helpButton->setText(QStringLiteral("?"));
    line->addWidget(m_helpButton);
    top->addLayout(line);

    m_groupBox = new QGroupBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_groupBox->setMinimumHeight(100);
    auto *grid = new QGridLayout(m_groupBox);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_treeWidget = new QTreeWidget(m_groupBox);
    m_treeWidget->setObjectName(QStringLiteral("treeWidget"));
    m_treeWidget->setMaximumWidth(180);
    m_treeWidget->setColumnCount(1);
    grid->addWidget(m_treeWidget, 0, 0, 4, 1);
    auto *nameRow = new QHBoxLayout;
    nameRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *nameLabel = new QLabel(tr("Function Name"), m_groupBox);
    nameLabel->setObjectName(QStringLiteral("label_name"));
    nameRow->addWidget(nameLabel);
    m_nameEdit = new QLineEdit(m_groupBox);
    m_nameEdit->setObjectName(QStringLiteral("lineEdit_name"));
    m_nameEdit->setReadOnly(true);
    nameRow->addWidget(m_nameEdit);
    auto *gap = new QLabel(m_groupBox);
    gap->setObjectName(QStringLiteral("label_2"));
    gap->setMinimumWidth(20);
    nameRow->addWidget(gap);
    auto *pulseLabel = new QLabel(tr("P"), m_groupBox);
    pulseLabel->setObjectName(QStringLiteral("label_4"));
    nameRow->addWidget(pulseLabel);
    m_pulseBox = new QCheckBox(m_groupBox);
    m_pulseBox->setObjectName(QStringLiteral("checkBox"));
    nameRow->addWidget(m_pulseBox);
    nameRow->addItem(new QSpacerItem(85, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(nameRow, 0, 1);
    m_commentLabel = new QLabel(m_groupBox);
    m_commentLabel->setObjectName(QStringLiteral("label_comment"));
    m_commentLabel->setFixedHeight(30);
    QFont italic = m_commentLabel->font();
    italic.setItalic(true);
    italic.setUnderline(true);
    m_commentLabel->setFont(italic);
    grid->addWidget(m_commentLabel, 1, 1, 1, 2);
    m_tableWidget = new QTableWidget(m_groupBox);
    m_tableWidget->setObjectName(QStringLiteral("tableWidget"));
    grid->addWidget(m_tableWidget, 2, 1);
    m_applyButton = new QPushButton(tr("Accept"), m_groupBox);
    m_applyButton->setObjectName(QStringLiteral("pushButton_modfiy"));
    m_applyButton->setMaximumWidth(120);
    grid->addWidget(m_applyButton, 3, 1);
    top->addWidget(m_groupBox);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    top->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &DialogCmdInput::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connects slots such as on_pushButton_help_clicked() by the object names given above.
    // Renaming a widget without its slot cuts the connection, and the compiler does not notice.
    QMetaObject::connectSlotsByName(this);

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Instruction input"));
    m_tableWidget->setStyleSheet(QStringLiteral("QTableWidget#tableWidget{ background-color: rgb(240, 240, 240);}"));
    m_groupBox->hide();
    // The columns must exist before their header sections get a resize mode. Six have fixed widths
    // and the seventh takes the remaining space.
    m_tableWidget->setColumnCount(7);
    m_tableWidget->horizontalHeader()->hide();
    m_tableWidget->verticalHeader()->hide();
    m_tableWidget->setShowGrid(false);
    const int widths[] = {140, 20, 80, 80, 80, 80};
    for (int c = 0; c < 6; ++c) {
        m_tableWidget->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        m_tableWidget->setColumnWidth(c, widths[c]);
    }
    m_tableWidget->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/add_fuc.png")));
    m_pulseBox->setEnabled(false);
    m_treeWidget->header()->hide();
    setMinimumWidth(500);
    resize(500, 100);
    adjustSize();
}

// Answers the line edit's request with two lines per network that is not excluded: a label P1
// gives "CJ P1" and "CJP P1".
void DialogCmdInput::proposeJumpTargets()
{
    if (!m_editor)
        return;
    QStringList list;
    for (LDEditbaseForm *network : m_editor->networkList()) {
        if (network->isExcluded())
            continue;
        list << QStringLiteral("CJ ") + network->networkLabel() << QStringLiteral("CJP ") + network->networkLabel();
    }
    m_lineEdit->showProposals(list);
}

// The dialog keeps its own copies, while the line edit receives the caller's pointers. Copies are
// added to those of earlier calls, and null entries are dropped because operands() dereferences
// each one without a test.
void DialogCmdInput::setLocalVariables(const std::vector<PLC_VAR_PTR> &vars)
{
    if (vars.empty())
        return;
    for (const PLC_VAR_PTR &v : vars)
        if (v)
            m_localVariables.push_back(std::make_shared<PLC_Var>(*v));
    m_lineEdit->setLocalVariables(vars);
}

void DialogCmdInput::setProject(ProjectMag *project)
{
    m_projectManager = project;
    m_lineEdit->setProject(project);
}

// A null PLC leaves the earlier one in place. The line edit gets the PLC's own project, but
// m_projectManager stays as setProject() left it, so the order of the two setters decides which
// project the line edit ends up with.
void DialogCmdInput::setPlc(PLC_Project *plc)
{
    if (!plc)
        return;
    m_plc = plc;
    m_lineEdit->setPlc(plc);
    m_lineEdit->setProject(plc->project);
}

// Only empties the tree and marks it unfilled; catalogueTree() builds it from the new list on the
// next demand.
void DialogCmdInput::setInstructionList(const std::list<InstructionDef *> &list)
{
    m_definitionList = list;
    m_treeWidget->clear();
    m_treeFilled = false;
}

QTreeWidget *DialogCmdInput::catalogueTree()
{
    // Most lines are typed without the help pane: its tree is made when it is first wanted.
    if (!m_treeFilled)
        fillCatalogueTree();
    return m_treeWidget;
}

// Starts a new group node whenever the group name differs from that of the visible definition
// before it. The list should therefore come sorted by group: the order A, A, B, A gives three
// nodes, two of them for A.
void DialogCmdInput::fillCatalogueTree()
{
    m_treeFilled = true;
    QString group;
    QTreeWidgetItem *groupItem = nullptr;
    for (InstructionDef *def : m_definitionList) {
        if (!def || !def->visible())
            continue;
        if (def->groupName() != group) {
            group = def->groupName();
            groupItem = new QTreeWidgetItem(m_treeWidget, {def->groupTitle()});
            groupItem->setIcon(0, resourceIcon(QStringLiteral(":/ambrel/images/fucs.png")));
        }
        // No node exists yet when the list begins with definitions whose group name is empty;
        // those are left out.
        if (!groupItem)
            continue;
        auto *item = new QTreeWidgetItem(groupItem, {def->name()});
        item->setIcon(0, resourceIcon(QStringLiteral(":/ambrel/images/fuc.png")));
        // The item holds a bare pointer, so the definitions must live at least as long as the
        // tree's items.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(def)));
    }
}

// Signals are blocked so that text set by code is not taken for typing and does not bring up
// proposals.
void DialogCmdInput::setText(const QString &text)
{
    const QSignalBlocker block(m_lineEdit);
    m_lineEdit->setText(text);
}

// Gives the first word in upper case, so "  mov d0 d1" yields MOV and an empty line yields an
// empty string.
QString DialogCmdInput::instruction() const
{
    const QString u = m_lineEdit->text().simplified().toUpper();
    return u.section(QLatin1Char(' '), 0, 0);
}

// Returns the words after the mnemonic in the form the caller is to store. Operands that pass the
// range check are upper-cased, local variables keep the typed spelling, variables of the PLC take
// their declared name, and whatever is left stays as typed.
QStringList DialogCmdInput::operands() const
{
    const QStringList words = splitOperands(m_lineEdit->text());
    QStringList result;
    for (int i = 1; i < words.size(); ++i) {
        QString word = words.at(i);
        // The PLC's own scope is redundant and is cut off before the lookups: in a PLC named Plc1,
        // Plc1::D0 is treated as D0. The scope of another PLC stays.
        if (m_plc && !scopeOfName(word).isEmpty() && scopeOfName(word) == m_plc->name)
            word = nameWithoutScope(word);
        if (checkOperandRange(word)) {
            result << word.toUpper();
            continue;
        }
        bool local = false;
        for (const PLC_VAR_PTR &v : m_localVariables)
            if (v->name().compare(word, Qt::CaseInsensitive) == 0)
                local = true;
        // Stopping here lets a local variable win over one of the same name in the PLC.
        if (local) {
            result << word;
            continue;
        }
        const PLC_VAR_PTR var = m_plc ? m_plc->findVar(word, true) : nullptr;
        result << (var ? var->name() : word);
    }
    return result;
}

void DialogCmdInput::highlightLine() { m_lineEdit->setStyleSheet(QLatin1String(refusedStyle)); }

// Returns false in every case, so a check can report and fail in one statement. The line is
// coloured first and so is already marked while the message is up.
bool DialogCmdInput::refuse(const QString &message)
{
    highlightLine();
    ModernMessageBox::critical(this, tr("Error"), message, QMessageBox::Ok);
    return false;
}

// Labels are compared without regard to case, and the first network with the wanted label decides,
// even if it is excluded.
bool DialogCmdInput::validateJump(const QStringList &words)
{
    if (words.size() < 2)
        return refuse(tr("Instruction operand is empty"));
    if (!m_editor)
        return false;
    const QString label = words.at(1).toUpper();
    for (LDEditbaseForm *network : m_editor->networkList()) {
        if (network->networkLabel().toUpper() != label)
            continue;
        if (network->isExcluded())
            return refuse(tr("The network is not built"));
        return true;
    }
    return false;
}

// Looks among the PLC's own sub-programs first, then among the project's global ones; a hit in
// either is enough. Only the word after the mnemonic is compared.
bool DialogCmdInput::validateCall(const QStringList &words)
{
    if (words.size() < 2)
        return refuse(tr("Instruction operand is empty"));
    const QString name = words.at(1).toUpper();
    if (m_plc && hasBlockNamed(m_plc->getSubPrograms(), name))
        return true;
    if (m_projectManager && hasBlockNamed(m_projectManager->globalSubs, name))
        return true;
    return refuse(tr("The sub function is not found"));
}

// Tries the special forms first, since jumps, calls and blocks called by name are checked against
// the project's networks and blocks. What remains goes to the general instruction check.
bool DialogCmdInput::validateInstruction()
{
    const QString t = m_lineEdit->text().simplified().toUpper();
    if (t.isEmpty())
        return refuse(tr("Instruction is empty"));
    const QStringList words = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A prefix test, so that CJP is handled along with CJ.
    if (t.startsWith(QLatin1String("CJ")))
        return validateJump(words);
    if (t.startsWith(QLatin1String("CALL")))
        return validateCall(words);
    // A function block or function of the project is called by its name; where
    // the call may stand and its instance name are the placement's checks.
    if (m_editor && m_editor->callableBlockNamed(words.first())) {
        m_lineEdit->setStyleSheet(QString());
        return true;
    }
    const QList<BlockCall> calls = m_editor ? collectBlockCalls(m_editor->projectMag(), m_editor->program()) : QList<BlockCall>();
    QStringList errors;
    // Built from the line itself and not from t, in which the PLC names have already lost their
    // spelling.
    const QString checked = upperKeepingScopes(m_lineEdit->text().simplified());
    if (m_plc) {
        if (m_plc->checkInstruction(checked, errors, m_localVariables, calls)) {
            m_lineEdit->setStyleSheet(QString());
            return true;
        }
        return refuse(errors.join(QStringLiteral("\r\n")));
    }
    // Without a PLC of its own the check is given the names of all PLCs in the project; without a
    // project that list is empty.
    const QStringList plcNames = m_projectManager ? m_projectManager->plcNames() : QStringList();
    if (!checkInstructionText(checked, errors, plcNames, m_localVariables, calls))
        return refuse(errors.join(QStringLiteral("\r\n")));
    return true;
}

// Returns true when the instruction may not stand at the chosen place, the opposite sense to
// refuse(). The check is optional and answers with the reason, where an empty text means
// permission.
bool DialogCmdInput::placementRefused()
{
    const QString refusal = m_placementCheck ? m_placementCheck(instruction(), operands()) : QString();
    if (refusal.isEmpty())
        return false;
    refuse(refusal);
    m_acceptedByEnter = false;
    return true;
}

void DialogCmdInput::accept()
{
    const QString u = m_lineEdit->text().simplified().toUpper();
    // Line instructions skip the syntax check and need only the placement check. They count as
    // accepted by Enter even when OK was clicked.
    if (isLineInstruction(u)) {
        if (placementRefused())
            return;
        m_acceptedByEnter = true;
        QDialog::accept();
        return;
    }
    // isHidden() reflects whether the pane itself was hidden, so the answer does not depend on the
    // dialog being on screen.
    if (m_groupBox->isHidden()) {
        if (!validateInstruction()) {
            m_acceptedByEnter = false;
            return;
        }
    } else {
        if (u.isEmpty()) {
            refuse(tr("Instruction is empty"));
            m_acceptedByEnter = false;
            return;
        }
        // The table's rows go into the line before validation, so that the check sees the text
        // that will be used. The first row that fails keeps the dialog open.
        for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
            if (!applyRow(row)) {
                m_acceptedByEnter = false;
                return;
            }
        }
        if (!validateInstruction()) {
            m_acceptedByEnter = false;
            return;
        }
    }
    // Placement is asked last because it works on the parsed mnemonic and operands, which mean
    // something only once the line is valid.
    if (placementRefused())
        return;
    const QStringList words = splitOperands(m_lineEdit->text());
    if (!words.isEmpty()) {
        // Leaves a uniform line for the caller: if d0 passes the range check and Speed does not,
        // "mov  d0 Speed" becomes "MOV D0 Speed".
        QStringList normal{words.first().toUpper()};
        for (int i = 1; i < words.size(); ++i)
            normal << (checkOperandRange(words.at(i)) ? words.at(i).toUpper() : words.at(i));
        setText(normal.join(QLatin1Char(' ')));
    }
    QDialog::accept();
}

// Turns the dialog into a child of the given window, which then owns it, and places it near the
// given point. setParent() hides a widget, hence the explicit show().
void DialogCmdInput::showInside(QWidget *window, const QPoint &near)
{
    setParent(window, Qt::Widget);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("DialogCmdInput { border: 1px solid palette(dark); }"));
    // The size must be settled before the position is computed from width() and height().
    adjustSize();
    const QRect room = window->rect();
    // In a window 800 wide, a dialog 600 wide asked for at x = 300 is moved back to 200. If the
    // dialog is larger than the window, the inner max() holds the upper limit at 0, as std::clamp
    // needs a limit not below the lower one.
    move(std::clamp(near.x(), 0, std::max(0, room.width() - width())),
         std::clamp(near.y(), 0, std::max(0, room.height() - height())));
    show();
    raise();
    m_lineEdit->setFocus(Qt::OtherFocusReason);
}

// QDialog's accept() and reject() both end here, so listeners hear of either outcome while the
// dialog is still open.
void DialogCmdInput::done(int result)
{
    emit aboutToClose();
    QDialog::done(result);
}

bool DialogCmdInput::event(QEvent *event)
{
    // The base class goes first so that keyPressEvent() still gets its turn; the key is claimed
    // only afterwards.
    const bool handled = QDialog::event(event);
    // Shown inside another window, the dialog is the edge its keys stop at, as a window's is.
    if (!isWindow() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        event->accept();
        return true;
    }
    return handled;
}

// Return and Enter are taken here and not left to QDialog, which would click the default button
// without setting the mark. accept() clears the mark again if it refuses the line.
void DialogCmdInput::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_acceptedByEnter = true;
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogCmdInput::on_comboBox_ld_activated(int) { validateInstruction(); }

void DialogCmdInput::on_lineEdit_ld_textEdited(const QString &) {}

void DialogCmdInput::on_pushButton_help_clicked(bool checked)
{
    if (!checked) {
        m_groupBox->hide();
        // The minimum has to drop before resize(), or the 1000 set for the open pane would keep
        // the dialog wide.
        setMinimumWidth(500);
        resize(500, 100);
        adjustSize();
        return;
    }
    // Taken before an entry is selected, so fillRowsFromWords() receives the operands as typed,
    // whatever the selection does to the line.
    const QStringList words = splitOperands(m_lineEdit->text());
    QTreeWidget *tree = catalogueTree();
    m_groupBox->show();
    setMinimumWidth(1000);
    resize(1000, 500);
    if (words.isEmpty()) {
        adjustSize();
        return;
    }
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = tree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *item = group->child(i);
            if (item->text(0) == words.first()) {
                group->setExpanded(true);
                item->setExpanded(true);
                tree->setCurrentItem(item);
                // Called directly to open the entry just as a double click would; the table's rows
                // are filled after that.
                on_treeWidget_itemDoubleClicked(item, 0);
                fillRowsFromWords(words);
                return;
            }
        }
    }
    adjustSize();
}

void DialogCmdInput::on_pushButton_clicked()
{
    // Opened for editing. Cancel leaves the note unchanged, and OK stores it as plain text even if
    // it was shown formatted.
    CommentDialog dialog(false);
    dialog.setText(m_comment);
    if (dialog.exec() == QDialog::Accepted)
        m_comment = dialog.text();
}
