/*
 * An input line for ladder instructions that proposes completions while the user types. Each text
 * change is sorted by its first word into mnemonics, jumps, calls or operands, and the resulting
 * list becomes the completer's model. Moving through the popup writes the proposal into the line
 * while typedText keeps what the user typed, so the list stays filtered by that. The suppressed
 * flag marks changes made by the line itself, which must not lead to new proposals.
 */
#include "CmdLineEdit.h"

#include <app/WidgetHelpers.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/AccessPath.h>
#include <plcmodel/InstructionParam.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>

namespace {
const char *const otherIcon = ":/ambrel/images/fucs.png";

bool isContainerKind(qint32 k)
{
    return k == PLC_TypeKind::Struct || k == PLC_TypeKind::Array || k == PLC_TypeKind::Pointer
           || k == PLC_TypeKind::Reference || k == PLC_TypeKind::Enum;
}

// Returns the best grade over all accepted types, or 0 when there are none. Attribute 2 counts
// nothing below a full 10; attribute 1 checks in the other direction, from the accepted type to
// the operand's.
int typeMatchScore(const InstructionParam &p, const PLC_DataType &type, const QString &text)
{
    int best = 0;
    for (const PLC_DataType &accepted : p.acceptedTypes()) {
        int grade = 0;
        if (p.attribute() == 2)
            grade = checkTypeCompatibility(type, accepted, text) == 10 ? 10 : 0;
        else if (p.attribute() == 1)
            grade = checkTypeCompatibility(accepted, type, QString());
        else
            grade = checkTypeCompatibility(type, accepted, text);
        best = std::max(best, grade);
    }
    return best;
}

int operandMatchScore(const InstructionParam &p, const QString &name, const PLC_DataType &type,
                      const QString &address)
{
    const QString text = address.isEmpty() ? name : address;
    if (isContainerKind(type.kind())) {
        const int score = typeMatchScore(p, type, text);
        // 5 is the lowest score showOperandProposals keeps, so a container that does not fit as a
        // whole is still offered, after the exact matches.
        return score == 0 ? 5 : score;
    }
    // For plain types an equal type scores 10 at once, whatever the parameter's attribute.
    for (const PLC_DataType &accepted : p.acceptedTypes())
        if (type.equals(accepted))
            return 10;
    return typeMatchScore(p, type, text);
}

// The proposals of a line that has no instruction yet: the contacts, the coil and every visible
// instruction. One model that every line shows and filters as it is typed, made again only when the
// instruction lists change.
QStandardItemModel *mnemonicModel()
{
    // The application object owns the model, so the pointer turns null if that is destroyed, and
    // setModel never deletes the model along with a line's own lists.
    static QPointer<QStandardItemModel> model;
    static quint64 madeAt = 0;
    if (model && madeAt == instructionListsRevision())
        return model;
    if (!model)
        model = new QStandardItemModel(QCoreApplication::instance());
    // Only the rows are replaced; the model object stays, as completers of open lines may be
    // holding it.
    model->setRowCount(0);
    // Each pair is the proposed text and the name of its icon: AND is shown with the LD picture.
    static const char *const contacts[][2] = {{"LD", "LD"},    {"LDI", "LDI"}, {"LDP", "LDP"}, {"LDF", "LDF"},
                                              {"AND", "LD"},   {"ANI", "LDI"}, {"ANDF", "LDF"}, {"ANDP", "LDP"},
                                              {"OR", "LD"},    {"ORI", "LDI"}, {"ORP", "LDP"}, {"ORF", "LDF"},
                                              {"OUT", "Coil"}};
    for (const auto &c : contacts)
        model->appendRow(new QStandardItem(resourceIcon(QStringLiteral(":/ambrel/images/%1.png").arg(QLatin1String(c[1]))),
                                           QString::fromLatin1(c[0])));
    for (PLCFun *def : instructionList(InstructionFamily::Instruction))
        if (def && def->visible())
            model->appendRow(new QStandardItem(resourceIcon(QLatin1String(otherIcon)), def->name()));
    madeAt = instructionListsRevision();
    return model;
}
} // namespace

