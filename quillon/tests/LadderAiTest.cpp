/*
 * Wires small ladder networks and checks the structured text, the element records and the JSON
 * made from them. The table-driven part runs one path per LogicCase: build fills a fresh network,
 * logicOf translates it, and the text must match to the character. The plain tests after it look
 * at the records and at LdAiJsonExporter, as a returned string and as a file. Tests that need
 * instruction or block names take their PLC from a TestCatalogue; the others pass a null PLC.
 */
#include <quillon/LD_To_AI.h>
#include "LadderNetwork.h"
#include <quillon/LdAiJsonExporter.h>
#include "TestCatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the test table: build wires an empty network, and logic is the exact text the
// translator must give for it.
struct LogicCase
{
    // Becomes part of the gtest name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char *name;
    // A std::function, so that free functions such as buildSeriesRow and the lambdas in the table
    // both fit.
    std::function<void(LadderNetwork &)> build;
    const char *logic;
};

// Runs a whole translation and keeps the logic text alone; the element records are dropped here
// and have their own test below.
QString logicOf(LadderNetwork &net, PLC *plc)
{
    LD_To_AI translator(net.cells, net.points, plc, {});
    return translator.compile().logicSt;
}

// X0, coil-like output cell at the end of one row.
void contactThen(LadderNetwork &n, int type, const QString &mnemonic, const QStringList &operands)
{
    // Point a is the contact's end and the cell's start at once; that shared pointer puts the two
    // in series. The cell gets a null end because nothing follows it.
    Point *a = n.junction(0, 1);
    n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
    n.cell(type, 0, 1, a, nullptr, mnemonic, operands);
}

// The third value of a pin shows in the expected call: Speed with 0 and Mode with 2 are written
// with :=, Done with 1 is written with =>.
QVector<UserCallPin> motorPins()
{
    // En is bound to M0 but must not show up among the call's arguments. Mode has no operand and
    // still keeps its place, as "Mode :=" in the text and as an empty string in the JSON.
    return {{QStringLiteral("En"), QStringLiteral("M0"), 0},
            {QStringLiteral("Speed"), QStringLiteral("D10"), 0},
            {QStringLiteral("Mode"), QString(), 2},
            {QStringLiteral("Done"), QStringLiteral("M5"), 1}};
}

// gtest builds a new fixture for each case, so no case sees a catalogue that another one has
// changed.
class TranslateNetwork : public ::testing::TestWithParam<LogicCase>
{
protected:
    TestCatalogue catalogue;
};

} // namespace

// Both sides are compared by content as standard strings, which lets gtest print readable text
// when they differ.
TEST_P(TranslateNetwork, GivesLogicText)
{
    LadderNetwork net;
    GetParam().build(net);
    EXPECT_EQ(logicOf(net, catalogue.plc()).toStdString(), GetParam().logic);
}

