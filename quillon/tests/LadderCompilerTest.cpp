/*
 * Compiles small ladder networks to instruction list text and compares that text to the character.
 * For the table-driven cases the text then goes on to IL_compiled with the same catalogue, so a
 * network passes when its text is both as expected and accepted by the assembler. The remaining
 * tests check that the order of the points has no effect, that compiling leaves the editor's cells
 * alone, and what comes out when a network cannot be reduced to one rung.
 */
#include <quillon/IL_compiled.h>
#include <quillon/LD_To_IL.h>
#include "LadderNetwork.h"
#include "TestCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// One row of the table: a function that wires the network and the instruction list it must compile
// to.
struct NetworkCase
{
    // Used as the gtest name of the case, so it has to be unique and free of spaces and
    // punctuation other than the underscore.
    const char *name;
    std::function<void(LadderNetwork &)> build;
    // The last line ends in '\r' too; a network without logic gives an empty string with no line
    // end.
    const char *il;   // lines joined by '\r'
};

// Makes a new compiler for each call, so no state passes from one network to the next. The PLC may
// be null, as the tests outside the table do.
QString compileNetwork(LadderNetwork &net, PLC *plc)
{
    LD_To_IL compiler(net.cells, net.points, plc);
    return compiler.compile();
}

// X0, then chains (X1, Y1), (X2, Y2), (X3, Y3) from one junction.
void stackBranch(LadderNetwork &n)
{
    // Three chains leave the same point j, so the result of X0 is needed three times: MPS saves it
    // before the first chain, MRD reads it again for the middle one, and MPP takes it off the
    // stack for the last.
    Point *j = n.junction(0, 1);
    n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), j);
    for (int row = 0; row < 3; ++row) {
        Point *k = n.junction(row, 2);
        n.contact(LD_TYPE, QStringLiteral("X%1").arg(row + 1), row, 1, j, k);
        n.coil(QStringLiteral("Y%1").arg(row + 1), row, 2, k);
    }
}

class CompileNetwork : public ::testing::TestWithParam<NetworkCase>
{
protected:
    TestCatalogue catalogue;
};

} // namespace

