// The flow-chart document: what the parser accepts, mends and refuses.
#include <agent/chat/flow/ChartFlowSpec.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QStringList>

using namespace ChartRichRenderer;

namespace {

// A count of 2 gives the ids n0 and n1, the ends that edgesJson refers to.
QString nodesJson(int count)
{
    QStringList nodes;
    for (int i = 0; i < count; ++i)
        nodes << QStringLiteral("{\"id\":\"n%1\"}").arg(i);
    return nodes.join(QLatin1Char(','));
}

// Repeats one and the same edge, so the edge limit is tested with duplicates, and at least two
// nodes are needed beside it.
QString edgesJson(int count)
{
    QStringList edges;
    for (int i = 0; i < count; ++i)
        edges << QStringLiteral("{\"from\":\"n0\",\"to\":\"n1\"}");
    return edges.join(QLatin1Char(','));
}

} // namespace

TEST(FlowSpec, DocumentsAreAcceptedOrRefusedWithTheFirstBrokenRule)
{
    const QString twoNodes = R"("nodes":[{"id":"a"},{"id":"b"}])";
    // The limits are inclusive: 80 nodes and 120 edges pass, one more of either is refused. Nodes
    // with neither id nor label are dropped, so a list of nothing else gives the same message as
    // an empty one.
    const struct
    {
        const char *title;
        QString json;
        QString error; // empty: valid
        // The default lets a row leave out the type, which is also what a document without a type
        // must yield.
        QString type = QStringLiteral("call_graph");
    } cases[]{
        {"no version and no type", "{" + twoNodes + "}", ""},
        {"a type in capitals with a hyphen", R"({"type":"CALL-GRAPH",)" + twoNodes + "}", ""},
        {"a type with a blank", R"({"type":"call graph",)" + twoNodes + "}", ""},
        {"a state machine without the underscore", R"({"type":"StateMachine",)" + twoNodes + "}", "",
         "state_machine"},
        {"version as numeric text", R"({"version":" 1 ",)" + twoNodes + "}", ""},
        {"version 2", R"({"version":2,)" + twoNodes + "}", "Unsupported or missing version (expected 1)."},
        {"version as an object", R"({"version":{},)" + twoNodes + "}", "Unsupported or missing version (expected 1)."},
        {"an unknown type", R"({"type":"tree",)" + twoNodes + "}",
         "Field \"type\" must be \"call_graph\" or \"state_machine\"."},
        {"no nodes", R"({"nodes":[]})", "Field \"nodes\" must be a non-empty array."},
        {"only nodes without id and label", R"({"nodes":[{"path":"PLC0/Main"}]})",
         "Field \"nodes\" must be a non-empty array."},
        {"a node that is not an object", R"({"nodes":[{"id":"a"},3]})", "Each node must be a JSON object."},
        {"81 nodes", "{\"nodes\":[" + nodesJson(81) + "]}", "Too many nodes (max 80)."},
        {"80 nodes", "{\"nodes\":[" + nodesJson(80) + "]}", ""},
        {"121 edges", "{\"nodes\":[" + nodesJson(2) + "],\"edges\":[" + edgesJson(121) + "]}", "Too many edges (max 120)."},
        {"120 edges", "{\"nodes\":[" + nodesJson(2) + "],\"edges\":[" + edgesJson(120) + "]}", ""},
        {"edges as text", "{" + twoNodes + R"(,"edges":"a->b"})", "Field \"edges\" must be an array."},
        {"edges null", "{" + twoNodes + R"(,"edges":null})", ""},
        {"JSON followed by prose", "{" + twoNodes + "} and that is the whole program.", ""},
        {"a byte-order mark before the document", QChar(0xFEFF) + QStringLiteral(" {") + twoNodes + "}", ""},
        {"prose alone", "the program calls Main", "Invalid JSON: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        FlowSpec spec;
        QString error;
        const bool ok = parseFlowSpec(c.json, &spec, &error);
        EXPECT_EQ(ok, c.error.isEmpty()) << error.toStdString();
        if (c.error.isEmpty()) {
            // Whatever the spelling in the document, the spec holds version 1 and the type in its
            // one normalized form.
            EXPECT_EQ(spec.version, 1);
            EXPECT_EQ(spec.type, c.type);
        } else {
            // A prefix is enough, because the JSON parser's own wording follows "Invalid JSON: ".
            EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        }
    }
}

TEST(FlowSpec, NodesGetUniqueIdsAndEdgesNeedKnownEnds)
{
    FlowSpec spec;
    // Five nodes go in and four come out, since the last has an empty id and label. Of the four
    // edges, the one to the unknown "ghost" and the bare number 5 are skipped without failing the
    // document, whereas a node that is not an object would be refused.
    ASSERT_TRUE(parseFlowSpec(R"({"title":" Calls ","nodes":[
        {"id":"a","label":"First\\nline","path":"PLC0/Main"},{"id":"a","label":"Second"},{"label":"Only label"},
        {"id":7},{"label":"","id":""}],
        "edges":[{"from":"a","to":"Only label","label":"go"},{"from":"a","to":"ghost"},5,{"from":"a_2","to":"7"}]})",
                              &spec));
    EXPECT_EQ(spec.title, "Calls");
    ASSERT_EQ(spec.nodes.size(), 4);
    EXPECT_EQ(spec.nodes[0].id, "a");
    EXPECT_EQ(spec.nodes[0].path, "PLC0/Main");
    // The second "a" gets a suffix, and the last edge can refer to it by that new id.
    EXPECT_EQ(spec.nodes[1].id, "a_2");
    EXPECT_EQ(spec.nodes[2].id, "Only label");
    EXPECT_EQ(spec.nodes[3].id, "7");
    // The number 7 becomes text, and the id stands in for the absent label.
    EXPECT_EQ(spec.nodes[3].label, "7");
    ASSERT_EQ(spec.edges.size(), 2);
    EXPECT_EQ(spec.edges[0].from, "a");
    EXPECT_EQ(spec.edges[0].label, "go");
    EXPECT_EQ(spec.edges[1].from, "a_2");
    // The spec keeps the label as written; the line break appears only through normalizeLabelText.
    EXPECT_EQ(normalizeLabelText(spec.nodes[0].label), "First\nline");
}

TEST(FlowSpec, ScalarsBecomeText)
{
    // A value this close to a whole number is written without decimals, so a numeric id does not
    // pick up rounding noise.
    EXPECT_EQ(jsonScalarToText(QJsonValue(3.0000000001)), "3");
    EXPECT_EQ(jsonScalarToText(QJsonValue(2.5)), "2.5");
    EXPECT_EQ(jsonScalarToText(QJsonValue(true)), "true");
    EXPECT_EQ(jsonScalarToText(QJsonValue(QStringLiteral("  x "))), "x");
    // Null gives empty text, not the word null.
    EXPECT_EQ(jsonScalarToText(QJsonValue(QJsonValue::Null)), "");
    FlowSpec spec;
    QString error;
    // A null output is reported through the error string, even though the document itself would be
    // refused too.
    EXPECT_FALSE(parseFlowSpec("{}", nullptr, &error));
    EXPECT_EQ(error, "internal error: null output");
}
