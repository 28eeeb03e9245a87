/*
 * Checks that a cut-off tool call yields the same screen content whichever way it is read. Screens
 * built from plain and stray widgets are wrapped as tool arguments, cut, and passed to
 * salvageTruncatedToolArgs; the result must equal what tolerantReading gets from
 * TolerantJsonScanner alone. PlainJsonPrefix is also tested by itself: closedObject shortens a cut
 * text to valid JSON or gives up with an empty string, and endsCut tells whether something is
 * still open.
 */
#include <agent/AgentV2Util.h>
#include <agent/util/PlainJsonPrefix.h>
#include <agent/util/TolerantJsonScanner.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace AgentV2Util;

namespace {

// Widgets with every kind of value: escapes, text beyond Latin-1, numbers the
// two parsers could read apart, literals, nested objects and arrays, and a
// group with "elements" of its own.
const QStringList kPlainWidgets{
    R"({"id":"b1","type":"button","x":0,"y":-3,"w":1.5,"h":-0.25,"on":true,"off":false,"tag":null})",
    R"({ "id" : "t1" , "text" : "say \"hi\"\\ \/ \b\f\n\r\t \u00e9 \ud83d\ude00 \u0041" })",
    "{\"id\":\"t2\",\"text\":\"caf\u00e9 \U0001F600 \u4e2d\",\"scale\":1.0,\"big\":123456789012345}",
    R"({"id":"g1","type":"group","elements":[{"id":"in1","style":{"font":{"size":12,"bold":true}}}],"pts":[[1,2],[3],[]]})",
    "{\n  \"id\": \"l1\",\n\t\"type\": \"label\",\r\n  \"style\": {}, \"rows\": [ ]\n}",
    R"({"id":"m1","type":"meter","min":-10,"max":100.125,"marks":[0,25.5,50,-75],"colors":{"low":"#0f0","high":"#f00"}})",
};

// Each strays from plain JSON in one way the tolerant scanner still reads.
const QStringList kStrayWidgets{
    R"({"id":"e1","v":1e3})",
    R"({"id":"e2","v":12345678901234567890,"w":9007199254740993})",
    R"({"id":"e3","v":1,})",
    R"({"id":"e4",,"v":1})",
    R"({"id":"e5" "v":1})",
    R"("not a widget")",
    "{\"id\":\"e7\",\u00a0\"v\":1}",
    R"({"id":"e8","v":"\x"})",
    R"({"id":"e9","v":+1})",
    R"({"id":"e10","v":01})",
    R"({"id":"e11","v":1.})",
};

// The id comes before the widgets so that cuts inside them still have a screenId, without which
// salvage must fail. Members follow the array too, so cuts also fall after it has closed.
QString screenText(const QStringList &widgets, const QString &separator)
{
    return R"({"screenId":"Home","background":"#fff","size":[800,480],"elements":[)" + widgets.join(separator)
           + R"(],"description":"main page","kind":"page"})";
}

QString escapedForString(QString text)
{
    // Backslashes are doubled first. In the other order the backslash added before a quote would
    // itself be doubled, and the quote would end the string early.
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
}

