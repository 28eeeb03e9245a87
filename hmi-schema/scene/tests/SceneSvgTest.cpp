// Scene drawings: the safety test, node ids, the drivers property, easing,
// the driver edits and the animation freeze.

#include <hmi-schema/scene/SceneSvg.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

using namespace Hmi;

namespace {

// Supplies the root element and default namespace, so a case holds just the markup it is about.
QByteArray svgOf(const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">" + body + "</svg>";
}

// The value of an attribute of the element with the id, from serialised SVG.
QString attr(const QByteArray &svg, const QString &id, const QString &name)
{
    const QString text = QString::fromUtf8(svg);
    // The [^>]* parts keep the match inside one tag, and the id is escaped so that it is compared
    // literally, blanks included.
    const QRegularExpression element(QStringLiteral("<[^>]*\\bid=\"%1\"[^>]*>").arg(QRegularExpression::escape(id)));
    // With no such element the captured tag is empty, the next match fails too, and the result is
    // "<absent>": a missing element and a missing attribute read the same.
    const QString tag = element.match(text).captured(0);
    // The blank required before the name keeps "x" from matching inside cx="70.000". The name goes
    // into the pattern unescaped, so pass plain attribute names.
    const QRegularExpression a(QStringLiteral("\\s%1=\"([^\"]*)\"").arg(name));
    const QRegularExpressionMatch m = a.match(tag);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<absent>");
}

SceneDriverValue value(const char *node, const char *map, double v, bool on = false, double min = 0, double max = 100)
{
    SceneDriverValue r;
    r.node = QString::fromLatin1(node);
    r.map = QString::fromLatin1(map);
    r.value = v;
    r.on = on;
    r.min = min;
    r.max = max;
    return r;
}

} // namespace

// Runs the safety test over a table of documents and compares both the verdict and the exact
// message, so rewording a message in the library breaks this test.
TEST(SceneSvg, SafetyTest)
{
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    // The 6 is the length of "</svg>". The padding brings the document to exactly 524288 bytes
    // (512 * 1024), the largest size that passes; the next row adds one blank and is refused.
    QByteArray exact = head + QByteArray(524288 - head.size() - 6, ' ') + "</svg>";
    ASSERT_EQ(exact.size(), 524288);
    // Rows come in pairs around a border. "<SVG>" passes, so the root name ignores case;
    // "xonclick" passes where "onclick" fails, so a handler must start the attribute name; "#a"
    // and data: references pass where http:, // and file: fail, whatever the quotes or blanks
    // around them.
    const struct
    {
        QByteArray svg;
        const char *error; // null when safe
    } cases[] = {
        {exact, nullptr},
        {exact + " ", "SVG is larger than 512 KB"},
        {"<SVG></SVG>", nullptr},
        {"<html/>", "Not an SVG document"},
        {svgOf("<rect onclick=\"f()\"/>"), "SVG must not contain event handlers"},
        {svgOf("<rect\tONLOAD = 'f()'/>"), "SVG must not contain event handlers"},
        {svgOf("<rect xonclick=\"f()\"/>"), nullptr},
        {svgOf("<use href=\"#a\"/><image xlink:href=\"data:image/png;base64,AAAA\"/>"), nullptr},
        {svgOf("<image HREF = \" http://example.com/a.png\"/>"), "SVG must not reference external files"},
        {svgOf("<use xlink:href='//host/a.svg#x'/>"), "SVG must not reference external files"},
        {svgOf("<use href=\"file:/etc/passwd\"/>"), "SVG must not reference external files"},
        {svgOf("<script>alert(1)</script>"), "SVG must not contain script, style sheets, or foreignObject"},
        {svgOf("<a href=\"JavaScript:go()\"/>"), "SVG must not contain script, style sheets, or foreignObject"},
        {svgOf("<foreignobject/>"), "SVG must not contain script, style sheets, or foreignObject"},
        {"<?xml-stylesheet href=\"a.css\"?>" + svgOf(""), "SVG must not contain script, style sheets, or foreignObject"},
        // The test reads the raw text: a comment counts too.
        {svgOf("<!-- <script> -->"), "SVG must not contain script, style sheets, or foreignObject"},
    };
    for (const auto &c : cases) {
        // A preset text shows whether the call wrote to the error: after a pass it must still be
        // there.
        QString error = QStringLiteral("untouched");
        const bool safe = sceneSvgIsSafe(c.svg, &error);
        // Only the first 80 bytes are printed, because two of the documents are half a megabyte
        // long.
        EXPECT_EQ(safe, c.error == nullptr) << c.svg.left(80).constData();
        EXPECT_EQ(error, c.error ? QString::fromLatin1(c.error) : QStringLiteral("untouched")) << c.svg.left(80).constData();
    }
    // An empty document is refused, and the error argument may be left out.
    EXPECT_FALSE(sceneSvgIsSafe(QByteArray()));
}

