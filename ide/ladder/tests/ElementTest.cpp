/*
 * Checks the cell base class without an editor: id numbering, cloning, instruction text, the
 * factory that turns a type code into a cell, the grid-to-pixel rectangle, and the queries and
 * diagnostics a cell sends to its host. Most tests use bare cells; the last puts one into a scene
 * that answers queries with fixed values and stores what is posted. The id counter and the metrics
 * source are shared between cells, so ids are compared only relative to each other and replaced
 * metrics are put back.
 */
#include <ladder/cells/Element.h>
#include <ladder/cells/CellKinds.h>
#include <ladder/ElementItem.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/cells/ElementHost.h>
#include <ladder/cells/Point.h>

#include <QGraphicsScene>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A scene that answers the cells' context queries as a ladder scene would
// and keeps what they post.
class RecordingScene : public QGraphicsScene, public ElementHost
{
public:
    QString programPath() const override { return QStringLiteral("PLC1/SUB/s1"); }
    QString networkLabel() const override { return QStringLiteral("Network_3"); }
    std::vector<PLC_VAR_PTR> pouVars() const override { return {}; }
    QList<BlockCall> fbInstances() const override
    {
        BlockCall motor;
        motor.instanceName = QStringLiteral("motor1");
        motor.instanceId = 3;
        return {motor};
    }
    // Differs from the 0 a cell reports without a host, so a check for 2 proves the answer came
    // from here.
    int displayFormat() const override { return 2; }
    bool isLabelDisplayOff() const override { return true; }
    void postDiagnostic(const ElementDiagnostic &d) override { posted.push_back(d); }

    // Kept in posting order, so a test can match each entry to its report by index.
    std::vector<ElementDiagnostic> posted;
};

} // namespace

TEST(Element, CellsTakeConsecutiveIdsAndClonesANewOne)
{
    Element a(0, 0);
    Element b(1, 0);
    // Only the difference is checked, because the counter's value depends on the cells made before
    // this test.
    EXPECT_EQ(b.id, a.id + 1);
    // clone() fills only a null pointer, so this must start out null; the caller owns the result.
    Element *copy = nullptr;
    b.clone(&copy);
    std::unique_ptr<Element> owned(copy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->id, b.id + 1);
}

TEST(Element, CloneKeepsPositionWiringAndRecordButNotCommandText)
{
    Point in(5, 2);
    Point out(5, 3);
    Element source(3, 5, 2, 2);
    source.type = LD_TYPE;
    source.startPoint = &in;
    source.endPoint = &out;
    source.cmd.mnemonic = QStringLiteral("LDI");
    source.cmd.operands = QStringList{QStringLiteral("X0")};
    source.cmd.ilBefore = QStringList{QStringLiteral("ADR D0 D1")};
    source.cmd.ilOperandText = QStringLiteral("X0");
    source.monitored = true;
    source.boundVars.push_back(nullptr);

    Element *copy = nullptr;
    source.clone(&copy);
    std::unique_ptr<Element> owned(copy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->col, 3);
    EXPECT_EQ(copy->row, 5);
    EXPECT_EQ(copy->widthCells, 2);
    // The width carries over, but the copy is one row high although the source was built with 2 as
    // its last argument.
    EXPECT_EQ(copy->heightCells, 1);
    EXPECT_EQ(copy->type, LD_TYPE);
    // The copy shares the Point objects instead of duplicating them, so they must outlive both
    // cells.
    EXPECT_EQ(copy->startPoint, &in);
    EXPECT_EQ(copy->endPoint, &out);
    EXPECT_EQ(copy->cmd.mnemonic, QStringLiteral("LDI"));
    EXPECT_EQ(copy->cmd.ilBefore, source.cmd.ilBefore);
    // Of the command record, the mnemonic and the lines before it survive, while the operand text
    // comes back empty.
    EXPECT_TRUE(copy->cmd.ilOperandText.isEmpty());
    EXPECT_FALSE(copy->monitored);
    EXPECT_TRUE(copy->boundVars.empty());

    Element *kept = &source;
    source.clone(&kept);
    EXPECT_EQ(kept, &source) << "a filled pointer is left alone";
}