// Two checks on one text: the exact comparison fixes its form, and the assembler run shows that
// its mnemonics and operands make a valid program for the catalogue's PLC.
TEST_P(CompileNetwork, GivesIlThatAssembles)
{
    const NetworkCase &c = GetParam();
    LadderNetwork net;
    c.build(net);
    const QString il = compileNetwork(net, catalogue.plc());
    EXPECT_EQ(il.toStdString(), QString::fromUtf8(c.il).toStdString());
    QByteArray code;
    IL_compiled assembled(catalogue.plc(), il, code, false);
    // The assembler's own message is printed on failure, which tells a text it refuses from one
    // that just differs.
    EXPECT_TRUE(assembled.succeeded()) << assembled.errorText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Networks, CompileNetwork,
    ::testing::Values(
        NetworkCase{"series", buildSeriesRow, "LD X0\rANI X1\rOUT Y0\r"},
        NetworkCase{"single_coil_at_rail",
                    [](LadderNetwork &n) { n.coil(QStringLiteral("Y0"), 0, 0, n.rail(0)); }, "OUT Y0\r"},
        NetworkCase{"parallel_at_rail", buildRailParallel, "LD X0\rOR X1\rAND X2\rOUT Y0\r"},
        NetworkCase{"parallel_series_chains",
                    [](LadderNetwork &n) {
                        // (X0, X1) in row 0 and (X2, X3) in row 1 from the
                        // rails, joined at their right ends, then Y0.
                        Point *a = n.junction(0, 1);
                        // Each row is a series of two contacts, so the second row cannot be
                        // written with a simple OR. It opens as its own block with LD X2, and ORB
                        // joins the two blocks where both rows end, at j.
                        Point *b = n.junction(1, 1);
                        Point *j = n.junction(0, 2);
                        n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
                        n.contact(LD_TYPE, QStringLiteral("X1"), 0, 1, a, j);
                        n.contact(LD_TYPE, QStringLiteral("X2"), 1, 0, n.rail(1), b);
                        n.contact(LD_TYPE, QStringLiteral("X3"), 1, 1, b, j);
                        n.coil(QStringLiteral("Y0"), 0, 2, j);
                    },
                    "LD X0\rAND X1\rLD X2\rAND X3\rORB\rOUT Y0\r"},
        NetworkCase{"parallel_block_in_series",
                    [](LadderNetwork &n) {
                        // X1 and X2 share both their points, a and b, which makes them one
                        // parallel block. The block opens with LD X1, so ANB is needed to put it
                        // in series with X0.
                        Point *a = n.junction(0, 1);
                        Point *b = n.junction(0, 2);
                        n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
                        n.contact(LD_TYPE, QStringLiteral("X1"), 0, 1, a, b);
                        n.contact(LD_TYPE, QStringLiteral("X2"), 1, 1, a, b);
                        n.coil(QStringLiteral("Y0"), 0, 2, b);
                    },
                    "LD X0\rLD X1\rOR X2\rANB\rOUT Y0\r"},
        NetworkCase{"direct_output_then_chain", buildOutputThenChain, "LD X0\rOUT Y0\rAND X1\rOUT Y1\r"},
        NetworkCase{"stack_branch", stackBranch,
                    "LD X0\rMPS\rAND X1\rOUT Y1\rMRD\rAND X2\rOUT Y2\rMPP\rAND X3\rOUT Y3\r"},
        NetworkCase{"stack_branch_opening_with_parallel_block",
                    [](LadderNetwork &n) {
                        // After MPS the first chain opens with a block of its own, LD X1 and OR
                        // X2, so ANB has to join it to the saved result before OUT Y1. With two
                        // chains the second is also the last and takes MPP; no MRD appears.
                        Point *j = n.junction(0, 1);
                        Point *k = n.junction(0, 2);
                        Point *l = n.junction(2, 2);
                        n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), j);
                        n.contact(LD_TYPE, QStringLiteral("X1"), 0, 1, j, k);
                        n.contact(LD_TYPE, QStringLiteral("X2"), 1, 1, j, k);
                        n.coil(QStringLiteral("Y1"), 0, 2, k);
                        n.contact(LD_TYPE, QStringLiteral("X3"), 2, 1, j, l);
                        n.coil(QStringLiteral("Y3"), 2, 2, l);
                    },
                    "LD X0\rMPS\rLD X1\rOR X2\rANB\rOUT Y1\rMPP\rAND X3\rOUT Y3\r"},
        NetworkCase{"coils_in_parallel_at_one_junction",
                    [](LadderNetwork &n) {
                        // OUT leaves the running result as it is, so coils on one junction follow
                        // each other without any stack instruction.
                        Point *j = n.junction(0, 1);
                        n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), j);
                        n.coil(QStringLiteral("Y0"), 0, 1, j);
                        n.coil(QStringLiteral("Y1"), 1, 1, j);
                        n.coil(QStringLiteral("Y2"), 2, 1, j);
                    },
                    "LD X0\rOUT Y0\rOUT Y1\rOUT Y2\r"},
        NetworkCase{"compare_contact_opens_rung",
                    [](LadderNetwork &n) {
                        Point *a = n.junction(0, 1);
                        // The operand text comes without its opening letters: "D> D0 K10" gets LD
                        // in front at the start of a rung and becomes LDD> D0 K10.
                        Element *cc = n.cell(CC_TYPE, 0, 0, n.rail(0), a, QStringLiteral("LDD>"),
                                             {QStringLiteral("D0"), QStringLiteral("K10")},
                                             QStringLiteral("D> D0 K10"));
                        // The extra line set on this compare contact must not reach the text,
                        // unlike those of the instruction box further down.
                        cc->cmd.ilBefore = QStringList{QStringLiteral("NOP")};
                        n.coil(QStringLiteral("Y0"), 0, 1, a);
                    },
                    "LDD> D0 K10\rOUT Y0\r"},
        NetworkCase{"compare_contact_in_stack_branch",
                    [](LadderNetwork &n) {
                        Point *j = n.junction(0, 1);
                        Point *k = n.junction(0, 2);
                        Point *l = n.junction(1, 2);
                        n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), j);
                        // The cell still says LDD>, but it follows MPS and continues a saved
                        // result, so the same operand text gets AND in front: ANDD> D0 K10. The
                        // catalogue needs an entry for that form too, or the assembler step fails.
                        n.cell(CC_TYPE, 0, 1, j, k, QStringLiteral("LDD>"), {QStringLiteral("D0"), QStringLiteral("K10")},
                               QStringLiteral("D> D0 K10"));
                        n.coil(QStringLiteral("Y0"), 0, 2, k);
                        n.contact(LD_TYPE, QStringLiteral("X1"), 1, 1, j, l);
                        n.coil(QStringLiteral("Y1"), 1, 2, l);
                    },
                    "LD X0\rMPS\rANDD> D0 K10\rOUT Y0\rMPP\rAND X1\rOUT Y1\r"},
        NetworkCase{"inversion_after_contact",
                    [](LadderNetwork &n) {
                        Point *a = n.junction(0, 1);
                        Point *b = n.junction(0, 2);
                        n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
                        n.cell(INV_TYPE, 0, 1, a, b, QString(), {}, QStringLiteral("INV"));
                        n.coil(QStringLiteral("Y0"), 0, 2, b);
                    },
                    "LD X0\rINV INV\rOUT Y0\r"},
        NetworkCase{"instruction_box_with_its_lines",
                    [](LadderNetwork &n) {
                        Point *a = n.junction(0, 1);
                        n.contact(LDP_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
                        Element *box = n.cell(FB_TYPE, 0, 1, a, nullptr, QStringLiteral("MOV"),
                                              {QStringLiteral("K5"), QStringLiteral("D0")}, QStringLiteral("K5 D0"));
                        // Lines in ilBefore go directly above the box's own instruction and those
                        // in ilAfter directly below it, all after the contact that drives the box.
                        box->cmd.ilBefore = QStringList{QStringLiteral("ADR #2 D4")};
                        box->cmd.ilAfter = QStringList{QStringLiteral("MOV D0 D1")};
                    },
                    "LDP X0\rADR #2 D4\rMOV K5 D0\rMOV D0 D1\r"},
        NetworkCase{"only_lines_and_links",
                    [](LadderNetwork &n) {
                        // Lines and vertical links are drawing alone. With no logic cell in the
                        // list the text is empty, and the assembler must accept that as well.
                        Point *a = n.junction(0, 1);
                        n.cell(LINE_TYPE, 0, 0, n.rail(0), n.rail(0), QString(), {});
                        n.cell(VLINE_TYPE, 0, 1, a, a, QString(), {});
                    },
                    ""},
        NetworkCase{"empty", [](LadderNetwork &) {}, ""}),
    [](const ::testing::TestParamInfo<NetworkCase> &info) { return std::string(info.param.name); });

