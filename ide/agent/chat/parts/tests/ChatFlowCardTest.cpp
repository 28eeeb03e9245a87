// The flow-chart card: the layout of call graphs and state machines, the
// error view, and a click on a node that opens its frame.
#include <agent/chat/parts/ChartFlowLayout.h>
#include <agent/chat/parts/FlowChartCardWidget.h>

#include <PrintQt.h>
#include <TestScreenshots.h>
#include <gtest/gtest.h>

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace ChartRichRenderer;

namespace {

// Uses EXPECT because ASSERT needs a function that returns void. After a failed parse the caller
// still gets whatever the parser left in the spec.
FlowSpec specOf(const QString &json)
{
    FlowSpec spec;
    EXPECT_TRUE(parseFlowSpec(json, &spec));
    return spec;
}

// Builds a chain in which each node leads to the next: count 3 gives n0, n1 and n2 with the edges
// n0 to n1 and n1 to n2. The nodes carry ids only.
QString chainJson(const char *type, int count)
{
    QStringList nodes;
    QStringList edges;
    for (int i = 0; i < count; ++i) {
        nodes << QStringLiteral("{\"id\":\"n%1\"}").arg(i);
        if (i > 0)
            edges << QStringLiteral("{\"from\":\"n%1\",\"to\":\"n%2\"}").arg(i - 1).arg(i);
    }
    // One arg call with all three strings replaces the markers in a single pass, so inserted text
    // is never searched for markers.
    return QStringLiteral("{\"type\":\"%1\",\"nodes\":[%2],\"edges\":[%3]}")
        .arg(QLatin1String(type), nodes.join(','), edges.join(','));
}

// The click test relies on the order here: node 0 has a path and node 3 has none. The edges m to
// p, p to a and a to m form a loop. In the raw string the doubled backslash reaches the spec as a
// backslash and the letter n, which becomes a line break only when the label is normalized.
const QString kCallGraph = R"({"type":"call_graph","title":"Calls of Main","nodes":[
    {"id":"m","label":"Main","path":"PLC0/Main"},{"id":"p","label":"PumpControl","path":"PLC0/PumpControl"},
    {"id":"v","label":"ValveControl","path":"PLC0/ValveControl"},{"id":"a","label":"Alarm\\nhandling"}],
    "edges":[{"from":"m","to":"p","label":"cyclic"},{"from":"m","to":"v"},{"from":"p","to":"a"},{"from":"a","to":"m"}]})";
// Four states with loops back to idle. The chart is taller than the height allowed for four nodes,
// which the tests of the view's height depend on.
const QString kStateMachine = R"({"type":"state_machine","title":"Pump states","nodes":[
    {"id":"idle","label":"Idle"},{"id":"start","label":"Starting"},{"id":"run","label":"Running"},
    {"id":"fault","label":"Fault"}],"edges":[{"from":"idle","to":"start","label":"level low"},
    {"from":"start","to":"run"},{"from":"run","to":"idle","label":"level high"},{"from":"start","to":"fault"},
    {"from":"run","to":"fault"},{"from":"fault","to":"idle","label":"reset"}]})";

} // namespace

TEST(FlowLayout, TwoNodesCallingEachOtherTakeRanksAndTheBackEdgeRunsBelowOnLaneZero)
{
    const FlowSpec spec = specOf(R"({"nodes":[{"id":"a"},{"id":"b"}],"edges":[{"from":"a","to":"b"},{"from":"b","to":"a"}]})");
    const FlowChartLayout layout = ChartFlowLayout::layOut(spec);
    // The edge from b back to a must not raise the rank of a, or a loop would have no first
    // column.
    EXPECT_EQ(layout.ranks, (QVector<int>{0, 1}));
    ASSERT_EQ(layout.edges.size(), 2);
    // Element 0 is where the path starts; elements 1 and 2 are the two ends of its level stretch,
    // 22 below the lower box.
    const QPainterPath &back = layout.edges[1].path;
    const qreal laneY = qMax(layout.boxes[0].bottom(), layout.boxes[1].bottom()) + 22;
    EXPECT_DOUBLE_EQ(back.elementAt(1).y, laneY);
    EXPECT_DOUBLE_EQ(back.elementAt(2).y, laneY);
    // The tail gives the arrow head its direction, and for this edge it lies 10 below the box the
    // edge returns to.
    EXPECT_DOUBLE_EQ(layout.edges[1].tail.y(), layout.boxes[0].bottom() + 10);
    EXPECT_LT(layout.boxes[0].right(), layout.boxes[1].left());
}