// Covers reading ids from a drawing, parsing the drivers property in the forms it may arrive in,
// and the small name helpers.
TEST(SceneSvg, NodeIdsAndDriverProperty)
{
    // Ids are trimmed, listed once in document order, and dropped when blank; the attribute name
    // ignores case. Three spellings of "pump" therefore give one entry, and ID="blade" is found.
    EXPECT_EQ(sceneSvgNodeIds(svgOf("<g id=\"pump\"><rect id=\"pump\"/><circle id=\" pump \"/><path ID=\"blade\"/>"
                                    "<rect id=\"  \"/></g>")),
              QStringList({"pump", "blade"}));
    // The wrong closing tag makes this document malformed, yet the ids read before that point are
    // still returned.
    EXPECT_EQ(sceneSvgNodeIds(svgOf("<g id=\"a\"/><g id=\"b\"></x>")), QStringList({"a", "b"}));
    // Lists are compared in order, so moving a map name fails here as well as adding one.
    EXPECT_EQ(sceneAllowedMaps(), QStringList({"height", "width", "x", "y", "opacity", "spin", "swap"}));

    // The text is wrapped in an array and its first entry taken, so one helper serves objects and
    // arrays alike.
    auto json = [](const char *text) { return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0); };
    // The property may be JSON itself or a string that holds JSON. Here the string has blanks
    // around an empty array, which is no driver and no failure.
    EXPECT_TRUE(parseSceneDrivers(QJsonValue(QStringLiteral(" [] "))).isEmpty());
    EXPECT_TRUE(parseSceneDrivers(QJsonArray()).isEmpty());
    // One bare object inside a string yields nothing, while the object passed directly below
    // yields a driver.
    EXPECT_TRUE(parseSceneDrivers(QJsonValue(QStringLiteral("{\"node\":\"a\"}"))).isEmpty());
    EXPECT_TRUE(parseSceneDrivers(QJsonValue(42)).isEmpty());

    // A blank "var" gives way to "varName", the node is trimmed, the map is put in lower case, and
    // the absent range becomes 0 to 100.
    const QVector<SceneDriver> blade = parseSceneDrivers(json("{\"node\":\" blade \",\"varName\":\"Speed\",\"var\":\" \",\"map\":\"SPIN\"}"));
    ASSERT_EQ(blade.size(), 1);
    EXPECT_EQ(blade[0].node, QStringLiteral("blade"));
    EXPECT_EQ(blade[0].var, QStringLiteral("Speed"));
    EXPECT_EQ(blade[0].map, QStringLiteral("spin"));
    EXPECT_EQ(blade[0].min, 0);
    EXPECT_EQ(blade[0].max, 100);

    // A max that is not above min becomes min + 1, so the range never has zero width: 5 and 5 give
    // a max of 6. The unreadable min "x" counts as 0, which lifts the max of -4 to 1.
    const QVector<SceneDriver> same = parseSceneDrivers(QJsonValue(QStringLiteral("[{\"node\":\"a\",\"min\":5,\"max\":5},"
                                                                                  "{\"node\":\"b\",\"min\":\"x\",\"max\":-4}]")));
    ASSERT_EQ(same.size(), 2);
    EXPECT_EQ(same[0].max, 6);
    EXPECT_EQ(same[1].min, 0);
    EXPECT_EQ(same[1].max, 1);

    // Of four array entries one survives: a map alone is enough in an array, while a number, a
    // node that is not a string and an empty object are dropped.
    const QVector<SceneDriver> onlyMap = parseSceneDrivers(json("[{\"map\":\"x\"}, 3, {\"node\":7}, {}]"));
    ASSERT_EQ(onlyMap.size(), 1);
    EXPECT_EQ(onlyMap[0].map, QStringLiteral("x"));
    // Outside an array the same map-only object is not taken as a driver, but an object with a
    // variable is.
    EXPECT_TRUE(parseSceneDrivers(json("{\"map\":\"x\"}")).isEmpty());
    EXPECT_EQ(parseSceneDrivers(json("{\"var\":\"V\"}")).size(), 1);

    EXPECT_TRUE(sceneIsAllowedMap(QStringLiteral(" Opacity ")));
    EXPECT_FALSE(sceneIsAllowedMap(QStringLiteral("scale")));
    // An identifier may hold letters beyond ASCII and have blanks around it; a dot inside it or
    // nothing but blanks fails.
    EXPECT_TRUE(sceneIsPlainIdentifier(QStringLiteral(" Tank_1温度 ")));
    EXPECT_FALSE(sceneIsPlainIdentifier(QStringLiteral("a.b")));
    EXPECT_FALSE(sceneIsPlainIdentifier(QStringLiteral("  ")));
    // Prefix and name are trimmed before they are joined, so no blank ends up inside the variable
    // name.
    EXPECT_EQ(sceneFullVarName(QStringLiteral(" P1_ "), QStringLiteral(" Speed ")), QStringLiteral("P1_Speed"));
}

