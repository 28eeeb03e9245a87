/*
 * Turns a ladder network into ST-like logic text and one record per cell. LadderGraph reduces the
 * cells to trees of AINode; conditions are read from the contacts and passed down through
 * emitLines until an output leaf writes its statement under them. A series node adds the condition
 * of its left side to what reaches its right side, a parallel node yields only an OR condition,
 * and a branch node hands the same condition to each entry. The logic text is written first, then
 * the source cells are sorted into reading order for the records. Both halves read call boxes
 * through readUserCall, so they name a box alike.
 */
#include "LD_To_AI.h"

#include "ILOperandSyntax.h"
#include "LadderGraph.h"
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include "QuillonTables.h"
#include <ladder/cells/UserCallCell.h>

#include <algorithm>

// AI nodes of a reduced network: every node yields a boolean condition, and
// every output leaf one statement guarded by the condition of its path.
class AINode
{
public:
    virtual ~AINode() = default;
    // The defaults let a node override only the side it has: a branch yields no condition and a
    // parallel node emits no lines. An empty condition means that nothing restricts the path.
    virtual QString condition() const { return QString(); }
    virtual void emitLines(const QString &, QStringList &) const {}
    virtual bool isOutput() const { return false; }
    virtual QString statement() const { return QString(); }
};

namespace {

using AINodePtr = std::shared_ptr<AINode>;

// An empty side is dropped, so no stray AND appears: "" and "X0" give "X0", "X0" and "X1" give "X0
// AND X1". No brackets are added here, because a parallel node brackets its own OR.
QString joinAnd(const QString &a, const QString &b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QStringLiteral(" AND ") + b;
}

// An output with no contact before it arrives with an empty condition and gets TRUE, which keeps
// the IF well formed. The statement must bring its own semicolon, as the template only closes
// END_IF.
QString guarded(const QString &condition, const QString &statement)
{
    return QStringLiteral("IF %1 THEN %2 END_IF;").arg(condition.isEmpty() ? QStringLiteral("TRUE") : condition,
                                                        statement);
}

// Cells of these types end a path: they emit a statement and give no condition. elementInfo uses
// the same set to decide which records carry the mnemonic.
bool isOutputKind(int type)
{
    return type == FB_TYPE || type == COIL_TYPE || type == CALLFB_TYPE || type == USERFB_TYPE;
}

QString arrowFor(int attribute)
{
    return attribute == 1 ? QStringLiteral("=>") : QStringLiteral(":=");
}

// An unbound pin keeps its name and arrow, so the reader still sees that it exists: "Q" with
// attribute 1 and no text gives "Q =>", while "IN" with attribute 0 and "D0" gives "IN := D0".
QString pinItem(const QString &name, int attribute, const QString &bound)
{
    const QString head = name + QLatin1Char(' ') + arrowFor(attribute);
    return bound.isEmpty() ? head : head + QLatin1Char(' ') + bound;
}

// En is left out of the calls and the records, whatever its case, because the condition that
// reaches the box already stands in the IF around the call.
bool isEnPin(const QString &name)
{
    return name.compare(QLatin1String("En"), Qt::CaseInsensitive) == 0;
}

// Prefers the ST template of the instruction's definition. Without a PLC, a definition or a
// template it falls back to the plain form, such as "MOV(D0, D1)".
QString instructionCall(const Element *cell, PLC *plc)
{
    const QString &mnemonic = cell->cmd.mnemonic;
    const QStringList &ops = cell->cmd.operands;
    if (plc && !mnemonic.isEmpty()) {
        const PLCFun *def = plc->findBlockInstruction(mnemonic, InstructionFamily::All);
        if (def && !def->stText().isEmpty()) {
            QString text = def->stText();
            // Operand i takes the place of each "{i}", so a template "{1} := {0}" with operands D0
            // and D1 becomes "D1 := D0".
            for (int i = 0; i < ops.size(); ++i)
                text.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), ops.at(i));
            return text;
        }
    }
    return mnemonic + QLatin1Char('(') + ops.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Tries three sources, the most telling first: the pins of the call box, then the parameter names
