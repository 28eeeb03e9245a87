/*
 * Writes a ladder network as IL text, each line ended by a carriage return. LadderGraph reduces
 * the cells to trees of ILNode, whose leaves take their mnemonic from standing first, in series or
 * in parallel. Parents put their children's texts together and add ANB or ORB where a child opened
 * with a load of its own. Before compiling a right side or a branch entry, the parent calls toAnd,
 * which turns a leading load into its AND form where it can and so saves the ANB. As toAnd changes
 * the node, it has to run before compile.
 */
#include "LD_To_IL.h"

#include "LadderGraph.h"
#include "QuillonTables.h"

#include <plcmodel/PlcVocabulary.h>

#include <QStringList>

// IL nodes of a reduced network. compile returns the node's text and tells in
// startsBlock whether it begins with a load, so that the parent joins it to
// what precedes by ANB or ORB.
class ILNode
{
public:
    virtual ~ILNode() = default;
    virtual QString compile(bool *startsBlock) = 0;
    virtual QString command() const { return QString(); }
    // By default a node cannot be rewritten. Parallel and branch nodes keep this, so a parallel
    // block that opens with a load is joined by ANB instead.
    virtual bool toAnd(bool *converted)
    {
        *converted = false;
        return false;
    }
};

namespace {

using ILNodePtr = std::shared_ptr<ILNode>;

// A comparison leaf holds its whole line, so the mnemonic has to be cut out before it is looked
// up: "LD= D0 K5" gives "LD=".
QString wordOf(const QString &instruction)
{
    const int blank = instruction.indexOf(QLatin1Char(' '));
    return blank < 0 ? instruction : instruction.left(blank);
}

class ILLeafNode : public ILNode
{
public:
    ILLeafNode(QString instruction, QString operand, QStringList before, QStringList after)
        : m_instruction(std::move(instruction))
        , m_operand(std::move(operand))
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }

    QString compile(bool *startsBlock) override
    {
        *startsBlock = loadMnemonicList().contains(wordOf(m_instruction));
        // With no operand the instruction is already the entire line, and no blank may follow it.
        if (m_operand.isEmpty())
            return m_instruction + QLatin1Char('\r');
        QString text;
        for (const QString &line : m_before)
            text += line + QLatin1Char('\r');
        // Both texts go in through one arg call, so a "%1" inside the instruction or operand is
        // not expanded.
        text += QStringLiteral("%1 %2\r").arg(m_instruction, m_operand);
        for (const QString &line : m_after)
            text += line + QLatin1Char('\r');
        return text;
    }

    QString command() const override { return m_instruction; }

    bool toAnd(bool *converted) override
    {
        using namespace PlcVocabulary;
        const QString word = wordOf(m_instruction);
        *converted = true;
        // Swaps the load form of a contact for the series form of the same kind and keeps whatever
        // follows the word.
        for (ContactKind kind : {Open, Closed, Rising, Falling}) {
            if (word == contactMnemonic(kind, Load)) {
                m_instruction = contactMnemonic(kind, Series) + m_instruction.mid(word.size());
                return true;
            }
        }
        // Comparison loads are not among the contact kinds and are rewritten by text: only the
        // first "LD" is replaced, so "LD= D0 K5" becomes "AND= D0 K5" with symbol and operands
        // unchanged.
        if (loadMnemonicList().contains(word)
            && (word.contains(QLatin1Char('=')) || word.contains(QLatin1Char('>'))
                || word.contains(QLatin1Char('<')))) {
            QString andWord = word;
            andWord.replace(andWord.indexOf(QLatin1String("LD")), 2, QStringLiteral("AND"));
            m_instruction = andWord + m_instruction.mid(word.size());
        } else {
            *converted = false;
        }
        return *converted;
    }

private:
    QString m_instruction;
    QString m_operand;
    QStringList m_before;
    QStringList m_after;
};

class ILSeriesNode : public ILNode
{
public:
    ILSeriesNode(ILNodePtr left, ILNodePtr right) : m_left(std::move(left)), m_right(std::move(right)) {}

