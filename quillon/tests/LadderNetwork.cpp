/*
 * Builds ladder networks in memory for the translator tests. Cells are joined through shared Point
 * objects: a caller makes a junction, then passes the same pointer as the end of one cell and the
 * start of the next. The network owns its points and cells, and the public lists hold plain
 * pointers to them, so the lists are valid as long as the network lives.
 */
#include "LadderNetwork.h"

// Element takes the column before the row, the reverse of the order in the LadderNetwork helpers.
TestCallBox::TestCallBox(int col, int row, QString instance, QString path, QVector<UserCallPin> pins)
    : Element(col, row, 3, 3)
    , m_instance(std::move(instance))
    , m_path(std::move(path))
    , m_pins(std::move(pins))
{
    type = USERFB_TYPE;
}

Point *LadderNetwork::rail(int row)
{
    return junction(row, 0);
}

// Makes a new point on each call, even for a position used before. Cells are connected by passing
// one pointer on, not by asking twice.
Point *LadderNetwork::junction(int row, int col)
{
    m_points.push_back(std::make_unique<Point>(row, col));
    points << m_points.back().get();
    return m_points.back().get();
}

Element *LadderNetwork::cell(int type, int row, int col, Point *start, Point *end, const QString &mnemonic,
                             const QStringList &operands, const QString &ilOperand)
{
    auto element = std::make_unique<Element>(col, row);
    element->type = type;
    element->startPoint = start;
    element->endPoint = end;
    element->cmd.mnemonic = mnemonic;
    element->cmd.operands = operands;
    // Tests for null, not empty, so a caller can pass "" to get an empty text. value(0) gives an
    // empty string when there are no operands.
    element->cmd.ilOperandText = ilOperand.isNull() ? operands.value(0) : ilOperand;
    cells << element.get();
    m_cells.push_back(std::move(element));
    return cells.last();
}

Element *LadderNetwork::contact(int type, const QString &operand, int row, int col, Point *start, Point *end)
{
    return cell(type, row, col, start, end, QString(), {operand});
}

Element *LadderNetwork::coil(const QString &operand, int row, int col, Point *start)
{
    return cell(COIL_TYPE, row, col, start, nullptr, QStringLiteral("OUT"), {operand});
}

// Leaves cmd and the end point as constructed; a test that needs a mnemonic or operands sets them
// on the returned box.
TestCallBox *LadderNetwork::callBox(int row, int col, Point *start, const QString &instance, const QString &path,
                                    QVector<UserCallPin> pins)
{
    auto box = std::make_unique<TestCallBox>(col, row, instance, path, std::move(pins));
    box->startPoint = start;
    TestCallBox *raw = box.get();
    cells << raw;
    m_cells.push_back(std::move(box));
    return raw;
}

void buildSeriesRow(LadderNetwork &n)
{
    Point *a = n.junction(0, 1);
    Point *b = n.junction(0, 2);
    n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
    n.contact(LDI_TYPE, QStringLiteral("X1"), 0, 1, a, b);
    n.coil(QStringLiteral("Y0"), 0, 2, b);
}

void buildRailParallel(LadderNetwork &n)
{
    Point *j = n.junction(0, 1);
    Point *k = n.junction(0, 2);
    n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), j);
    // The two rail points are separate objects; what makes the contacts parallel is their common
    // end j.
    n.contact(LD_TYPE, QStringLiteral("X1"), 1, 0, n.rail(1), j);
    n.contact(LD_TYPE, QStringLiteral("X2"), 0, 1, j, k);
    n.coil(QStringLiteral("Y0"), 0, 2, k);
}

void buildOutputThenChain(LadderNetwork &n)
{
    Point *j = n.junction(0, 1);
    Point *k = n.junction(1, 2);
    n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), j);
    n.coil(QStringLiteral("Y0"), 0, 1, j);
    n.contact(LD_TYPE, QStringLiteral("X1"), 1, 1, j, k);
    n.coil(QStringLiteral("Y1"), 1, 2, k);
}