// The name generator at the end turns LogicCase::name into the test's name, so a failing run shows
// which network it was.
INSTANTIATE_TEST_SUITE_P(
    Networks, TranslateNetwork,
    ::testing::Values(
        LogicCase{"series", buildSeriesRow, "Y0 := X0 AND NOT X1;"},
        LogicCase{"parallel_at_rail", buildRailParallel, "Y0 := (X0 OR X1) AND X2;"},
        LogicCase{"coil_at_rail", [](LadderNetwork &n) { n.coil(QStringLiteral("Y0"), 0, 0, n.rail(0)); },
                  "Y0 := TRUE;"},
        LogicCase{"coil_without_operand",
                  [](LadderNetwork &n) { n.cell(COIL_TYPE, 0, 0, n.rail(0), nullptr, QString(), {}); }, ""},
        LogicCase{"rising_edge_set",
                  [](LadderNetwork &n) {
                      // The LDP contact turns X0 into R_EDGE(X0), and the SET mnemonic turns the
                      // assignment of a plain coil into an IF statement around a call.
                      Point *a = n.junction(0, 1);
                      n.contact(LDP_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
                      n.cell(COIL_TYPE, 0, 1, a, nullptr, QStringLiteral("SET"), {QStringLiteral("Y0")});
                  },
                  "IF R_EDGE(X0) THEN SET(Y0); END_IF;"},
        LogicCase{"timer_coil",
                  [](LadderNetwork &n) {
                      // A second operand rules out a plain assignment: T0 and K10 become the
                      // arguments of OUT(T0, K10). The cell has no mnemonic, so the word OUT is
                      // the translator's own.
                      contactThen(n, COIL_TYPE, QString(), {QStringLiteral("T0"), QStringLiteral("K10")});
                  },
                  "IF X0 THEN OUT(T0, K10); END_IF;"},
        LogicCase{"branch_from_one_junction", buildOutputThenChain, "Y0 := X0; Y1 := X0 AND X1;"},
        LogicCase{"inversion_and_edges",
                  [](LadderNetwork &n) {
                      Point *a = n.junction(0, 1);
                      Point *b = n.junction(0, 2);
                      Point *c = n.junction(0, 3);
                      n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
                      n.cell(INV_TYPE, 0, 1, a, b, QString(), {});
                      n.cell(MEP_TYPE, 0, 2, b, c, QString(), {});
                      n.coil(QStringLiteral("Y0"), 0, 3, c);
                  },
                  "Y0 := X0 AND NOT AND MEP;"},
        LogicCase{"compare_contacts",
                  [](LadderNetwork &n) {
                      Point *a = n.junction(0, 1);
                      Point *b = n.junction(0, 2);
                      Point *c = n.junction(0, 3);
                      // The mnemonic is in lower case on purpose of the case: "ldd>=" with D0 and
                      // K1 must still give D0 >= K1.
                      n.cell(CC_TYPE, 0, 0, n.rail(0), a, QStringLiteral("ldd>="), {QStringLiteral("D0"), QStringLiteral("K1")});
                      n.cell(CC_TYPE, 0, 1, a, b, QStringLiteral("FLDD<"), {QStringLiteral("D2"), QStringLiteral("E1.5")});
                      n.cell(CC_TYPE, 0, 2, b, c, QStringLiteral("AND<>"), {QStringLiteral("D4")});
                      n.coil(QStringLiteral("Y0"), 0, 3, c);
                  },
                  "Y0 := D0 >= K1 AND D2 = E1.5 AND D4;"},
        LogicCase{"instruction_with_st_template",
                  [](LadderNetwork &n) {
                      // The catalogue gives TON the template {0}(IN := {1}, PT := {2}); the
                      // operands fill it by position, t1 for {0}, X1 for {1} and T#2s for {2}.
                      contactThen(n, FB_TYPE, QStringLiteral("TON"),
                                  {QStringLiteral("t1"), QStringLiteral("X1"), QStringLiteral("T#2s")});
                  },
                  "IF X0 THEN t1(IN := X1, PT := T#2s); END_IF;"},
        LogicCase{"instruction_without_template",
                  [](LadderNetwork &n) {
                      // MOV is in the catalogue without a template, so the call is the mnemonic
                      // with its operands in order: MOV(K5, D0).
                      contactThen(n, FB_TYPE, QStringLiteral("MOV"), {QStringLiteral("K5"), QStringLiteral("D0")});
                  },
                  "IF X0 THEN MOV(K5, D0); END_IF;"},
        LogicCase{"user_call_box",
                  [](LadderNetwork &n) {
                      Point *a = n.junction(0, 1);
                      n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
                      // With an instance name present, the call is written as motor1 and its
                      // arguments come from the pins; the block path does not appear in the logic
                      // text.
                      n.callBox(0, 1, a, QStringLiteral("motor1"), QStringLiteral("PLC1/FB/Motor Drive"), motorPins());
                  },
                  "IF X0 THEN motor1(Speed := D10, Mode :=, Done => M5); END_IF;"},
        LogicCase{"call_box_without_instance_uses_the_catalogue",
                  [](LadderNetwork &n) {
                      Point *a = n.junction(0, 1);
                      n.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, n.rail(0), a);
                      // No instance and no pins, so the argument names have to come from the
                      // catalogue entry: K0, D0 and K9 meet MN, IN and MX. The fourth operand, D1,
                      // meets the return parameter and is written without a name.
                      TestCallBox *box = n.callBox(0, 1, a, QString(), QStringLiteral("INNER/FC/LIMIT_INT"), {});
                      box->cmd.mnemonic = QStringLiteral("LIMIT_INT");
                      box->cmd.operands = QStringList{QStringLiteral("K0"), QStringLiteral("D0"), QStringLiteral("K9"),
                                                      QStringLiteral("D1")};
                  },
                  "IF X0 THEN LIMIT_INT(MN := K0, IN := D0, MX := K9, D1); END_IF;"}),
    [](const ::testing::TestParamInfo<LogicCase> &info) { return std::string(info.param.name); });