CmdLineEdit::CmdLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_completer = new QCompleter(this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchStartsWith);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWrapAround(false);
    m_completer->setMaxVisibleItems(12);
    setCompleter(m_completer);
    // The proposals are shown beside the line and never take the keyboard: a popup would hold every key
    // while it is open and leave the window system sending them to it for a while after it closed. The
    // line moves through them itself (keyPressEvent).
    m_completer->popup()->setWindowFlags(Qt::ToolTip);
    m_completer->popup()->installEventFilter(this);
    // Tells showProposals that this popup already has the filter.
    m_completer->popup()->setProperty("_cmdLineEditFilter", true);
    reconnectPopupSelection();
    connect(this, &QLineEdit::textChanged, this, &CmdLineEdit::do_lineEdit_textChanged);
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &CmdLineEdit::do_completer_activated);
    connect(m_completer, QOverload<const QString &>::of(&QCompleter::highlighted), this,
            &CmdLineEdit::onCompleterHighlighted);
}

// Appends private copies, so later changes to the caller's variables are not seen here. Nulls are
// dropped, which lets the proposal loops use the entries unchecked.
void CmdLineEdit::setLocalVariables(const std::vector<PLC_VAR_PTR> &vars)
{
    for (const PLC_VAR_PTR &v : vars)
        if (v)
            m_localVariables.push_back(std::make_shared<PLC_Var>(*v));
}

// A view gets a new selection model with every new model, so the old connection is dropped and
// remade after each model change. Through it, any move of the current row writes that row into the
// line.
void CmdLineEdit::reconnectPopupSelection()
{
    disconnect(m_popupSelection);
    QAbstractItemView *popup = m_completer->popup();
    if (!popup->selectionModel())
        return;
    m_popupSelection = connect(popup->selectionModel(), &QItemSelectionModel::currentChanged, this,
                               [this](const QModelIndex &index) {
                                   if (index.isValid())
                                       applyCompletion(index.data(Qt::DisplayRole).toString());
                               });
}

void CmdLineEdit::setModel(QStandardItemModel *model)
{
    QAbstractItemModel *old = m_completer->model();
    m_completer->setModel(model);
    // Lists made by showProposals are children of the line and are dropped here once replaced. The
    // deletion is deferred because this can run inside a signal from the popup.
    if (old && old->parent() == this)
        old->deleteLater();
    reconnectPopupSelection();
}

void CmdLineEdit::do_lineEdit_textChanged(const QString &text)
{
    if (suppressed)
        return;
    typedText = text;
    QString r = text.simplified().toUpper();
    // simplified() strips the blank at the end, but it tells that the next operand has begun, so
    // one is put back: "ld  m0 " becomes "LD M0 ".
    if (!r.isEmpty() && !text.isEmpty() && text.back().isSpace())
        r += QLatin1Char(' ');
    if (r.isEmpty()) {
        showMnemonicProposals();
        return;
    }
    // Only the start is tested, so any word that begins with CJ, or with CALL below, takes that
    // branch.
    if (r.startsWith(QLatin1String("CJ"))) {
        showJumpProposals();
        return;
    }
    if (r.startsWith(QLatin1String("CALL"))) {
        showCallProposals();
        return;
    }
    QStringList words = splitOperands(r);
    // The blank word stands for an operand with no letters yet, so that "LD " already proposes
    // first operands.
    if (r.endsWith(QLatin1Char(' ')))
        words << QStringLiteral(" ");
    showOperandProposals(words);
}

