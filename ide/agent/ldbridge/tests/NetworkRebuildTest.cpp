// A ladder network of the editor rebuilt from LD AI JSON: the forms it
// reads, what it refuses, where the cells land and what a refusal leaves.
#include "BridgeFixture.h"

#include <agent/ldbridge/LdAiRebuild.h>
#include <ladder/cells/Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/NetworkScene.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <PrintQt.h>

namespace {

// Compact output keeps the test input on one line; fromUtf8 matches the UTF-8 bytes that toJson
// produces.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Puts logic_st and elements at the top level, which is what marks the single-network form; hybrid
// nests the same two keys inside the branches of each network.
QJsonObject single(const QString &logic, const QJsonArray &elements = QJsonArray())
{
    return QJsonObject{{"network", "Network_1"}, {"logic_st", logic}, {"elements", elements}};
}

// The outer list has one entry per network and the inner one an entry per branch: {{"A"}, {"B"}}
// gives two networks of one branch, {{"A", "B"}} one network of two.
QJsonObject hybrid(const QList<QStringList> &networks)
{
    QJsonArray list;
    for (const QStringList &branches : networks) {
        QJsonArray items;
        for (const QString &logic : branches)
            items.append(QJsonObject{{"logic_st", logic}, {"elements", QJsonArray()}});
        list.append(QJsonObject{{"branches", items}});
    }
    return QJsonObject{{"networks", list}};
}

// Works on the first network of the main program and the scene that shows it, so each test can
// rebuild the ladder and then read the cells back from the same scene.
class NetworkRebuild : public BridgeFixture
{
protected:
    void SetUp() override
    {
        BridgeFixture::SetUp();
        declare(QStringLiteral("Fixture"), {{"a", "INT", "D10"}, {"b", "INT", "D11"}, {"c", "INT", "D12"},
                                            {"k", "INT", "D13"}, {"m", "INT", "D14"}, {"q", "REAL", "D16"}});
        network = main->networkList().first()->network();
        scene = sceneShowing(network);
    }
    LdAiRebuildResult rebuild(const QString &text) { return rebuildLadderFromLdAiJson(network, text, nullptr); }
    // "TYPE@col,row operand" of each cell, in row and column order.
    QStringList cells() const
    {
        // Sorting a copy leaves the scene's own element order alone, and the expected lists need
        // not follow the order in which the rebuild creates its cells.
        QList<Element *> sorted = scene->elementList;
        std::sort(sorted.begin(), sorted.end(), [](const Element *x, const Element *y) {
            return x->row != y->row ? x->row < y->row : x->col < y->col;
        });
        QStringList texts;
        // value(0) yields an empty text for a cell without operands, where indexing an empty list
        // would be out of range.
        for (const Element *e : sorted)
            texts << QStringLiteral("%1@%2,%3 %4")
                         .arg(elementTypeName(e->type))
                         .arg(e->col)
                         .arg(e->row)
                         .arg(e->operands().value(0));
        return texts;
    }

    LadderNetwork *network = nullptr;
    LDScene *scene = nullptr;
};

} // namespace