// The cells go in as coil, lower contact, upper contact, so list order differs from grid order.
// Sorted by row and then column they must come out as upper (0,0), coil (0,1), lower (1,0).
TEST(LadderAi, RecordsComeInGridOrderOnePerCell)
{
    LadderNetwork net;
    Point *a = net.junction(0, 1);
    Point *b = net.junction(1, 1);
    Element *coil = net.coil(QStringLiteral("Y0"), 0, 1, a);
    Element *lower = net.contact(LD_TYPE, QStringLiteral("X1"), 1, 0, net.rail(1), b);
    Element *upper = net.contact(LD_TYPE, QStringLiteral("X0"), 0, 0, net.rail(0), a);
    upper->cmd.comment = QStringLiteral("start button");
    // A line cell carries no logic and must give no record: four cells, three elements.
    net.cell(LINE_TYPE, 1, 1, b, b, QString(), {});

    LD_To_AI translator(net.cells, net.points, nullptr, {});
    const LD_To_AI::NetworkResult result = translator.compile();
    EXPECT_EQ(result.name, QStringLiteral("Network"));
    // An ASSERT, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(result.elements.size(), 3);
    EXPECT_EQ(result.elements[0].id, upper->id);
    EXPECT_EQ(result.elements[0].desc, QStringLiteral("start button"));
    EXPECT_EQ(result.elements[1].id, coil->id);
    EXPECT_EQ(result.elements[1].type, QStringLiteral("COIL_TYPE"));
    EXPECT_EQ(result.elements[1].cmd, QStringLiteral("OUT"));
    EXPECT_EQ(result.elements[2].id, lower->id);
    // LadderNetwork::contact sets no mnemonic, so cmd stays empty here, while coil sets OUT.
    EXPECT_TRUE(result.elements[2].cmd.isEmpty());
}