// Checks the mapping of a value to 0..1 and the easing over time. The easing calls share one
// state, so their order and times matter.
TEST(SceneSvg, NormaliseAndEase)
{
    EXPECT_EQ(sceneNormalize(50, 0, 100), 0.5);
    // Values outside the range are held at its ends instead of running past 1 or below 0.
    EXPECT_EQ(sceneNormalize(150, 0, 100), 1);
    EXPECT_EQ(sceneNormalize(-3, 0, 100), 0);
    // NaN becomes 0, so it cannot reach the drawing as an attribute value.
    EXPECT_EQ(sceneNormalize(std::nan(""), 0, 100), 0);
    // With min equal to max there is nothing to divide by. The result is then 0 or 1: the value 3
    // gives 1 although it lies below 5, and 0 gives 0.
    EXPECT_EQ(sceneNormalize(3, 5, 5), 1);
    EXPECT_EQ(sceneNormalize(0, 5, 5), 0);

    SceneSmoothState s;
    const QString key = QStringLiteral("level/height");
    // The first call for a key has nothing to ease from and returns its target at once.
    EXPECT_EQ(sceneSmooth(&s, key, 0, 0, 250), 0);
    // The target changes to 1 at 1000 ms, so the 250 ms start here and the value is still 0. At
    // 1125 ms half the time is gone, giving 0.5; at 1200 ms it is 200 / 250 = 0.8.
    EXPECT_DOUBLE_EQ(sceneSmooth(&s, key, 1, 1000, 250), 0);
    EXPECT_DOUBLE_EQ(sceneSmooth(&s, key, 1, 1125, 250), 0.5);
    EXPECT_DOUBLE_EQ(sceneSmooth(&s, key, 1, 1200, 250), 0.8);
    // A new target restarts from the value reached.
    EXPECT_DOUBLE_EQ(sceneSmooth(&s, key, 0, 1200, 250), 0.8);
    // Half of the 250 ms from 1200 ms on: 0.8 falling to 0 stands at 0.4.
    EXPECT_DOUBLE_EQ(sceneSmooth(&s, key, 0, 1325, 250), 0.4);
    // Long after the end the value rests on the target and does not overshoot.
    EXPECT_DOUBLE_EQ(sceneSmooth(&s, key, 0, 9000, 250), 0);
    // Without a state there is no easing, and the target comes back directly.
    EXPECT_EQ(sceneSmooth(nullptr, key, 0.7, 0, 250), 0.7);
}