TEST_F(NetworkRebuild, RefusesWhatIsNotLdAiJsonAndLeavesTheNetwork)
{
    // A ladder has to be in place first: against an empty network, the comparison after each
    // refusal could not show that the old cells survive.
    ASSERT_TRUE(rebuild(json(single("Y0 := X0;"))).ok);
    const QStringList before = cells();
    // The array is well-formed JSON, so the parser has no error to tell and the text says so; it
    // is refused for not being an object. A blank logic_st and a lone _tmp1 assignment get past
    // the parser and fail later, because no cell comes of them.
    const struct
    {
        const char *name;
        QString text;
        QString message;
    } cases[] = {
        {"a JSON array", "[1, 2]", "Invalid LD AI JSON: no error occurred"},
        {"not JSON", "{", "Invalid LD AI JSON: unterminated object"},
        {"logic_st alone", json(QJsonObject{{"logic_st", "Y0 := X0;"}}),
         "JSON has neither LD AI logic_st nor Hybrid IR networks"},
        {"an empty logic_st", json(single("  ")), "No elements produced from JSON"},
        {"only named conditions", json(single("_tmp1 := X0;")), "No elements produced from JSON"},
        {"a forbidden loop", json(single("WHILE X0 DO END_WHILE;")),
         "LD-Safe ST parse error:\n[LD-Safe ST] WHILE is forbidden"},
        {"a call that is no target", json(single("Nope(X0);")),
         "LD-Safe ST parse error:\n[LD-Safe ST] call target 'NOPE' not found (not a user FC, standard instruction, or "
         "declared FB instance)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const LdAiRebuildResult result = rebuild(c.text);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(cells(), before);
    }
    scene->locked = true;
    const LdAiRebuildResult locked = rebuild("{");
    EXPECT_FALSE(locked.ok);
    EXPECT_EQ(locked.message, "Current network is read-only") << "refused before the JSON is read";
    scene->locked = false;
    EXPECT_EQ(rebuildLadderFromLdAiJson(nullptr, "{}", nullptr).message, "No ladder scene");
}

TEST_F(NetworkRebuild, HybridIrNetworksFollowEachOtherInTheOneNetwork)
{
    // The keys of both forms are put into one object. Y5 and X5 turn up in no expected cell, which
    // shows that the top-level logic_st is ignored once networks is there.
    QJsonObject both = hybrid({{"Y0 := X0;"}, {"Y1 := X1;"}});
    both.insert("logic_st", "Y5 := X5;");
    both.insert("elements", QJsonArray());
    EXPECT_FALSE(isSingleNetworkLdAiJson(both)) << "with networks, the object is Hybrid IR";
    const LdAiRebuildResult result = rebuild(json(both));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(cells(), QStringList({"LD_TYPE@0,0 X0", "COIL_TYPE@1,0 Y0", "LD_TYPE@0,2 X1", "COIL_TYPE@1,2 Y1"}))
        << "each group two rows below the last";
    // The second group sits on row 2 with row 1 empty between the two, so the rows in use are 0 to
    // 2.
    EXPECT_EQ(scene->rowCount, 3);

    // Fewer rows afterwards: the spare ones go.
    ASSERT_TRUE(rebuild(json(single("Y0 := X0;"))).ok);
    EXPECT_EQ(scene->rowCount, 1);
}

TEST_F(NetworkRebuild, TemporariesNumberOnAcrossBranchesAndAgainInEachNetwork)
{
    // One context serves both builds below, so the second call meets the temporaries that the
    // first one declared.
    LdAiBuildContext context = contextFor(main);
    QStringList errors;
    // Each sum needs one intermediate: a + b goes into _ldc0, then _ldc0 - c into k. The second
    // branch takes _ldc1 and does not overwrite _ldc0.
    const QJsonObject network = hybrid({{"k := a + b - c;", "m := a + b - c;"}})["networks"].toArray().at(0).toObject();
    EXPECT_EQ(buildIlFromHybridNetwork(network, &context, &errors),
              QStringList({"LD SM0", "ADD a b _ldc0", "SUB _ldc0 c k", "ADD a b _ldc1", "SUB _ldc1 c m"}));
    // The numbering starts at _ldc0 again for the next network, and the variables already declared
    // are used again. That is why two builds leave two rows in the variable table and not four.
    EXPECT_EQ(buildIlFromHybridNetwork(network, &context, &errors),
              QStringList({"LD SM0", "ADD a b _ldc0", "SUB _ldc0 c k", "ADD a b _ldc1", "SUB _ldc1 c m"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList({"_ldc0=D100", "_ldc1=D101"}));

    // A parse error fails the rebuild; later networks are still read.
    QJsonObject bad = hybrid({{"WHILE a DO END_WHILE;"}, {"Y1 := X1;"}});
    // Qt's JSON containers are values, so networks and second are copies. A change has to be
    // written back at each level, with replace here and insert further down, or bad would keep its
    // old content.
    QJsonArray networks = bad["networks"].toArray();
    QJsonObject second = networks.at(1).toObject();
    second.insert("branches", QJsonArray{QJsonObject{{"logic_st", "IF X1 THEN SET(Y1); END_IF;"},
                                                     {"elements", QJsonArray{QJsonObject{{"var", "X1"}, {"type", "LDI"}}}}}});
    networks.replace(1, second);
    // A new context starts without element entries, so finding X1 in elementIndex afterwards
    // proves that the second network was read.
    LdAiBuildContext fresh = contextFor(main);
    QStringList parseErrors;
    // The second network yields no lines either, although its statement is well formed, and it
    // adds no error of its own: the list ends with the one message about WHILE.
    for (const QJsonValue &n : networks)
        EXPECT_TRUE(buildIlFromHybridNetwork(n.toObject(), &fresh, &parseErrors).isEmpty());
    EXPECT_EQ(parseErrors, QStringList{"[LD-Safe ST] WHILE is forbidden"});
    EXPECT_EQ(fresh.elementIndex.value("X1").type, "LDI");
    bad.insert("networks", networks);
    EXPECT_EQ(rebuild(json(bad)).message, "LD-Safe ST parse error:\n[LD-Safe ST] WHILE is forbidden");
}

TEST_F(NetworkRebuild, ElementTypesOfTheTwoForms)
{
    // The single form names its types with the _TYPE ending and lists operands; the Hybrid IR
    // below gives a var and a short type such as LDI.
    const QJsonArray exported{QJsonObject{{"id", 1}, {"type", "LDI_TYPE"}, {"operands", QJsonArray{"X1"}}},
                              QJsonObject{{"id", 2}, {"type", "LDP_TYPE"}, {"operands", QJsonArray{"X2"}}}};
    ASSERT_TRUE(rebuild(json(single("IF X1 AND X2 THEN SET(Y0); END_IF;", exported))).ok);
    EXPECT_EQ(cells(), QStringList({"LD_TYPE@0,0 X1", "LDP_TYPE@1,0 X2", "FB_TYPE@2,0 Y0"}))
        << "LDI_TYPE is no normally closed contact, LDP_TYPE an edge";

    QJsonObject ir = hybrid({{"IF X1 AND X2 THEN SET(Y0); END_IF;"}});
    QJsonArray networks = ir["networks"].toArray();
    QJsonObject network = networks.at(0).toObject();
    // insert overwrites the branches that hybrid made with empty elements. X2 gets no entry here,
    // so it is expected as a plain LD_TYPE contact.
    network.insert("branches",
                   QJsonArray{QJsonObject{{"logic_st", "IF X1 AND X2 THEN SET(Y0); END_IF;"},
                                          {"elements", QJsonArray{QJsonObject{{"var", "X1"}, {"type", "LDI"}}}}}});
    networks.replace(0, network);
    ir.insert("networks", networks);
    ASSERT_TRUE(rebuild(json(ir)).ok);
    EXPECT_EQ(cells(), QStringList({"LDI_TYPE@0,0 X1", "LD_TYPE@1,0 X2", "FB_TYPE@2,0 Y0"}));
}

TEST_F(NetworkRebuild, SkeletonsDoNotDependOnRungOrder)
{
    // A copy of one contact stays an assignment under SM0, while the series of two becomes the
    // condition of a TRUE assignment. The same list must come from the swapped text and from two
    // separate networks, so neither order nor form counts.
    const QStringList first = ldAiLogicSkeleton(single("Y0 := X0; Y1 := X1 AND X2;"));
    EXPECT_EQ(first, QStringList({"IF SM0 THEN Y0 := X0; END_IF;", "IF X1 AND X2 THEN Y1 := TRUE; END_IF;"}));
    EXPECT_EQ(ldAiLogicSkeleton(single("Y1 := X1 AND X2; Y0 := X0;")), first);
    EXPECT_EQ(ldAiLogicSkeleton(hybrid({{"Y1 := X1 AND X2;"}, {"Y0 := X0;"}})), first);
}

// A refused network takes back the caller variables it had made.
TEST_F(NetworkRebuild, ARefusalLeavesTheVariableTableAsItWas)
{
    const QStringList before = rowsOf("User Variables 1");
    // Nothing is not declared, so the source type of the conversion cannot be found and the
    // rebuild fails inside an expression that needs a temporary.
    const LdAiRebuildResult result = rebuild(json(single("q := INT_TO_REAL(Nothing) * 2.0;")));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "[LD-Safe ST] INT_TO_REAL(Nothing): source operand is undefined or its type cannot be "
                              "resolved");
    EXPECT_EQ(rowsOf("User Variables 1"), before);
    // The lookup by name asks the project itself, beside the table rows compared above; Wildcard
    // keeps the search from being tied to one type.
    EXPECT_EQ(plc->lookupVar("_cvt0", PLC_DataType(PLC_TypeKind::Wildcard)), nullptr);

    // With a declared source the same statement passes. Its temporary gets number 0 and D100, so
    // the refusal used up neither the name nor the address.
    ASSERT_TRUE(rebuild(json(single("q := INT_TO_REAL(a) * 2.0;"))).ok);
    EXPECT_EQ(rowsOf("User Variables 1"), QStringList{"_cvt0=D100"});
}