TEST(LadderAiJson, WritesNetworkObject)
{
    TestCatalogue catalogue;
    LadderNetwork net;
    Point *a = net.junction(0, 1);
    // contact() stores a list with one empty string in it; clearing it gives a cell with no
    // operands at all, which is a different input.
    net.contact(LD_TYPE, QString(), 0, 0, net.rail(0), a)->cmd.operands.clear();
    net.callBox(0, 1, a, QStringLiteral("motor1"), QStringLiteral("PLC1/FB/Motor Drive"), motorPins());

    // An empty name falls back to "Network", and the indented form ends with a line break; the
    // compact form further down holds none.
    const QString indented =
        LdAiJsonExporter::exportFromLDAsJson(net.cells, net.points, catalogue.plc(), QString(), true, {});
    EXPECT_TRUE(indented.endsWith(QLatin1Char('\n')));
    const QString compact =
        LdAiJsonExporter::exportFromLDAsJson(net.cells, net.points, catalogue.plc(), QStringLiteral("Network_2"), false, {});
    EXPECT_FALSE(compact.contains(QLatin1Char('\n')));

    const QJsonObject object = QJsonDocument::fromJson(indented.toUtf8()).object();
    EXPECT_EQ(object.value(QStringLiteral("network")).toString(), QStringLiteral("Network"));
    EXPECT_EQ(QJsonDocument::fromJson(compact.toUtf8()).object().value(QStringLiteral("network")).toString(),
              QStringLiteral("Network_2"));
    // The contact without an operand adds no condition, which leaves TRUE in front of the call.
    EXPECT_EQ(object.value(QStringLiteral("logic_st")).toString(),
              QStringLiteral("IF TRUE THEN motor1(Speed := D10, Mode :=, Done => M5); END_IF;"));
    const QJsonArray elements = object.value(QStringLiteral("elements")).toArray();
    ASSERT_EQ(elements.size(), 2);
    const QJsonObject contact = elements[0].toObject();
    // QJsonObject::keys() returns sorted keys, hence the alphabetical list. An exact match also
    // proves that empty fields, such as cmd and desc of this contact, are left out.
    EXPECT_EQ(contact.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("operands"), QStringLiteral("type")}));
    EXPECT_TRUE(contact.value(QStringLiteral("operands")).toArray().isEmpty());
    const QJsonObject box = elements[1].toObject();
    EXPECT_EQ(box.value(QStringLiteral("instName")).toString(), QStringLiteral("motor1"));
    // The type name is the last part of the block path with its space replaced: "PLC1/FB/Motor
    // Drive" gives Motor_Drive.
    EXPECT_EQ(box.value(QStringLiteral("fbTypeName")).toString(), QStringLiteral("Motor_Drive"));
    EXPECT_EQ(box.value(QStringLiteral("cmd")).toString(), QStringLiteral("Motor_Drive"));
    // paramNames and operands run in parallel, so an unbound pin must stay in both: index 1 is
    // Mode here and an empty string in operands.
    EXPECT_EQ(box.value(QStringLiteral("paramNames")).toArray(),
              QJsonArray::fromStringList({QStringLiteral("Speed"), QStringLiteral("Mode"), QStringLiteral("Done")}));
    EXPECT_EQ(box.value(QStringLiteral("operands")).toArray(),
              QJsonArray::fromStringList({QStringLiteral("D10"), QString(), QStringLiteral("M5")}));
}

TEST(LadderAiJson, EmptyNetworkAndFileOutput)
{
    QList<Element *> none;
    QList<Point *> noPoints;
    // The compact form has its keys in alphabetical order and no line break at the end, so
    // trimmed() takes the one off the expected text.
    EXPECT_EQ(LdAiJsonExporter::exportFromLDAsJson(none, noPoints, nullptr, QString(), false, {}),
              QStringLiteral("{\"elements\":[],\"logic_st\":\"\",\"network\":\"Network\"}\n").trimmed());

    LadderNetwork net;
    net.coil(QStringLiteral("Y0"), 0, 0, net.rail(0));
    QTemporaryDir dir;
    // The temporary folder is new and has no missing/folder in it, so the writer has to create
    // both levels before it can open the file.
    const QString path = dir.filePath(QStringLiteral("missing/folder/net.json"));
    ASSERT_TRUE(LdAiJsonExporter::writeJsonFileFromLD(net.cells, net.points, nullptr, QStringLiteral("Network_1"),
                                                      path, false, {}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("logic_st")).toString(),
              QStringLiteral("Y0 := TRUE;"));
    // A path that ends in a slash names a folder, so no file can be opened and the call must
    // report false.
    EXPECT_FALSE(LdAiJsonExporter::writeJsonFileFromLD(net.cells, net.points, nullptr, QString(),
                                                       dir.filePath(QStringLiteral("net.json/")), false, {}));
}