TEST(FlowLayout, ThreeStateEdgesLeaveOneNodeTwelvePixelsApart)
{
    const FlowSpec spec = specOf(R"({"type":"state_machine","nodes":[{"id":"s"},{"id":"a"},{"id":"b"},{"id":"c"}],
        "edges":[{"from":"s","to":"a"},{"from":"s","to":"b"},{"from":"s","to":"c"}]})");
    const FlowChartLayout layout = ChartFlowLayout::layOut(spec);
    ASSERT_EQ(layout.edges.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const QPointF start = layout.edges[k].path.elementAt(0);
        EXPECT_DOUBLE_EQ(start.y(), layout.boxes[0].bottom());
        // For k = 0, 1 and 2 the offsets are -12, 0 and 12, so the group stays centred under the
        // box.
        EXPECT_DOUBLE_EQ(start.x(), layout.boxes[0].center().x() + (k - 1) * 12);
    }
}

TEST(FlowLayout, BoxesAndViewsKeepTheirSizes)
{
    // One node each for the smallest box, a line too long for the widest box, and a label of three
    // lines.
    const FlowSpec spec = specOf(R"({"nodes":[{"id":"A"},{"id":"x","label":")" + QString(120, 'W') +
                                 R"("},{"id":"y","label":"one\\ntwo\\nthree"}]})");
    const FlowChartLayout layout = ChartFlowLayout::layOut(spec);
    EXPECT_EQ(layout.boxes[0].width(), 160);
    EXPECT_EQ(layout.boxes[0].height(), 48);
    EXPECT_LE(layout.boxes[1].width(), 240);
    EXPECT_GT(layout.boxes[1].width(), 230) << "an elided line nearly fills the widest box";
    // 216 is the widest box of 240 less the 24 the card keeps free beside the text.
    EXPECT_TRUE(ChartFlowLayout::elideNodeLabel(spec.nodes[1].label, 216).endsWith(QChar(0x2026)));
    EXPECT_GT(layout.boxes[2].height(), layout.boxes[0].height());
    EXPECT_EQ(ChartFlowLayout::elideNodeLabel("a\\nb", 216), "a\nb");
    // A blank label still gets a visible sign.
    EXPECT_EQ(ChartFlowLayout::elideNodeLabel("  ", 216), "?");

    // Heights grow in steps with the node count. Five and six states lie on either side of one
    // step, as do six and seven nodes of a call graph.
    const struct
    {
        const char *type;
        int nodes;
        int height;
    } views[]{{"state_machine", 5, 360}, {"state_machine", 6, 480}, {"state_machine", 9, 560},
              {"call_graph", 6, 280},    {"call_graph", 7, 380},    {"call_graph", 13, 460}};
    for (const auto &v : views) {
        SCOPED_TRACE(std::string(v.type) + " " + std::to_string(v.nodes));
        EXPECT_EQ(ChartFlowLayout::viewHeightForNodes(specOf(chainJson(v.type, v.nodes))), v.height);
    }
}

TEST(FlowChartCard, AClickOnANodeReportsItsFramePath)
{
    FlowChartCardWidget card;
    card.setFlowJson(kCallGraph);
    card.setAvailableWidth(760);
    card.resize(780, card.height());
    card.show();
    // The click positions below are mapped through the view, so its final geometry must be in
    // place first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(card.findChild<QLabel *>()->text(), "Calls of Main");

    QSignalSpy opened(&card, &FlowChartCardWidget::nodeActivated);
    // A second layout of the same spec gives the boxes the card has drawn, so their centres can
    // serve as click targets.
    const FlowChartLayout layout = ChartFlowLayout::layOut(card.spec());
    QGraphicsView *view = card.graphView();
    // A graphics view receives its mouse events on the viewport, and mapFromScene answers in
    // viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(layout.boxes[0].center()));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toString(), "PLC0/Main");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(layout.boxes[3].center()));
    EXPECT_EQ(opened.count(), 1) << "a node without a path is inert";
    QuorvantisTest::keepScreenshot(&card, "chat/flow-call-graph.png");
}

TEST(FlowChartCard, AStateMachineIsDrawnInRows)
{
    FlowChartCardWidget card;
    card.setFlowJson(kStateMachine);
    card.setAvailableWidth(560);
    card.resize(580, card.height());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // The drawing is higher than this, so the view stops at the limit for four nodes and scrolls.
    EXPECT_EQ(card.graphView()->height(), 360);
    const FlowChartLayout layout = ChartFlowLayout::layOut(card.spec());
    EXPECT_LT(layout.boxes[0].bottom(), layout.boxes[1].top());
    QuorvantisTest::keepScreenshot(&card, "chat/flow-state-machine.png");
}