// Each row renders one element with one driver value and reads back one attribute, so a map that
// edits two attributes needs two rows.
TEST(SceneSvg, DriverEdits)
{
    // Height 40 at 0.25 becomes 10, and y moves from 10 to 10 + 40 - 10 = 40, which keeps the
    // lower edge at 50. A position is the old one plus the fraction of the range width: x 5 with
    // 0.5 of 10..30 gives 5 + 10 = 15. A height with a unit stays as written, and a path, having
    // no x, gets no transform either.
    const struct
    {
        const char *label;
        QByteArray body;
        SceneDriverValue v;
        // Milliseconds, which count for spin: a node that is on with value 0 stands at 180 degrees
        // after 1000 ms, while 0.25 of a 0..360 range gives 90 degrees at that same moment.
        quint64 t;
        const char *attribute;
        // The text must match to the last digit: lengths and opacity have three decimals, angles
        // two, and the fixed opacity of swap is "0.35". "<absent>" means that the attribute is
        // gone or never was there.
        const char *expected;
    } cases[] = {
        {"height", "<rect id=\"n\" y=\"10\" height=\"40\"/>", value("n", "height", 0.25), 0, "height", "10.000"},
        {"height moves y", "<rect id=\"n\" y=\"10\" height=\"40\"/>", value("n", "height", 0.25), 0, "y", "40.000"},
        {"height with a unit", "<rect id=\"n\" height=\"40px\"/>", value("n", "height", 0.25), 0, "height", "40px"},
        {"width", "<rect id=\"n\" width=\"40\"/>", value("n", "width", 0.5), 0, "width", "20.000"},
        {"x on cx", "<circle id=\"n\" cx=\"20\"/>", value("n", "x", 0.5), 0, "cx", "70.000"},
        {"x on x", "<rect id=\"n\" x=\"5\"/>", value("n", "x", 0.5, false, 10, 30), 0, "x", "15.000"},
        {"x on a path", "<path id=\"n\" d=\"M0 0\"/>", value("n", "x", 0.5), 0, "transform", "<absent>"},
        {"x on a group", "<g id=\"n\" transform=\"scale(2)\"/>", value("n", "x", 0.5), 0, "transform",
         "translate(50.000 0.000) scale(2)"},
        {"y on a group", "<g id=\"n\" transform=\"translate(10 5)\"/>", value("n", "y", 0.25), 0, "transform",
         "translate(10.000 25.000)"},
        {"x 0 keeps the rest", "<g id=\"n\" transform=\"translate(10 5) scale(2)\"/>", value("n", "x", 0), 0, "transform",
         "scale(2)"},
        {"x 0 removes", "<g id=\"n\" transform=\"translate(10 5)\"/>", value("n", "x", 0), 0, "transform", "<absent>"},
        {"spin speed", "<g id=\"n\"/>", value("n", "spin", 0, true, 0, 1), 1000, "transform", "rotate(180.00)"},
        {"spin off", "<g id=\"n\"/>", value("n", "spin", 0, false, 0, 1), 1000, "transform", "rotate(0.00)"},
        {"spin angle", "<rect id=\"n\" x=\"0\" y=\"0\" width=\"20\" height=\"10\"/>", value("n", "spin", 0.25, false, 0, 360),
         1000, "transform", "rotate(90.00 10.00 5.00)"},
        {"spin keeps its centre", "<g id=\"n\" transform=\"scale(1) rotate(30 50 50)\" cx=\"1\" cy=\"1\"/>",
         value("n", "spin", 0.5, false, 0, 360), 0, "transform", "scale(1) rotate(180.00 50.00 50.00)"},
        {"spin about the origin", "<g id=\"n\" transform-origin=\"12px, 8px\"/>", value("n", "spin", 0.5, false, 0, 360), 0,
         "transform", "rotate(180.00 12.00 8.00)"},
        {"opacity", "<g id=\"n\"/>", value("n", "opacity", 0.4), 0, "opacity", "0.400"},
        {"swap off", "<g id=\"n\"/>", value("n", "swap", 1, false), 0, "opacity", "0.35"},
        {"swap on", "<g id=\"n\"/>", value("n", "swap", 1, true), 0, "opacity", "<absent>"},
        {"blank id", "<rect id=\" n \" height=\"40\"/>", value("n", "height", 0.25), 0, "height", "40"},
    };
    for (const auto &c : cases) {
        const QByteArray out = sceneRender(svgOf(c.body), {c.v}, c.t);
        // One row has an element whose id has blanks around it. The driver for "n" must not reach
        // it, so the lookup uses the raw id and expects the height 40 unchanged.
        const QString id = QString::fromUtf8(c.body).contains(QLatin1String("\" n \"")) ? QStringLiteral(" n ") : QStringLiteral("n");
        EXPECT_EQ(attr(out, id, QString::fromLatin1(c.attribute)), QString::fromLatin1(c.expected)) << c.label << ": " << out.constData();
    }
    const QByteArray unchanged = svgOf("<rect id=\"a\"/>");
    // With no driver and no animation the bytes come back identical, not merely equivalent.
    EXPECT_EQ(sceneRender(unchanged, {}, 5), unchanged);
    EXPECT_EQ(sceneRender(QByteArray(), {value("a", "x", 1)}, 5), QByteArray());
    // The rect is never closed. A drawing that cannot be parsed is returned as it came, without a
    // partial edit.
    const QByteArray broken = "<svg><rect id=\"a\" x=\"1\"></svg>";
    EXPECT_EQ(sceneRender(broken, {value("a", "x", 1)}, 5), broken);
}