TEST(Element, InstructionLineIsSimplified)
{
    Element cell(0, 0);
    cell.setInstruction(QStringLiteral("MOV"));
    EXPECT_EQ(cell.instructionLine(), QStringLiteral("MOV"));
    // The stray blanks would give a doubled space in the middle and one at the end; the line comes
    // out as "MOV D0 D1".
    ASSERT_TRUE(cell.setOperands({QStringLiteral(" D0"), QStringLiteral("D1 ")}));
    EXPECT_EQ(cell.instructionLine(), QStringLiteral("MOV D0 D1"));
}

TEST(Element, TypeNames)
{
    // A name says nothing about whether a cell can be made: INV_TYPE has none but makeCellOfType
    // builds it, while MAX_TYPE has one and yields null.
    EXPECT_EQ(elementTypeName(INV_TYPE), QStringLiteral("UNKNOWN_TYPE"));
    EXPECT_EQ(elementTypeName(MPS_TYPE), QStringLiteral("UNKNOWN_TYPE"));
    EXPECT_EQ(elementTypeName(MAX_TYPE), QStringLiteral("MAX_TYPE"));
    EXPECT_EQ(elementTypeName(USERFB_TYPE), QStringLiteral("USERFB_TYPE"));
    EXPECT_EQ(elementTypeName(INVENT_TYPE), QStringLiteral("INVENT_TYPE"));
    EXPECT_EQ(elementTypeName(INVENTFB_TYPE), QStringLiteral("INVENTFB_TYPE"));
}

// The file read, the search's replace and the IL import make their cells from a type code.
TEST(Element, EachPlacedKindIsMadeFromItsTypeCode)
{
    struct Made
    {
        int type;
        // 0 asks for the kind's own width, which is 3 for CC_TYPE and CALLFB_TYPE and 1 for the
        // others listed; a positive width is taken as given, so CC_TYPE asked for 4 is 4 wide.
        int askedWidth;
        int width;
    };
    const Made made[] = {
        {LD_TYPE, 0, 1},   {LDI_TYPE, 0, 1},  {LDP_TYPE, 0, 1}, {LDF_TYPE, 0, 1},    {COIL_TYPE, 0, 1},
        {MEP_TYPE, 0, 1},  {MEF_TYPE, 0, 1},  {INV_TYPE, 0, 1}, {LINE_TYPE, 0, 1},   {LINE_TYPE, 2, 2},
        {VLINE_TYPE, 0, 1}, {CC_TYPE, 0, 3},  {CC_TYPE, 4, 4},  {FB_TYPE, 0, 1},     {FB_TYPE, 3, 3},
        {CALLFB_TYPE, 0, 3},
    };
    for (const Made &m : made) {
        SCOPED_TRACE(elementTypeName(m.type).toStdString() + " width " + std::to_string(m.askedWidth));
        std::unique_ptr<Element> cell(makeCellOfType(m.type, 5, 2, m.askedWidth));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->type, m.type);
        EXPECT_EQ(cell->col, 5);
        EXPECT_EQ(cell->row, 2);
        EXPECT_EQ(cell->widthCells, m.width);
        EXPECT_EQ(cell->heightCells, 1);
        // Cloning goes through the base pointer, so a kind whose copy lost its type code would
        // show up here.
        Element *copy = nullptr;
        cell->clone(&copy);
        std::unique_ptr<Element> ownedCopy(copy);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->type, m.type);
    }
    // The call box, the cursor, the rail, the IL import's branch marks and codes outside the cells.
    for (int type : std::initializer_list<int>{USERFB_TYPE, NC_TYPE, ERECT_TYPE, MPS_TYPE, MPP_TYPE, MAX_TYPE,
                                               INVENT_TYPE, INVENTFB_TYPE, 0, -1})
        EXPECT_EQ(makeCellOfType(type, 0, 0), nullptr) << type;
}

