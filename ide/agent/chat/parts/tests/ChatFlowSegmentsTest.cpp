// Flow charts inside a reply: which replies hold one, how a reply is cut into
// prose and charts, and the check the turn exit gate makes.
#include <agent/chat/flow/ChartFlowSegments.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace ChartRichRenderer;

namespace {

// A smallest valid chart without a version. Its text is compared literally with the segments, so
// the splitter must hand it on unchanged.
const QString kChart = R"({"type":"call_graph","nodes":[{"id":"m","label":"Main"}]})";
const QString kState = R"({"type":"state_machine","nodes":[{"id":"idle"},{"id":"run"}]})";

FlowSegment text(const QString &t)
{
    return {FlowSegment::Text, t, false};
}

// fenced is true for a corvid-flow fence, and false for a chart found in a json fence or in
// running text.
FlowSegment flow(const QString &t, bool fenced)
{
    return {FlowSegment::Flow, t, fenced};
}

} // namespace

TEST(FlowSegments, RepliesAreCutIntoProseAndChartsInOrder)
{
    const QString jsonFence = "```json\n{\"a\":1}\n```";
    // The expected segments show the rules: fence lines are dropped, prose is trimmed, and blank
    // lines between two fences give no segment. In the nested case only the inner object is a
    // chart, so the outer braces remain as prose.
    const struct
    {
        const char *title;
        QString reply;
        QVector<FlowSegment> segments;
    } cases[]{
        {"a fence in capitals", "```CORVID-FLOW\n" + kChart + "\n```", {flow(kChart, true)}},
        {"blanks before the word", "```  corvid-flow\n" + kChart + "\n```", {flow(kChart, true)}},
        {"a longer language word is no flow fence", "```corvid-flowx\nabc\n```", {text("```corvid-flowx\nabc\n```")}},
        {"prose, fence, prose, fence", "Intro\n```corvid-flow\n" + kChart + "\n```\nMiddle\n```corvid-flow\n" + kState + "\n```",
         {text("Intro"), flow(kChart, true), text("Middle"), flow(kState, true)}},
        {"blank lines between two fences", "```corvid-flow\n" + kChart + "\n```\n  \n\n```corvid-flow\n" + kState + "\n```",
         {flow(kChart, true), flow(kState, true)}},
        {"an unclosed fence takes the rest", "See:\n```corvid-flow\n{\"nodes\":\n[{\"id\":\"a\"}]}\nlast line",
         {text("See:"), flow("{\"nodes\":\n[{\"id\":\"a\"}]}\nlast line", true)}},
        {"a json fence with a chart", "Here\n```json\n" + kChart + "\n```", {text("Here"), flow(kChart, false)}},
        {"a json fence with other JSON stays prose", "Here\n" + jsonFence + "\nend", {text("Here\n" + jsonFence + "\nend")}},
        {"a bare chart splits its paragraph", "It calls " + kChart + " from the task.",
         {text("It calls"), flow(kChart, false), text("from the task.")}},
        {"a chart nested in another object", "{\"wrap\":" + kChart + "}", {text("{\"wrap\":"), flow(kChart, false), text("}")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const QVector<FlowSegment> segments = splitFlowSegments(c.reply);
        // The loop indexes both lists, so a different count has to end the test here.
        ASSERT_EQ(segments.size(), c.segments.size());
        for (int i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].kind, c.segments[i].kind) << i;
            EXPECT_EQ(segments[i].text, c.segments[i].text) << i;
            EXPECT_EQ(segments[i].fenced, c.segments[i].fenced) << i;
        }
    }
}

TEST(FlowSegments, ContainsFlowChartNeedsAFenceOrAParsableObject)
{
    EXPECT_TRUE(containsFlowChart("x\n```corvid-flow\n{}\n```"));
    EXPECT_TRUE(containsFlowChart("in a sentence ```corvid-flow"));
    // This json fence counts although its nodes value is no array; the same words in a plain
    // sentence below do not.
    EXPECT_TRUE(containsFlowChart("```json\n{\"nodes\":1} call_graph\n```"));
    // The search goes on past an object that is no chart.
    EXPECT_TRUE(containsFlowChart("text {\"x\":1} then " + kChart));
    EXPECT_FALSE(containsFlowChart("Write \"nodes\" and the type call_graph into the document."));
    // The object is complete JSON, but a chart with an empty node list does not parse.
    EXPECT_FALSE(containsFlowChart("{\"nodes\":[], \"type\":\"call_graph\"}"));
    // The first 30 characters end at the opening bracket of the node list, so the object never
    // closes.
    EXPECT_FALSE(containsFlowChart(kChart.left(30)));
    // The schema words match in either case.
    EXPECT_TRUE(mentionsFlowSchema("\"NODES\" STATE_MACHINE"));
}

TEST(FlowSegments, ValidateFlowFencesNamesWhatToMend)
{
    // The marker inside a sentence fails because it announces a chart without giving one. In the
    // last row the first fence is valid, which shows that the check does not stop there.
    const struct
    {
        const char *title;
        QString reply;
        QString error; // empty: passes
    } cases[]{
        {"no flow block", "The pump runs while the level is low.", ""},
        {"a valid fence", "Here\n```corvid-flow\n" + kChart + "\n```", ""},
        {"a valid bare chart", "Here " + kChart, ""},
        {"an empty fence body", "```corvid-flow\n```", "Invalid JSON: "},
        {"the marker in a sentence", "I put it in a ```corvid-flow block.",
         "Malformed ```corvid-flow fence: put JSON between ```corvid-flow and ```."},
        {"the second of two fences broken", "```corvid-flow\n" + kChart + "\n```\n```corvid-flow\n{\"version\":3}\n```",
         "Unsupported or missing version (expected 1)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // A marker value, so a passing reply can be shown to leave the caller's string alone.
        QString error = QStringLiteral("untouched");
        const bool ok = validateFlowFences(c.reply, &error);
        EXPECT_EQ(ok, c.error.isEmpty());
        if (ok) {
            EXPECT_EQ(error, "untouched");
        } else {
            // Only the start is compared, as the text after "Invalid JSON: " comes from the JSON
            // parser.
            EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        }
    }
    // The error pointer may be left out.
    EXPECT_FALSE(validateFlowFences("```corvid-flow\n```"));
}

TEST(FlowSegments, ExtractJsonObjectAtSkipsBracesInStrings)
{
    QString object;
    int next = 0;
    // The string value holds both braces and an escaped quote. Counting braces without tracking
    // strings would end the object at the wrong place.
    const QString textWithObject = R"(pre {"a":"}\"{","b":{"c":1}} post)";
    ASSERT_TRUE(extractJsonObjectAt(textWithObject, 0, &object, &next));
    EXPECT_EQ(object, R"({"a":"}\"{","b":{"c":1}})");
    // next points just past the closing brace: the object starts at 4 and is 24 long, so next is
    // 28.
    EXPECT_EQ(textWithObject.mid(next), " post");
    // Neither an object that never closes nor text without a brace yields a result.
    EXPECT_FALSE(extractJsonObjectAt("{\"a\":1", 0, &object, &next));
    EXPECT_FALSE(extractJsonObjectAt("none", 0, &object, &next));
}