void CmdLineEdit::showOperandProposals(const QStringList &words)
{
    PLCFun *def = words.isEmpty() ? nullptr : findInstruction(words.first(), InstructionFamily::Instruction);
    if (words.size() < 2 || !def) {
        showMnemonicProposals();
        return;
    }
    // Word 0 is the instruction and the last word is the one being typed: three words, as in "MOV
    // D0 D", give k = 1, the second parameter. Past the last input the list is left as it is.
    const int k = words.size() - 2;
    if (k >= def->inputParamCount())
        return;
    const InstructionParam p = def->param(k);
    const QString w = words.last().trimmed();
    // Proposals are whole lines, because the completer compares its prefix with the complete text
    // of the line and not with the last word.
    const QString head = words.mid(0, words.size() - 1).join(QLatin1Char(' '));
    QStringList exact;
    QStringList partial;
    // Scores from 10 go to the exact list, 5 to 9 to the partial list, and lower ones are dropped.
    // A line already listed is not added again.
    auto add = [&](const QString &candidate, int score) {
        const QString line = (head + QLatin1Char(' ') + candidate).simplified();
        if (score >= 10 && !exact.contains(line))
            exact << line;
        else if (score >= 5 && !exact.contains(line) && !partial.contains(line))
            partial << line;
    };
    // A typed literal: everything before the last # is the type, the rest the start of a value.
    // For an enum COLOR, "COLOR#RE" proposes its members starting with RE. Other types end with an
    // empty list.
    if (w.contains(QLatin1Char('#'))) {
        const QString typeName = w.section(QLatin1Char('#'), 0, -2);
        const QString value = w.section(QLatin1Char('#'), -1).toUpper();
        const PLC_DataType type = findTypeByName(typeName);
        if (type.kind() == PLC_TypeKind::Enum)
            for (const PLC_TypeMember &m : type.members())
                if (m.alternative() == PLC_TypeMember::EnumValue && m.name().toUpper().startsWith(value))
                    add(typeName + QLatin1Char('#') + m.name(), 10);
        showProposals(exact + partial);
        return;
    }
    // Member access splits at the last dot, and the root ends at the first dot, bracket or caret:
    // "A.B[1].C" gives base "A.B[1]", start "C" and root "A".
    if (w.contains(QLatin1Char('.'))) {
        const QString base = w.section(QLatin1Char('.'), 0, -2);
        const QString start = w.section(QLatin1Char('.'), -1).toUpper();
        static const QRegularExpression stop(QStringLiteral("[\\.\\[\\^]"));
        const int cut = base.indexOf(stop);
        const QString root = cut < 0 ? base : base.left(cut);
        PLC_DataType type = PLC_DataType::invalid();
        // Local variables are searched first, so one hides a PLC variable of the same name.
        for (const PLC_VAR_PTR &v : m_localVariables)
            if (!type.isValid() && v->name().compare(root, Qt::CaseInsensitive) == 0)
                type = v->dataType();
        if (!type.isValid() && m_plc)
            if (const PLC_VAR_PTR v = m_plc->findVar(root, true))
                type = v->dataType();
        // The rest of the base has to be resolved before the Struct test, which is about the type
        // the whole path leads to and not the root's. A bare root needs no such walk.
        if (type.isValid() && (base.size() == root.size() || resolveAccessPathType(base.mid(root.size()), type, nullptr))
            && type.kind() == PLC_TypeKind::Struct) {
            for (const PLC_TypeMember &m : type.members()) {
                if (!m.isNamed() || !m.name().toUpper().startsWith(start))
                    continue;
                int score = typeMatchScore(p, m.type(), QString());
                // Keeps nested containers in the list even if they don't fit, so the user can type
                // on to a member inside them.
                if (score == 0 && isContainerKind(m.type().kind()))
                    score = 5;
                add(base + QLatin1Char('.') + m.name(), score);
            }
        }
        showProposals(exact + partial);
        return;
    }
    // No filtering by the typed letters here, unlike the two branches above; the completer's
    // prefix match does it.
    for (const PLC_VAR_PTR &v : m_localVariables)
        add(v->name(), operandMatchScore(p, v->name(), v->dataType(), v->address()));
    if (m_plc) {
        for (const std::vector<PLC_VAR_PTR> *list : {&m_plc->systemVars, &m_plc->globalVars})
            for (const PLC_VAR_PTR &v : *list) {
                if (!v)
                    continue;
                // A PLC variable can be proposed twice, by name and by address, each scored on its
                // own text. Locals are offered by name only.
                add(v->name(), operandMatchScore(p, v->name(), v->dataType(), QString()));
                if (!v->address().isEmpty())
                    add(v->address(), operandMatchScore(p, v->address(), v->dataType(), v->address()));
            }
    }
    showProposals(exact + partial);
}

void CmdLineEdit::showMnemonicProposals()
{
    // Forgetting the last list makes showProposals rebuild even an identical one, since the
    // completer now holds the mnemonics instead.
    lastProposals.clear();
    QStandardItemModel *model = mnemonicModel();
    if (m_completer->model() != model)
        setModel(model);
}

// The current PLC's blocks come before the global library's; a missing manager adds nothing.
void CmdLineEdit::showCallProposals()
{
    QStringList list;
    auto addBlocks = [&list](SubsManager *manager) {
        if (!manager)
            return;
        for (ProgramEditorFrame *block : manager->blocks())
            list << QStringLiteral("CALL ") + block->name();
    };
    if (m_plc)
        addBlocks(m_plc->getSubPrograms());
    if (m_projectManager)
        addBlocks(m_projectManager->globalSubs);
    showProposals(list);
}

// The line has no list of jump targets of its own and asks for them through the signal.
void CmdLineEdit::showJumpProposals() { emit jumpProposalsWanted(); }