// What the tolerant scanner alone reads from a cut screen write.
QJsonObject tolerantReading(const QString &arguments)
{
    QString screen = contentStringValue(arguments);
    if (screen.trimmed().isEmpty())
        screen = contentObjectText(arguments);
    QJsonObject read;
    const int brace = screen.indexOf(QLatin1Char('{'));
    // The scanner's verdict is ignored because a cut text is expected to be incomplete; lenient
    // mode keeps the widgets that closed before the cut. With no brace the result stays empty.
    if (brace >= 0)
        TolerantJsonScanner(screen, brace).parseObject(&read, true);
    return read;
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(PlainJsonPrefix, SalvageAtEveryCutGivesWhatTheTolerantScannerReads)
{
    QStringList screens;
    for (const QString &separator : {QStringLiteral(","), QStringLiteral(" ,\n ")})
        screens << screenText(kPlainWidgets, separator);
    // The stray widget stands between two plain ones, so cuts fall before, inside and after the
    // point where the text stops being plain.
    for (const QString &stray : kStrayWidgets)
        screens << screenText({kPlainWidgets.at(0), stray, kPlainWidgets.at(3)}, QStringLiteral(","));
    screens << QStringLiteral(R"({"screenId":"Deep","elements":[{"id":"d","v":)") + QString(300, QLatin1Char('['));

    int plainCuts = 0;
    for (const QString &screen : screens) {
        const QString prefix = QStringLiteral(R"({"path":"HMI_1/screens/Home","content":)");
        for (const QString &whole : {prefix + screen + QLatin1Char('}'), prefix + QLatin1Char('"') + escapedForString(screen) + QStringLiteral("\"}")}) {
            for (int cut = prefix.size() + 1; cut < whole.size(); ++cut) {
                const QString arguments = whole.left(cut);
                const QJsonObject expected = tolerantReading(arguments);
                QJsonObject salvaged;
                const bool ok = salvageTruncatedToolArgs(arguments, &salvaged);
                EXPECT_EQ(ok, expected.contains(QStringLiteral("screenId"))) << arguments.toStdString();
                // Compared as variants too: integers past 2^53 print alike but hold other values.
                const QJsonObject content = salvaged.value(QStringLiteral("content")).toObject();
                if (ok) {
                    EXPECT_TRUE(content.toVariantMap() == expected.toVariantMap()) << arguments.toStdString();
                    EXPECT_EQ(compact(content), compact(expected)) << arguments.toStdString();
                }
                if (ok && !PlainJsonPrefix::closedObject(arguments, prefix.size()).isEmpty())
                    ++plainCuts;
            }
        }
    }
    // Most cuts of the plain screens took the strict parser's way.
    EXPECT_GT(plainCuts, 1000);
}

// A member whose value is incomplete is dropped: {"a":1,"b":{"c":[1,2 goes back to the 1 and is
// closed as {"a":1}. The top-level elements array is treated differently: its complete widgets are
// kept and just the half-read one goes.
TEST(PlainJsonPrefix, CutTextsCloseBackToTheirLastCompleteMemberOrWidget)
{
    const struct
    {
        const char *text;
        const char *closed;
    } cases[]{
        {R"({"a":1,"b":{"c":[1,2)", R"({"a":1})"},
        {R"({"a":1, "elements" : [ {"id":"x"} , {"id":"y","v":tr)", R"({"a":1, "elements" : [ {"id":"x"}]})"},
        {R"({"elements":[)", R"({"elements":[]})"},
        {R"({"elements":)", R"({})"},
        {R"({"elements":[{"id":"x"}],"d":"ab)", R"({"elements":[{"id":"x"}]})"},
        {R"({"a":"\u00)", R"({})"},
        {R"({"a":-)", R"({})"},
        {R"({"a":true} trailing)", R"({"a":true})"},
        {R"({"a":1,"elements":[{"id":"x"},)", R"({"a":1,"elements":[{"id":"x"}]})"},
        {R"({"a":[1,2],"b":nul)", R"({"a":[1,2]})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlainJsonPrefix::closedObject(QString::fromUtf8(c.text), 0), QString::fromUtf8(c.closed)) << c.text;

    // One departure from plain JSON gives up the whole text, even where complete members came
    // before it. QString() compares equal to an empty string, so null and empty results aren't
    // told apart here.
    for (const char *stray : {R"({"a":1e5,"b)", R"({"a":1,,"b)", R"({"elements":[1,{"id)", R"({"a":tx)", R"({"el\u0065ments":[{"id)",
                              R"({"a":"\q)", "x{\"a\":1}"})
        EXPECT_EQ(PlainJsonPrefix::closedObject(QString::fromUtf8(stray), 0), QString()) << stray;
    // A high surrogate without its partner has no valid UTF-8 form, so it is put in as a QChar.
    EXPECT_EQ(PlainJsonPrefix::closedObject(QStringLiteral("{\"a\":\"") + QChar(0xd800) + "b\"", 0), QString());

    // Brackets inside strings don't count, but an open string does. In the third text the last
    // quote is escaped, so the string is still open; with two backslashes before it, as below, the
    // quote closes the string.
    for (const char *cut : {R"({"a":[1)", R"({"a":"b})", R"({"a":"\")", "["})
        EXPECT_TRUE(PlainJsonPrefix::endsCut(QString::fromUtf8(cut))) << cut;
    for (const char *whole : {R"({"a":"[{"})", R"({"a":"\\"})", R"({]})", ""})
        EXPECT_FALSE(PlainJsonPrefix::endsCut(QString::fromUtf8(whole))) << whole;
}

TEST(PlainJsonPrefix, LargeCutScreensReadInSlicesGiveWhatTheTolerantScannerReads)
{
    QStringList widgets;
    // Past a quarter of a million characters of widgets: read in slices side by side.
    for (int i = 0; i < 4000; ++i)
        widgets << kPlainWidgets.at(i % kPlainWidgets.size());
    const QString prefix = QStringLiteral(R"({"path":"HMI_1/screens/Home","content":)");
    const QString whole = prefix + screenText(widgets, QStringLiteral(" ,\n ")) + QLatin1Char('}');
    // Searching back from the description key finds the bracket that closes the screen's own
    // elements, not one inside a widget.
    const int elementsEnd = whole.lastIndexOf(QLatin1Char(']'), whole.indexOf(QLatin1String("\"description\"")));
    QStringList cuts;
    // The last widget is kPlainWidgets.at(3), since 3999 % 6 is 3. Going back 1 removes its
    // closing brace; going back 200 passes its start and cuts an earlier widget.
    for (const int back : {1, 2, 17, 40, 200, 1000})
        cuts << whole.left(elementsEnd - back);
    // The first cut closes the array but not the screen. The second drops the last 12 characters
    // and so ends inside the key "kind", after a complete description.
    cuts << whole.left(elementsEnd + 1) << whole.left(whole.size() - 12);
    const QString lastWidget = kPlainWidgets.last();
    // A second "elements" member, and a stray widget in the middle.
    cuts << whole.left(elementsEnd - 5).replace(QLatin1String(R"("size":[800,480],)"), QLatin1String(R"("elements":[{"id":"early"}],)"));
    // indexOf finds the first copy, the sixth widget, so thousands of plain widgets follow the
    // stray one.
    cuts << QString(whole.left(elementsEnd - 5)).replace(whole.indexOf(lastWidget), lastWidget.size(), kStrayWidgets.at(0));
    for (const QString &arguments : cuts) {
        const QJsonObject expected = tolerantReading(arguments);
        ASSERT_TRUE(expected.contains(QStringLiteral("screenId")));
        QJsonObject salvaged;
        ASSERT_TRUE(salvageTruncatedToolArgs(arguments, &salvaged)) << arguments.right(80).toStdString();
        const QJsonObject content = salvaged.value(QStringLiteral("content")).toObject();
        EXPECT_TRUE(content.toVariantMap() == expected.toVariantMap()) << arguments.right(80).toStdString();
        EXPECT_EQ(compact(content), compact(expected)) << arguments.right(80).toStdString();
    }
}