TEST(Element, GridRectangleFromMetrics)
{
    PlainCellItem cell(2, 1, 3, 1);
    // With the default metrics a cell is 80 by 40 with an offset of 20: x = 2 * 80 + 20 = 180, y =
    // 1 * 40 + 20 = 60, width = 3 * 80 = 240.
    EXPECT_EQ(cell.rect(), QRectF(180, 60, 240, 40));
    Element::setMetricsSource([] { return CellMetrics{100, 50, 10}; });
    cell.setGridPos(1, 2);
    // The new metrics give x = 1 * 100 + 10 = 110, y = 2 * 50 + 10 = 110 and width = 3 * 100 =
    // 300.
    EXPECT_EQ(cell.rect(), QRectF(110, 110, 300, 50));
    // Null brings the default metrics back; without this, later tests would compute with 100 by 50
    // cells.
    Element::setMetricsSource(nullptr);
    cell.setGridPos(2, 1);
    EXPECT_EQ(cell.rect(), QRectF(180, 60, 240, 40));
}

TEST(Element, ContextFallsBackOutsideALadderScene)
{
    Element cell(0, 0);
    EXPECT_EQ(networkShowing(&cell), nullptr);
    EXPECT_TRUE(cell.networkLabel().isEmpty());
    EXPECT_EQ(cell.displayFormat(), 0);
    EXPECT_TRUE(cell.fbInstances().isEmpty());
    EXPECT_FALSE(cell.isLabelDisplayOff());
    // Nothing to compare here: the call only has to return without a host to post to.
    cell.reportError(10, QStringLiteral("nothing to report to"));
}

TEST(Element, DiagnosticsReachTheScene)
{
    RecordingScene scene;
    auto *cell = new PlainCellItem(4, 2);
    cell->type = COIL_TYPE;
    // The scene takes ownership, which is why the cell is held by a raw pointer.
    scene.addItem(cell);
    cell->setHost(&scene);
    EXPECT_EQ(cell->displayFormat(), 2);
    ASSERT_EQ(cell->fbInstances().size(), 1);
    EXPECT_EQ(cell->fbInstances().first().instanceName, QStringLiteral("motor1"));
    // The text starts with a blank and names the row before the column, the reverse of the
    // constructor's order.
    EXPECT_EQ(cell->locationText(), QStringLiteral(" Network_3 row:2 col:4"));

    cell->reportError(11, QStringLiteral("Error: limit"));
    cell->reportError(10, QStringLiteral("Error: operand"));
    cell->reportWarning(QStringLiteral("Warning: kept"));
    cell->reportWarning(QStringLiteral("unused pin"));
    ASSERT_EQ(scene.posted.size(), 4u);
    // Code 11 marks the diagnostic as needing a fix in the editor; code 10 below does not.
    EXPECT_TRUE(scene.posted[0].needsEditorFix);
    EXPECT_EQ(scene.posted[0].severity, QStringLiteral("error"));
    EXPECT_EQ(scene.posted[0].typeName, QStringLiteral("COIL_TYPE"));
    EXPECT_EQ(scene.posted[0].networkLabel, QStringLiteral("Network_3"));
    EXPECT_EQ(scene.posted[0].row, 2);
    EXPECT_EQ(scene.posted[0].column, 4);
    EXPECT_FALSE(scene.posted[1].needsEditorFix);
    EXPECT_EQ(scene.posted[2].text, QStringLiteral("Warning: kept"));
    // The prefix is added only where the text lacks one: "Warning: kept" passes unchanged, "unused
    // pin" gains "warning: ".
    EXPECT_EQ(scene.posted[3].text, QStringLiteral("warning: unused pin"));
    EXPECT_EQ(scene.posted[3].code, 0);
}
