#include <ladder/cells/CoilCell.h>
#include <ladder/cells/ContactCells.h>
#include <ladder/cells/OperandlessCells.h>
#include <ladder/cells/Point.h>
#include <quillon/IL_compiled.h>
#include <quillon/LD_To_IL.h>
#include "TestCatalogue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The cells of one network as the editor makes them, wired from the left
// rail of each row to the right.
class CellRow
{
public:
    template<class Kind>
    Kind *add(int row, int col, const QString &mnemonic, const QStringList &operands, int width = 1)
    {
        auto cell = std::make_unique<Kind>(col, row);
        cell->widthCells = width;
        if (!mnemonic.isEmpty())
            cell->setInstruction(mnemonic);
        cell->setOperands(operands);
        cell->startPoint = col == 0 ? point(row, 0) : m_last;
        m_last = point(row, col + width);
        cell->endPoint = m_last;
        Kind *raw = cell.get();
        cells << raw;
        m_cells.push_back(std::move(cell));
        return raw;
    }
    // The last cell of a row ends at no point.
    void endRow() { cells.last()->endPoint = nullptr; }

    QList<Element *> cells;
    QList<Point *> points;

private:
    Point *point(int row, int col)
    {
        m_points.push_back(std::make_unique<Point>(row, col));
        points << m_points.back().get();
        return m_points.back().get();
    }

    Point *m_last = nullptr;
    std::vector<std::unique_ptr<Point>> m_points;
    std::vector<std::unique_ptr<Element>> m_cells;
};

} // namespace

// The cell kinds check their operands and a network of them compiles in a
// program with no widget application: the cells are data, the editor only
// draws them. (The boxes look their instructions up in the installed
// catalogue; the IDE's tests check them.)
TEST(CellKinds, CheckAndCompileUnderACoreApplication)
{
    ASSERT_STREQ(QCoreApplication::instance()->metaObject()->className(), "QCoreApplication");
    TestCatalogue catalogue(TestCatalogue::InstalledModel{});
    CellRow net;
    net.add<LdCell>(0, 0, QString(), {QStringLiteral("X0")});
    net.add<LdiCell>(0, 1, QString(), {QStringLiteral("X1")});
    net.add<LdpCell>(0, 2, QString(), {QStringLiteral("X2")});
    net.add<LdfCell>(0, 3, QString(), {QStringLiteral("M3")});
    net.add<CoilCell>(0, 4, QString(), {QStringLiteral("Y0")});
    net.endRow();
    for (Element *cell : net.cells) {
        SCOPED_TRACE(elementTypeName(cell->type).toStdString());
        EXPECT_TRUE(cell->checkOperands(catalogue.plc()));
        EXPECT_EQ(cell->cmd.ilOperandText, cell->cmd.operandAt(0));
    }
    LD_To_IL compiler(net.cells, net.points, catalogue.plc());
    const QString il = compiler.compile();
    EXPECT_EQ(il.toStdString(), "LD X0\rANI X1\rANDP X2\rANDF M3\rOUT Y0\r");
    QByteArray code;
    IL_compiled assembled(catalogue.plc(), il, code, false);
    EXPECT_TRUE(assembled.succeeded()) << assembled.errorText().toStdString();

    struct Modifier
    {
        std::unique_ptr<Element> cell;
        const char *word;
    };
    Modifier modifiers[] = {{std::make_unique<RisingEdgeCell>(), "MEP"},
                            {std::make_unique<FallingEdgeCell>(), "MEF"},
                            {std::make_unique<InversionCell>(), "INV"}};
    for (Modifier &m : modifiers) {
        EXPECT_TRUE(m.cell->checkOperands(catalogue.plc()));
        EXPECT_EQ(m.cell->cmd.ilOperandText, QLatin1String(m.word));
        Element *copy = nullptr;
        m.cell->clone(&copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->type, m.cell->type);
        delete copy;
    }
    EXPECT_FALSE(CoilCell().checkOperands(catalogue.plc())) << "a coil without its operand";
}