// of the definition found by mnemonic, then the plain instruction text.
QString userCallStatement(const Element *cell, PLC *plc)
{
    const LD_To_AI::UserCallInfo call = LD_To_AI::readUserCall(cell, plc);
    if (call.valid) {
        QStringList items;
        for (const auto &pin : call.pins) {
            if (!isEnPin(pin.name))
                items << pinItem(pin.name, pin.attribute, pin.boundText);
        }
        return call.instanceName + QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    const QString &mnemonic = cell->cmd.mnemonic;
    if (plc && !mnemonic.isEmpty()) {
        if (const PLCFun *def = plc->findBlockInstruction(mnemonic, InstructionFamily::All)) {
            QStringList items;
            const QStringList &ops = cell->cmd.operands;
            for (int i = 0; i < ops.size(); ++i) {
                // Only operands below inputParamCount are looked up as parameters; later ones are
                // written bare, which keeps param within its range.
                if (i < def->inputParamCount()) {
                    const InstructionParam param = def->param(i);
                    items << pinItem(param.name(), param.attribute(), ops.at(i));
                } else {
                    items << ops.at(i);
                }
            }
            return mnemonic + QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    return instructionCall(cell, plc);
}

class AILeafNode : public AINode
{
public:
    AILeafNode(const Element *cell, PLC *plc) : m_cell(cell), m_plc(plc) {}

    bool isOutput() const override { return isOutputKind(m_cell->type); }

    QString condition() const override
    {
        // An output adds nothing to a condition, and joinAnd then passes the other side through
        // unchanged.
        if (isOutput())
            return QString();
        const QString op0 = m_cell->cmd.operandAt(0);
        switch (m_cell->type) {
        case LDI_TYPE: return QStringLiteral("NOT ") + op0;
        case LDP_TYPE: return QStringLiteral("R_EDGE(") + op0 + QLatin1Char(')');
        case LDF_TYPE: return QStringLiteral("F_EDGE(") + op0 + QLatin1Char(')');
        case CC_TYPE:
            if (m_cell->cmd.operandCount() < 2)
                return op0;
            return op0 + QLatin1Char(' ') + comparisonOperator() + QLatin1Char(' ') + m_cell->cmd.operandAt(1);
        case INV_TYPE: return QStringLiteral("NOT");
        case MEP_TYPE: return QStringLiteral("MEP");
        case MEF_TYPE: return QStringLiteral("MEF");
        default: return op0;
        }
    }

    void emitLines(const QString &c, QStringList &lines) const override
    {
        if (!isOutput())
            return;
        const QString op0 = m_cell->cmd.operandAt(0);
        const QString mnemonic = m_cell->cmd.mnemonic;
        // A plain coil is assigned the condition itself instead of being set inside an IF, since
        // it has to go false again when the condition does: X0 before Y0 gives "Y0 := X0;". SET,
        // RST and other mnemonics go on to the guarded form below.
        if (m_cell->type == COIL_TYPE
            && (mnemonic.isEmpty() || mnemonic.compare(QLatin1String("OUT"), Qt::CaseInsensitive) == 0)) {
            if (op0.isEmpty())
                return;
            // With a second operand there is no single boolean to assign, so both operands stay
            // together in a guarded call: T0 and K10 behind X0 give "IF X0 THEN OUT(T0, K10);
            // END_IF;".
            if (m_cell->cmd.operandCount() > 1 && ILSyntax::isTimerCounterOperand(op0)) {
                lines << guarded(c, QStringLiteral("OUT(%1, %2);").arg(op0, m_cell->cmd.operandAt(1)));
                return;
            }
            lines << op0 + QStringLiteral(" := ") + (c.isEmpty() ? QStringLiteral("TRUE") : c) + QLatin1Char(';');
            return;
        }
        // statement returns its text without a semicolon, so it is added here.
        lines << guarded(c, statement() + QLatin1Char(';'));
    }

    QString statement() const override
    {
        switch (m_cell->type) {
        case USERFB_TYPE: return userCallStatement(m_cell, m_plc);
        case FB_TYPE:
        case CALLFB_TYPE: return instructionCall(m_cell, m_plc);
        case COIL_TYPE: {
            const QString mnemonic = m_cell->cmd.mnemonic.toUpper();
            const QString op0 = m_cell->cmd.operandAt(0);
            if (mnemonic == QLatin1String("SET") || mnemonic == QLatin1String("RST"))
                return mnemonic + QLatin1Char('(') + op0 + QLatin1Char(')');
            // Any other coil mnemonic is worded like an instruction, through its template if it
            // has one.
            if (!mnemonic.isEmpty() && mnemonic != QLatin1String("OUT"))
                return instructionCall(m_cell, m_plc);
            return op0 + QStringLiteral(" := TRUE");
        }
        default: return QString();
        }
    }

private:
    // The table is searched with the upper-case mnemonic, and one it does not hold yields "=", so
    // a comparison with two operands never lacks an operator.
    QString comparisonOperator() const
    {
        const auto &table = comparisonOperatorTable();
        QString mnemonic = m_cell->cmd.mnemonic.toUpper();
        auto it = table.find(mnemonic);
        // "><" is another spelling of "<>": "LD><" loses its last two characters and is searched
        // again as "LD<>".
        if (it == table.end() && mnemonic.endsWith(QLatin1String("><"))) {
            mnemonic.chop(2);
            it = table.find(mnemonic + QStringLiteral("<>"));
        }
        return it == table.end() ? QStringLiteral("=") : it->second;
    }

    // Not owned. The text is made from the cell when condition or emitLines runs, not in the
    // constructor, so the cell must outlive the node.
    const Element *m_cell;
    PLC *m_plc;
};

class AISeriesNode : public AINode
{
public:
    AISeriesNode(AINodePtr left, AINodePtr right) : m_left(std::move(left)), m_right(std::move(right)) {}

    QString condition() const override
    {
        return joinAnd(m_left ? m_left->condition() : QString(), m_right ? m_right->condition() : QString());
    }

    // Only the right side can emit, and it does so under the incoming condition joined with that
    // of the left. For X0 and X1 in series before Y0, the left side yields "X0 AND X1" and the
    // coil writes "Y0 := X0 AND X1;".
    void emitLines(const QString &c, QStringList &lines) const override
    {
        if (m_right)
            m_right->emitLines(joinAnd(c, m_left ? m_left->condition() : QString()), lines);
    }

private:
    AINodePtr m_left;
    AINodePtr m_right;
};

class AIParallelNode : public AINode
{
public:
    AIParallelNode(AINodePtr left, AINodePtr right) : m_left(std::move(left)), m_right(std::move(right)) {}

    // The brackets are needed because AND binds tighter than OR: X0 parallel to X1, followed by
    // X2, must read "(X0 OR X1) AND X2".
    QString condition() const override
    {
        return QLatin1Char('(') + (m_left ? m_left->condition() : QString()) + QStringLiteral(" OR ")
            + (m_right ? m_right->condition() : QString()) + QLatin1Char(')');
    }

private:
    AINodePtr m_left;
    AINodePtr m_right;
};

class AIBranchNode : public AINode
{
public:
    explicit AIBranchNode(std::vector<AINodePtr> entries) : m_entries(std::move(entries)) {}

    // The entries leave the same junction, so each starts from the same condition and none narrows
    // the next. They are called without a null check, which relies on makeBranch leaving out empty
    // nodes.
    void emitLines(const QString &c, QStringList &lines) const override
    {
        for (const AINodePtr &entry : m_entries)
            entry->emitLines(c, lines);
    }

private:
    std::vector<AINodePtr> m_entries;
};

// The three special names must be chosen before the range test, which lets only types from LD_TYPE
// to USERFB_TYPE reach elementTypeName. The test depends on the order of the type constants.
QString aiTypeName(int type)
{
    switch (type) {
    case INV_TYPE: return QStringLiteral("REVERSER_TYPE");
    case MEP_TYPE: return QStringLiteral("RISING_TYPE");
    case MEF_TYPE: return QStringLiteral("FALLING_TYPE");
    default:
        return type >= LD_TYPE && type <= USERFB_TYPE ? elementTypeName(type) : QStringLiteral("UNKNOWN_TYPE");
    }
}

LD_To_AI::ElementInfo elementInfo(const Element *cell, PLC *plc)
{
    LD_To_AI::ElementInfo info;
    info.id = cell->id;
    info.type = aiTypeName(cell->type);
    info.operands = cell->cmd.operands;
    info.desc = cell->cmd.comment;
    // For the other cells cmd stays empty, since their type already tells what they do.
    if (cell->type == CC_TYPE || isOutputKind(cell->type))
        info.cmd = cell->cmd.mnemonic;
    if (cell->type == USERFB_TYPE) {
        const LD_To_AI::UserCallInfo call = LD_To_AI::readUserCall(cell, plc);
        if (call.valid) {
            info.instName = call.instanceName;
            info.fbTypeName = call.typeName;
            info.cmd = call.typeName;
            // The raw operands are replaced by the pin texts so that operands and paramNames run
            // in parallel: entry i of one belongs to entry i of the other. A call that is not
            // valid keeps its raw operands.
            info.operands.clear();
            for (const auto &pin : call.pins) {
                if (isEnPin(pin.name))
                    continue;
                info.paramNames << pin.name;
                info.operands << pin.boundText;
            }
        }
    }
    return info;
}

} // namespace

class LdToAiGraph : public LadderGraph<AINode, AISeriesNode, AIParallelNode>
{
public:
    using LadderGraph<AINode, AISeriesNode, AIParallelNode>::LadderGraph;

    void compile(LD_To_AI::NetworkResult &result)
    {
        QStringList lines;
        // Nothing stands before a root, so it starts with an empty condition.
        for (Element *root : reduce())
            getNode(root)->emitLines(QString(), lines);
        result.logicSt = lines.join(QLatin1Char(' '));

        QList<Element *> cells = sourceCells();
        // Row, then column, gives reading order; the id settles ties, so that entries with the
        // same position and id end up next to each other for the test below.
        std::sort(cells.begin(), cells.end(), [](const Element *a, const Element *b) {
            if (a->row != b->row)
                return a->row < b->row;
            return a->col != b->col ? a->col < b->col : a->id < b->id;
        });
        int lastId = -1;
        bool any = false;
        for (const Element *cell : cells) {
            // Skips an id equal to the one recorded last, and the line cells, which hold no logic.
            // The flag any keeps the first cell from being mistaken for a repeat if its id happens
            // to be -1.
            if ((any && cell->id == lastId) || cell->type == LINE_TYPE || cell->type == VLINE_TYPE)
                continue;
            result.elements << elementInfo(cell, plc());
            lastId = cell->id;
            any = true;
        }
    }

private:
    NodePtr firstLeaf(Element *cell) override { return std::make_shared<AILeafNode>(sourceOf(cell), plc()); }
    // A leaf reads the same wherever it stands, so the node the graph already holds for the cell
    // is reused in series and in parallel.
    NodePtr seriesLeaf(Element *cell) override { return getNode(cell); }
    NodePtr parallelLeaf(Element *cell) override { return getNode(cell); }
    NodePtr makeBranch(const std::vector<BranchEntry> &entries) override
    {
        std::vector<AINodePtr> nodes;
        for (const BranchEntry &e : entries) {
            if (e.node)
                nodes.push_back(e.node);
        }
        return std::make_shared<AIBranchNode>(std::move(nodes));
    }
};

LD_To_AI::LD_To_AI(const QList<Element *> &cells, QList<Point *> &points, PLC *plc,
                   const std::vector<PLC_VAR_PTR> &variables)
    : m_graph(std::make_unique<LdToAiGraph>(cells, points, plc))
    , m_variables(variables)
    , m_name(resolveNetworkName())
{
}

// Defined here because unique_ptr needs the complete LdToAiGraph to delete it, and the header only
// declares that class.
LD_To_AI::~LD_To_AI() = default;

LD_To_AI::NetworkResult LD_To_AI::compile()
{
    NetworkResult result;
    result.name = m_name;
    m_graph->compile(result);
    return result;
}

LD_To_AI::UserCallInfo LD_To_AI::readUserCall(const Element *cell, PLC *plc)
{
    UserCallInfo info;
    const auto *call = dynamic_cast<const UserCallCell *>(cell);
    if (!call || cell->type != USERFB_TYPE)
        return info;
    info.instanceName = call->callInstanceName();
    const QString path = call->callBlockPath();
    // Keeps what follows the last slash: "Lib/My Block" gives "My Block", and a path without a
    // slash is kept whole, since -1 + 1 is 0. The type name then becomes "My_Block".
    const QString blockName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    info.typeName = QString(blockName).replace(QLatin1Char(' '), QLatin1Char('_'));
    if (plc) {
        const int families = InstructionFamily::FunctionBlock | InstructionFamily::Function;
        const PLCFun *def = plc->findBlockInstruction(info.typeName, families);
        // The name with underscores is tried first, then the one with blanks. Whichever is found,
        // the definition's own spelling replaces the type name below.
        if (!def)
            def = plc->findBlockInstruction(blockName, families);
        if (def && !def->name().isEmpty())
            info.typeName = def->name();
    }
    for (const UserCallPin &pin : call->callPins())
        info.pins << UserCallPinInfo{pin.name, pin.boundText, pin.attribute};
    info.valid = !info.instanceName.isEmpty() && !info.typeName.isEmpty();
    return info;
}