    QString compile(bool *startsBlock) override
    {
        bool b0 = false;
        QString text = m_left->compile(&b0);
        bool anbAppended = false;
        // toAnd could not rewrite the left side, so its block is joined to what precedes the
        // series here, before the right side goes on. startsBlock then turns false, which keeps
        // the parent from adding a second ANB.
        if (anbAfterLeft && b0) {
            text += QStringLiteral("ANB\r");
            anbAppended = true;
        }
        bool converted = false;
        // Must come before the right side is compiled. X0 followed by X1 becomes LD X0, AND X1; X0
        // followed by X1 parallel to X2 cannot be rewritten and becomes LD X0, LD X1, OR X2, ANB.
        m_right->toAnd(&converted);
        bool b1 = false;
        text += m_right->compile(&b1);
        if (b1)
            text += QStringLiteral("ANB\r");
        *startsBlock = b0 && !anbAppended;
        return text;
    }

    // Reports success in either case: the left side takes the AND form, or this node writes the
    // ANB itself. Behind X0, a series of (X1 or X2) and X3 gives LD X1, OR X2, ANB, AND X3.
    bool toAnd(bool *converted) override
    {
        bool left = false;
        m_left->toAnd(&left);
        if (!left)
            anbAfterLeft = true;
        *converted = true;
        return true;
    }

    // Set by toAnd and read by compile.
    bool anbAfterLeft = false;

private:
    ILNodePtr m_left;
    ILNodePtr m_right;
};

class ILParallelNode : public ILNode
{
public:
    ILParallelNode(ILNodePtr left, ILNodePtr right) : m_left(std::move(left)), m_right(std::move(right)) {}

    QString compile(bool *startsBlock) override
    {
        bool b0 = false;
        bool b1 = false;
        QString text = m_left->compile(&b0);
        text += m_right->compile(&b1);
        // A single contact on the right is already an OR line and needs no joining. A series there
        // opens with a load: X0 parallel to X1 and X2 gives LD X0, LD X1, AND X2, ORB.
        if (b1)
            text += QStringLiteral("ORB\r");
        *startsBlock = b0;
        return text;
    }

private:
    ILNodePtr m_left;
    ILNodePtr m_right;
};

struct ILBranchEntry
{
    // directOutput marks an entry that is one bare output, which leaves the current result as it
    // was.
    ILNodePtr node;
    bool directOutput;
};

class ILBranchNode : public ILNode
{
public:
    explicit ILBranchNode(std::vector<ILBranchEntry> entries) : m_entries(std::move(entries)) {}

    QString compile(bool *startsBlock) override
    {
        *startsBlock = false;
        // A direct output at the junction shares its group with the entry
        // after it; every other entry closes its group.
        std::vector<std::vector<ILNodePtr>> groups(1);
        // For the entries Y0, then X1 with Y1, then X2 with Y2, the first two share a group and
        // the third has its own: MPS, OUT Y0, AND X1, OUT Y1, MPP, AND X2, OUT Y2.
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            groups.back().push_back(m_entries[i].node);
            // The last entry opens no new group; an empty one would end the text with an MPP that
            // nothing follows.
            if (!m_entries[i].directOutput && i + 1 < m_entries.size())
                groups.emplace_back();
        }
        if (m_entries.empty())
            return QString();
        auto write = [](const std::vector<ILNodePtr> &group) {
            QString text;
            for (const ILNodePtr &node : group) {
                bool converted = false;
                node->toAnd(&converted);
                bool starts = false;
                text += node->compile(&starts);
                // A converted entry has done its own joining, so only one that kept its load gets
                // the ANB here.
                if (!converted && starts)
                    text += QStringLiteral("ANB\r");
            }
            return text;
        };
        // With one group nobody needs the junction's result again, so it is not saved.
        if (groups.size() == 1)
            return write(groups.front());
        // MPS saves the result at the junction, MRD reads it again for the groups between, and MPP
        // takes it off for the last one. Each MPS thus meets exactly one MPP, also when branches
        // are nested.
        QString text = QStringLiteral("MPS\r") + write(groups.front());
        for (std::size_t g = 1; g + 1 < groups.size(); ++g)
            text += QStringLiteral("MRD\r") + write(groups[g]);
        return text + QStringLiteral("MPP\r") + write(groups.back());
    }

private:
    std::vector<ILBranchEntry> m_entries;
};

bool isOutputKind(int type)
{
    return type == FB_TYPE || type == COIL_TYPE || type == CALLFB_TYPE || type == USERFB_TYPE;
}

} // namespace

class LdToIlGraph : public LadderGraph<ILNode, ILSeriesNode, ILParallelNode>
{
public:
    using LadderGraph<ILNode, ILSeriesNode, ILParallelNode>::LadderGraph;