// Asks, without rendering, whether a map would have an effect on a node.
TEST(SceneSvg, ProbeAnswersPerMap)
{
    // The zero width and zero height are deliberate: a fraction of 0 is still 0, so such a driver
    // changes nothing. The group has no position attributes but can be moved by its transform, and
    // the circle has cx but no cy.
    const QByteArray svg = svgOf("<rect id=\"r\" x=\"1\" height=\"10\" width=\"0\"/><path id=\"p\" d=\"M0 0\"/>"
                                 "<g id=\"g\"/><circle id=\"c\" cx=\"3\"/><rect id=\"h0\" height=\"0\"/>");
    const struct
    {
        const char *node;
        const char *map;
        // Opacity, spin and swap work even on the path, which x and height cannot change. Node and
        // map are trimmed and the map ignores case; an unknown map, an unknown node and an empty
        // id give false.
        bool changes;
    } cases[] = {
        {"r", "height", true},  {"h0", "height", false}, {"p", "height", false}, {"r", "width", false},
        {"r", "x", true},       {"c", "x", true},        {"c", "y", false},      {"g", "y", true},
        {"p", "x", false},      {"p", "opacity", true},  {"p", "spin", true},    {"p", "swap", true},
        {" r ", " HEIGHT ", true}, {"r", "scale", false}, {"missing", "opacity", false}, {"", "opacity", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sceneDriverChangesNode(svg, QString::fromLatin1(c.node), QString::fromLatin1(c.map)), c.changes)
            << c.node << " " << c.map;
    EXPECT_FALSE(sceneDriverChangesNode(QByteArray(), QStringLiteral("r"), QStringLiteral("x")));
}

// Rendering at a moment turns animations into plain attributes of the parent. The test also covers
// clock values and what rewriting does to the rest of the document.
TEST(SceneSvg, AnimationFreeze)
{
    const QByteArray moving = svgOf("<g id=\"n\"><rect width=\"4\" height=\"4\"/>"
                                    "<animate attributeName=\"x\" values=\"28;118;28\" dur=\"2.5s\" %REPEAT%/></g>");
    // replace() edits in place, so each variant starts from its own copy of the template.
    const QByteArray indefinite = QByteArray(moving).replace("%REPEAT%", "repeatCount=\"indefinite\"");
    const QByteArray once = QByteArray(moving).replace("%REPEAT%", "");
    // Values are spread evenly: 28;118;28 over 2500 ms has two legs of 1250 ms, so 625 ms is
    // halfway, (28 + 118) / 2 = 73. With keyTimes honoured, that row would give 25 at 1000 ms, not
    // 30.
    const struct
    {
        const char *label;
        QByteArray svg;
        // Wide enough for a clock in milliseconds since 1970; the "finished long ago" time does
        // not fit in 32 bits.
        quint64 t;
        const char *attribute;
        // A rotation replaces one already there or is appended after the other transforms, while a
        // translation goes in front. Scale and colour animations are removed without a trace on
        // the parent. Before its begin time, or with an unreadable duration, an animation shows
        // its first value.
        const char *expected;
    } cases[] = {
        {"625 ms", indefinite, 625, "x", "73.000"},
        {"1250 ms", indefinite, 1250, "x", "118.000"},
        {"second cycle", indefinite, 2500 + 625, "x", "73.000"},
        {"finished", once, 2500, "x", "28.000"},
        {"finished long ago", once, 1766000000000ull, "x", "28.000"},
        {"keyTimes ignored",
         svgOf("<g id=\"n\"><animate attributeName=\"x\" values=\"0;30;60;90\" keyTimes=\"0;0.4;0.7;1\" dur=\"3s\" "
               "repeatCount=\"indefinite\"/></g>"),
         1000, "x", "30.000"},
        {"rotate", svgOf("<g id=\"n\" transform=\"rotate(10)\"><animateTransform attributeName=\"transform\" type=\"rotate\" "
                         "from=\"0 50 50\" to=\"360 50 50\" dur=\"4s\" repeatCount=\"indefinite\"/></g>"),
         1000, "transform", "rotate(90.00 50.00 50.00)"},
        {"rotate appended", svgOf("<g id=\"n\" transform=\"scale(2)\"><animateTransform attributeName=\"transform\" "
                                  "type=\"rotate\" from=\"0\" to=\"360\" dur=\"4s\" repeatCount=\"indefinite\"/></g>"),
         1000, "transform", "scale(2) rotate(90.00)"},
        {"rotate about cx cy", svgOf("<circle id=\"n\" cx=\"5\" cy=\"6\"><animateTransform attributeName=\"transform\" "
                                     "from=\"0\" to=\"360\" dur=\"4s\" repeatCount=\"indefinite\"/></circle>"),
         1000, "transform", "rotate(90.00 5.00 6.00)"},
        {"translate in front", svgOf("<g id=\"n\" transform=\"scale(2)\"><animateTransform attributeName=\"transform\" "
                                     "type=\"translate\" values=\"0 0;10 20\" dur=\"2s\" repeatCount=\"indefinite\"/></g>"),
         1000, "transform", "translate(5.000 10.000) scale(2)"},
        {"scale removed", svgOf("<g id=\"n\"><animateTransform attributeName=\"transform\" type=\"scale\" from=\"1\" to=\"2\" "
                                "dur=\"2s\" repeatCount=\"indefinite\"/></g>"),
         1000, "transform", "<absent>"},
        {"colour removed", svgOf("<g id=\"n\"><animateColor attributeName=\"fill\" from=\"#000000\" to=\"#FFFFFF\" dur=\"2s\"/></g>"),
         1000, "fill", "<absent>"},
        {"begin 2s", svgOf("<g id=\"n\"><animate attributeName=\"x\" from=\"10\" to=\"20\" begin=\"2s\" dur=\"1s\"/></g>"),
         1999, "x", "10.000"},
        {"begin 2s, later", svgOf("<g id=\"n\"><animate attributeName=\"x\" from=\"10\" to=\"20\" begin=\"2s\" dur=\"1s\"/></g>"),
         2500, "x", "15.000"},
        {"click clock", svgOf("<g id=\"n\"><animate attributeName=\"x\" from=\"10\" to=\"20\" dur=\"click\"/></g>"),
         500, "x", "10.000"},
    };
    for (const auto &c : cases) {
        // No drivers are passed, so any change in the output comes from the animations alone.
        const QByteArray out = sceneRender(c.svg, {}, c.t);
        EXPECT_EQ(attr(out, QStringLiteral("n"), QString::fromLatin1(c.attribute)), QString::fromLatin1(c.expected))
            << c.label << ": " << out.constData();
        // The prefix also covers animateTransform and animateColor; no animation element may be
        // left to run on its own.
        EXPECT_FALSE(out.toLower().contains("<animate")) << c.label;
    }

    // A bare number counts as seconds. Hours, colon forms and words give 0, and 1.0005 s, which is
    // 1000.5 ms, is rounded up to 1001.
    const struct
    {
        const char *clock;
        qint64 ms;
    } clocks[] = {{"500ms", 500}, {"0.5s", 500}, {"0.5", 500}, {"+0.5s", 500}, {"1min", 60000},
                  {"click", 0},   {"", 0},       {"1:30", 0},  {"2h", 0},      {" 1.0005S ", 1001}};
    for (const auto &c : clocks)
        EXPECT_EQ(sceneClockMs(QString::fromLatin1(c.clock)), c.ms) << c.clock;

    const QByteArray decorated =
        "<?xml version=\"1.0\"?><!DOCTYPE svg><!-- note --><svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use id=\"u\" xlink:href=\"#a\"/><text>A &amp; B</text>"
        "<g><animate attributeName=\"x\" from=\"0\" to=\"1\" dur=\"1s\"/></g></svg>";
    // This drawing holds an animation, so it is parsed and written anew: the comment and the
    // DOCTYPE go, while escaped text survives.
    const QByteArray frozen = sceneFreezeAnimations(decorated, 0);
    EXPECT_FALSE(frozen.contains("note"));
    EXPECT_FALSE(frozen.contains("DOCTYPE"));
    // Pins the written form: the namespace is repeated on the element and xlink:href becomes a
    // plain href.
    EXPECT_TRUE(frozen.contains("<use xmlns=\"http://www.w3.org/2000/svg\" id=\"u\" href=\"#a\"/>")) << frozen.constData();
    EXPECT_TRUE(frozen.contains("A &amp; B"));
    EXPECT_TRUE(frozen.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // Freezing and rendering both hand back malformed input byte for byte, as they do text that is
    // no XML at all.
    const QByteArray broken = "<svg><animate attributeName=\"x\" from=\"0\" to=\"1\" dur=\"1s\"></svg>";
    EXPECT_EQ(sceneFreezeAnimations(broken, 0), broken);
    EXPECT_EQ(sceneRender(broken, {}, 0), broken);
    EXPECT_EQ(sceneFreezeAnimations("plain text", 0), QByteArray("plain text"));
}

TEST(SceneSvg, HostileDrawingsEndQuickly)
{
    // Deep nesting and nested entities both stay under the size limit and pass the safety test.
    QByteArray deep = "<svg xmlns=\"http://www.w3.org/2000/svg\"><animate attributeName=\"x\" dur=\"1s\"/>";
    // 70000 pairs of 3 and 4 bytes make 490000 bytes, just under the size limit.
    for (int i = 0; i < 70000; ++i)
        deep += "<g>";
    for (int i = 0; i < 70000; ++i)
        deep += "</g>";
    deep += "</svg>";
    QByteArray entities = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    QByteArray prev = "a";
    // Nine names, each standing for ten of the one before: "&j;" would unfold to a thousand
    // million copies of "a".
    for (const char *name : {"b", "c", "d", "e", "f", "g", "h", "i", "j"}) {
        entities += QByteArray("<!ENTITY ") + name + " \"" + QByteArray("&" + prev + ";").repeated(10) + "\">";
        // Set after the entity is written, so that each one refers to its predecessor and not to
        // itself.
        prev = name;
    }
    entities += "]><svg xmlns=\"http://www.w3.org/2000/svg\"><text id=\"t\">&j;</text>"
                "<animate attributeName=\"x\" dur=\"1s\"/></svg>";
    for (const QByteArray &svg : {deep, entities}) {
        ASSERT_TRUE(sceneSvgIsSafe(svg));
        QElapsedTimer timer;
        timer.start();
        const QByteArray out = sceneRender(svg, {value("t", "opacity", 1)}, 500);
        // Either the drawing comes back untouched or the output stays below 4 MB, so the entities
        // were not unfolded in full.
        EXPECT_TRUE(out == svg || out.size() < 4 * 1024 * 1024);
        // Results are dropped; these two calls just have to return on such input.
        sceneSvgNodeIds(svg);
        sceneDriverChangesNode(svg, QStringLiteral("t"), QStringLiteral("opacity"));
    }
}