// The two networks are wired alike and differ just in the order of their point lists, so a
// compiler that depended on that order would give two different texts.
TEST(LadderCompiler, PointOrderDoesNotChangeTheText)
{
    LadderNetwork forward;
    buildSeriesRow(forward);
    LadderNetwork backward;
    buildSeriesRow(backward);
    // Swaps the pointers in the list; the points keep their places and the cells still refer to
    // the same ones.
    std::reverse(backward.points.begin(), backward.points.end());
    EXPECT_EQ(compileNetwork(forward, nullptr), compileNetwork(backward, nullptr));
}

// The cells belong to the editor, so whatever the compiler merges or rewrites on its way must not
// show in them afterwards.
TEST(LadderCompiler, EditorCellsStayAsTheyWere)
{
    LadderNetwork net;
    stackBranch(net);
    // Type and end point of each cell in list order, so that index i can be compared again after
    // the run.
    std::vector<std::pair<int, Point *>> before;
    for (const Element *cell : net.cells)
        before.emplace_back(cell->type, cell->endPoint);
    LD_To_IL compiler(net.cells, net.points, nullptr);
    EXPECT_EQ(compiler.getStep(), 0);
    compiler.compile();
    EXPECT_EQ(compiler.getStep(), 0);
    for (int i = 0; i < net.cells.size(); ++i) {
        EXPECT_EQ(net.cells.at(i)->type, before[std::size_t(i)].first);
        EXPECT_EQ(net.cells.at(i)->endPoint, before[std::size_t(i)].second);
        // The network helper had set the operand text to the first operand; finding the two equal
        // shows that compiling has not rewritten it.
        EXPECT_EQ(net.cells.at(i)->cmd.ilOperandText, net.cells.at(i)->cmd.operands.value(0));
    }
}

TEST(LadderCompiler, UnreducedPartsCompileRootByRoot)
{
    // A junction whose chains do not all run to the right end forms no
    // branch; each remaining root is written in cell-list order.
    LadderNetwork net;
    // Y0 ends the rung at j, but the chain through X1 stops at m, where no output starts, so j
    // gets no MPS.
    Point *j = net.junction(0, 1);
    Point *k = net.junction(1, 2);
    Point *m = net.junction(1, 3);
    net.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, net.rail(0), j);
    net.coil(QStringLiteral("Y0"), 0, 1, j);
    net.contact(LD_TYPE, QStringLiteral("X1"), 1, 1, j, k);
    net.contact(LD_TYPE, QStringLiteral("X2"), 1, 2, k, m);
    net.contact(LD_TYPE, QStringLiteral("X3"), 2, 2, k, m);
    // X1 is written as a root of its own and so opens with LD, not AND. X2 and X3 share k and m,
    // reduce to LD X2 and OR X3, and ANB puts that block in series with X1.
    EXPECT_EQ(compileNetwork(net, nullptr).toStdString(), "LD X0\rOUT Y0\rLD X1\rLD X2\rOR X3\rANB\r");
}