    QString compile()
    {
        QString text;
        for (Element *root : reduce()) {
            bool startsBlock = false;
            // startsBlock is ignored, as a root has nothing before it to be joined to.
            text += getNode(root)->compile(&startsBlock);
        }
        return text;
    }

private:
    // contactAt casts these by number to PlcVocabulary::RungPosition, so their order must match
    // that of the enumeration there.
    enum class Position { First, Series, Parallel };

    static QString contactAt(PlcVocabulary::ContactKind kind, Position position)
    {
        return PlcVocabulary::contactMnemonic(kind, PlcVocabulary::RungPosition(int(position)));
    }

    NodePtr leaf(Element *cell, Position position)
    {
        const QString mnemonic = cell->cmd.mnemonic;
        QString operand = cell->cmd.ilOperandText;
        QString instruction;
        auto orDefault = [&](const char *fallback) {
            return mnemonic.isEmpty() ? QString::fromLatin1(fallback) : mnemonic;
        };
        switch (cell->type) {
        case LD_TYPE:
            // As the first cell it keeps its own mnemonic if it has one; in series or parallel the
            // position alone decides the word.
            instruction = position == Position::First ? orDefault("LD") : contactAt(PlcVocabulary::Open, position);
            break;
        case LDI_TYPE:
            instruction = contactAt(PlcVocabulary::Closed, position);
            break;
        case LDP_TYPE:
            instruction = contactAt(PlcVocabulary::Rising, position);
            break;
        case LDF_TYPE:
            instruction = contactAt(PlcVocabulary::Falling, position);
            break;
        case CC_TYPE: {
            // The operand text begins with the comparison symbol: the leaf
            // holds the whole line.
            instruction = contactAt(PlcVocabulary::Open, position) + operand;
            // Tells ILLeafNode that the instruction is complete; otherwise the operands would be
            // written twice.
            operand.clear();
            break;
        }
        case COIL_TYPE:
            instruction = position == Position::Parallel ? QStringLiteral("OR") : QStringLiteral("OUT");
            break;
        case FB_TYPE:
        case CALLFB_TYPE:
        case USERFB_TYPE:
            instruction = position == Position::First ? orDefault("LD")
                : position == Position::Series        ? mnemonic
                                                      : QStringLiteral("OR");
            break;
        case INV_TYPE:
        case MEP_TYPE:
        case MEF_TYPE:
            instruction = position == Position::First ? orDefault("LD")
                : position == Position::Series        ? operand
                                                      : QStringLiteral("OR");
            break;
        default:
            instruction = position == Position::First ? orDefault("LD")
                : position == Position::Series        ? orDefault("AND")
                                                      : QStringLiteral("OR");
            break;
        }
        if (position == Position::Parallel)
            return std::make_shared<ILLeafNode>(instruction, operand, QStringList(), QStringList());
        return std::make_shared<ILLeafNode>(instruction, operand, cell->cmd.ilBefore, cell->cmd.ilAfter);
    }

    // Unlike a condition text, an IL line depends on where the contact stands, so a new leaf is
    // made for each position: LD, AND or OR.
    NodePtr firstLeaf(Element *cell) override { return leaf(cell, Position::First); }
    NodePtr seriesLeaf(Element *cell) override { return leaf(cell, Position::Series); }
    NodePtr parallelLeaf(Element *cell) override { return leaf(cell, Position::Parallel); }
    NodePtr makeBranch(const std::vector<BranchEntry> &entries) override
    {
        std::vector<ILBranchEntry> il;
        // A merged entry holds further cells that may change the result, so even if its cell is an
        // output it must not count as direct; the entry after it would start from the wrong value.
        for (const BranchEntry &e : entries)
            il.push_back(ILBranchEntry{e.node, !e.wasMerged && isOutputKind(e.cell->type)});
        return std::make_shared<ILBranchNode>(std::move(il));
    }
};

LD_To_IL::LD_To_IL(QList<Element *> cells, QList<Point *> &points, PLC *plc)
    : m_graph(std::make_unique<LdToIlGraph>(cells, points, plc))
{
}

// Placed where LdToIlGraph is complete, as deleting it through unique_ptr requires.
LD_To_IL::~LD_To_IL() = default;

QString LD_To_IL::compile()
{
    return m_graph->compile();
}