void CmdLineEdit::showProposals(const QStringList &list)
{
    // The same list again is skipped, so the popup is not reset at each key that changes nothing.
    if (suppressed || (list == lastProposals && m_completer->model()))
        return;
    lastProposals = list;
    QAbstractItemView *popup = m_completer->popup();
    // Read before setModel, because the new model clears the popup's current row. It is set again
    // below if the new list is long enough.
    const int row = popup->isVisible() ? popup->currentIndex().row() : -1;
    auto *model = new QStandardItemModel(this);
    for (const QString &text : list)
        model->appendRow(new QStandardItem(resourceIcon(QLatin1String(otherIcon)), text));
    setModel(model);
    if (!popup->property("_cmdLineEditFilter").toBool()) {
        popup->installEventFilter(this);
        popup->setProperty("_cmdLineEditFilter", true);
    }
    // The popup shows the completer's filtered model, so the index has to come from that one.
    if (row >= 0 && row < model->rowCount() && popup->isVisible())
        popup->setCurrentIndex(m_completer->completionModel()->index(row, 0));
}

// Puts a proposal into the line. With empty text it takes the popup's current row, or else the
// completer's current completion.
void CmdLineEdit::applyCompletion(const QString &text)
{
    if (!m_completer)
        return;
    QAbstractItemView *popup = m_completer->popup();
    QString t = text.trimmed();
    if (t.isEmpty())
        t = popup->currentIndex().data(Qt::DisplayRole).toString().trimmed();
    if (t.isEmpty())
        t = m_completer->currentCompletion().trimmed();
    if (t.isEmpty() || t == this->text())
        return;
    // The filter stays on what the user typed. After typing LD and moving to LDP, the line reads
    // LDP but LD, LDI and LDF remain listed; filtering by the new text would leave them out.
    const QString prefix = typedText.isEmpty() ? m_completer->completionPrefix() : typedText;
    const bool visible = popup->isVisible();
    const QModelIndex current = popup->currentIndex();
    suppressed = true;
    {
        // Blocking signals keeps textChanged from overwriting typedText with the proposal.
        const QSignalBlocker block(this);
        setText(t);
    }
    end(false);
    m_completer->setCompletionPrefix(prefix);
    // Changing the prefix filters the list anew and can hide the popup or lose its row, so both
    // are restored.
    if (visible) {
        if (!popup->isVisible())
            m_completer->complete();
        if (current.isValid())
            popup->setCurrentIndex(current);
        popup->show();
    }
    suppressed = false;
}

void CmdLineEdit::do_completer_activated(const QString &) { lastProposals.clear(); }

void CmdLineEdit::onCompleterHighlighted(const QString &text) { applyCompletion(text); }

// Enter takes the proposal before hiding the popup, even if no row was picked, as applyCompletion
// then falls back to the current completion. The line itself only emits the request; closing is up
// to the receiver.
void CmdLineEdit::acceptParentDialog()
{
    if (m_completer->popup()->isVisible()) {
        applyCompletion(QString());
        m_completer->popup()->hide();
    }
    typedText = text();
    emit acceptRequested();
}

namespace {
bool isMoveKey(int key)
{
    // Left, Right, Home and End are not included, so they still move the cursor in the text.
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}
} // namespace

void CmdLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        acceptParentDialog();
        event->accept();
        return;
    }
    QAbstractItemView *popup = m_completer->popup();
    if (!popup->isVisible()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Accepting the event keeps the first Escape from going further; with the popup closed, Escape
    // is handled as in any line edit.
    if (event->key() == Qt::Key_Escape) {
        popup->hide();
        event->accept();
        return;
    }
    if (isMoveKey(event->key())) {
        suppressed = true;
        // The keyboard stays with the line, so the popup gets a copy of the key and moves its own
        // row; the line then takes over the row's text.
        QKeyEvent copy(event->type(), event->key(), event->modifiers());
        QCoreApplication::sendEvent(popup, &copy);
        applyCompletion(popup->currentIndex().data(Qt::DisplayRole).toString());
        // Runs once control is back in the event loop, after the popup has handled the move, and
        // then lets typing produce proposals again.
        QTimer::singleShot(0, this, [this] {
            suppressed = false;
            if (m_completer->popup()->isVisible())
                applyCompletion(QString());
        });
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Handles keys that reach the popup itself, including the copies sent by keyPressEvent. Enter is
// consumed here; move keys are passed on so the view can change its row.
bool CmdLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_completer->popup() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            acceptParentDialog();
            return true;
        }
        if (isMoveKey(key->key())) {
            suppressed = true;
            // The row has not moved yet at this point, so reading it waits for the event loop, and
            // suppressed is cleared only after the text is written.
            QTimer::singleShot(0, this, [this] {
                applyCompletion(QString());
                suppressed = false;
            });
        }
    }
    return QLineEdit::eventFilter(watched, event);
}