// A chart shows within the card, as tall as it is up to the height of its node count, and scrolls
// only the way it does not fit.
TEST(FlowChartCard, TheViewFitsTheChartWithinTheCard)
{
    // The flags sideways and down say which scroll bar must appear at the given width. The same
    // call graph is used at 800 and at 500 to show that width alone brings on the horizontal bar.
    const struct
    {
        const char *name;
        QString json;
        int width;
        bool sideways;
        bool down;
    } cases[]{
        {"two-nodes", R"({"nodes":[{"id":"Main"},{"id":"Pump"}],"edges":[{"from":"Main","to":"Pump"}]})", 650, false,
         false},
        {"call-graph", kCallGraph, 800, false, false},
        {"narrow-call-graph", kCallGraph, 500, true, false},
        {"state-machine", kStateMachine, 560, false, true},
        {"long-chain", chainJson("call_graph", 8), 650, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FlowChartCardWidget card;
        card.setFlowJson(c.json);
        card.setAvailableWidth(c.width);
        card.resize(c.width, card.height());
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        QGraphicsView *view = card.graphView();
        const QSize content = ChartFlowLayout::layOut(card.spec()).content.toSize();
        const int most = ChartFlowLayout::viewHeightForNodes(card.spec());
        // QRect::right() is left + width - 1. In a card 650 wide the view starts at 10 and is 630
        // wide, so its right is 639 against a limit of 640.
        EXPECT_LE(view->geometry().right(), card.width() - 10) << "the view stays inside the card's margin";
        EXPECT_EQ(view->horizontalScrollBar()->isVisible(), c.sideways);
        EXPECT_EQ(view->verticalScrollBar()->isVisible(), c.down);
        EXPECT_LE(view->height(), most);
        // A chart that scrolls down is higher than its view, so only the others can leave a gap.
        // There the view may exceed the chart by the horizontal bar and no more.
        if (!c.down) {
            EXPECT_LE(view->height() - content.height(), c.sideways ? view->horizontalScrollBar()->height() : 0)
                << "no empty space below the chart";
        }
        QuorvantisTest::keepScreenshot(&card, QStringLiteral("chat/flow-fit-%1.png").arg(c.name));
    }
}

TEST(FlowChartCard, AvailableWidthIsAtLeast80AndTheSameWidthDrawsNothingAgain)
{
    FlowChartCardWidget card;
    card.setFlowJson(kCallGraph);
    // Raised to 80, which differs from the initial 400, so this call draws the scene again before
    // an item is marked.
    card.setAvailableWidth(50);
    EXPECT_EQ(card.availableWidth(), 80);
    QGraphicsItem *marked = card.scene()->items().first();
    // The mark lives on the item itself, so it is lost as soon as the scene is cleared and filled
    // anew.
    marked->setData(0, QStringLiteral("kept"));
    card.setAvailableWidth(80);
    EXPECT_EQ(card.scene()->items().first()->data(0).toString(), "kept");
    // A really new width replaces the items, and none of the new ones carries the mark.
    card.setAvailableWidth(300);
    for (QGraphicsItem *item : card.scene()->items())
        EXPECT_TRUE(item->data(0).isNull());
    // The scene keeps the full size of the chart although the card is far narrower: nothing is
    // scaled.
    EXPECT_EQ(card.scene()->sceneRect().size(), ChartFlowLayout::layOut(card.spec()).content);
}

TEST(FlowChartCard, ABrokenDocumentShowsTheMessageAndTheRawText)
{
    FlowChartCardWidget card;
    // The blanks around the document are trimmed before it is stored, as the raw text checked
    // below shows.
    card.setFlowJson(R"(  {"title":"Pump","version":1,"type":"tree","nodes":[]}  )");
    EXPECT_EQ(card.graphView(), nullptr);
    const QList<QLabel *> labels = card.findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), "Flow chart") << "the title is read after the type";
    EXPECT_EQ(labels[1]->text(), "Field \"type\" must be \"call_graph\" or \"state_machine\".");
    EXPECT_EQ(card.findChild<QPlainTextEdit *>()->toPlainText(), R"({"title":"Pump","version":1,"type":"tree","nodes":[]})");

    // Here the type is left out and the nodes are at fault, so the parser has already read the
    // title when it stops.
    card.setFlowJson(R"({"title":"Pump","nodes":"none"})");
    // The replaced widgets wait for deferred deletion and no event loop runs here. Without this
    // call the old labels would still be found, ahead of the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card.findChildren<QLabel *>().first()->text(), "Pump");
    card.setFlowJson(kStateMachine);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card.findChild<QPlainTextEdit *>(), nullptr);
    // The same card recovers from an error: a valid document brings the drawing back.
    EXPECT_NE(card.graphView(), nullptr);
}
