// Data and interaction panels, QR code and barcode: recorded texts, pixel
// probes, zbarimg decoding and the preview presses through a recording host.

#include "PaintFixture.h"
#include "RecordingPreviewHost.h"

#include <tavrel/render/HmiRenderers.h>

#include <hmi-schema/PropertyTexts.h>

#include <QFontMetricsF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QColor kWhite(Qt::white);

// The size is set in pixels, not points, so a measured width does not depend on the screen's
// resolution. It must match the font the panel paints with, or the gap columns in GroupBoxTitleGap
// shift.
QFont familyFontOf(int pixelSize)
{
    QFont font(testTheme().fontFamily);
    font.setPixelSize(pixelSize);
    return font;
}

// Binds the element's value property to a variable, "V" unless told otherwise. The tests feed that
// variable through a values map keyed by the same name, so the two names have to agree.
HmiElement boundPanel(const QString &type, const QJsonObject &props, int w, int h, const QString &var = "V")
{
    HmiElement e = withBinding(testElement(type, props, w, h), QStringLiteral("value"), var);
    e.id = type;
    return e;
}

// The context only points at the values, so it is built and used here while the caller's map is
// still alive.
QStringList textsWithValues(const HmiElement &e, const QHash<QString, QString> &values)
{
    HmiPaintCtx ctx;
    ctx.previewValues = &values;
    return drawnStrings(e, ctx);
}

// Decodes the image with the external zbarimg tool, letting it look for the one symbology named by
// type. A missing tool or a time-out comes back as a text in angle brackets, so the caller's
// comparison fails and shows the reason.
QString zbar(const QImage &image, const QString &type)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (tool.isEmpty())
        return QStringLiteral("<no zbarimg>");
    // The directory and the picture in it are deleted when the function returns, which is after
    // the tool has finished or been killed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    // A light margin around the element, as a scanner sees it on a screen.
    QImage framed = blankImage(image.size() + QSize(40, 40));
    {
        // The inner block ends the painter before the image is saved; the 20 here is half of the
        // 40 added to each dimension.
        QPainter p(&framed);
        p.drawImage(20, 20, image);
    }
    framed.save(path);
    QProcess process;
    // Order matters in these options: everything is disabled first, then the wanted symbology
    // enabled. A code readable only as another kind thus gives empty output. With --raw the data
    // comes without its type prefix.
    process.start(tool, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-S*.disable"),
                         QStringLiteral("-S%1.enable").arg(type), path});
    // A false result also covers a tool that could not be started. After the kill, a second wait
    // lets the process end before its QProcess is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("<time-out>");
    }
    // The tool ends its output with a line break, which would spoil an exact comparison.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(PanelRenderers, TableRowsAndTagMode)
{
    // Semicolons part the rows and commas the cells, and cells are trimmed. Blank rows vanish, as
    // " " and "" do here, but an empty cell between two commas stays, so "A,,C" keeps three cells
    // and C its column.
    EXPECT_EQ(Hmi::parseTableRows(QStringLiteral("A,1; ;B , 2;;A,,C")),
              (QVector<QStringList>{{"A", "1"}, {"B", "2"}, {"A", "", "C"}}));
    EXPECT_TRUE(Hmi::parseTableRows(QString()).isEmpty());

    // The second row has one cell for three columns. The missing two are no error and add no text.
    const QVector<DrawnText> texts =
        drawnTexts(testElement("Table", {{"headers", "A,B,C"}, {"rows", "1,2;3"}}, 300, 120));
    QStringList strings;
    for (const DrawnText &t : texts)
        strings << t.text;
    EXPECT_EQ(strings, (QStringList{"A", "B", "C", "1", "2", "3"})); // empty cells draw nothing

    // 40 rows in a short table keep the row height at 14 and run below the element.
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QString::number(i);
    // Without a headers property the table paints two headings of its own, hence 2 + 40 texts, and
    // indexes 2 and 3 are the first two rows.
    const QVector<DrawnText> tall = drawnTexts(testElement("Table", {{"rows", forty.join(';')}}, 200, 100));
    ASSERT_EQ(tall.size(), 2 + 40);
    EXPECT_NEAR(tall[3].position.y() - tall[2].position.y(), 14, 0.01);
    // Forty rows of 14 need 560 units in an element 100 high, so the last one lies well below it.
    EXPECT_GT(tall.last().position.y(), 100);

    // Only T2 is in the tag list. T1 is unknown and shows "---", under the label given after its
    // equals sign; T2 has no label and shows its id.
    QVector<HmiTag> tags(1);
    tags[0].id = QStringLiteral("T2");
    HmiPaintCtx ctx;
    ctx.tags = &tags;
    EXPECT_EQ(drawnStrings(testElement("Table", {{"mode", " Tags "}, {"tags", "T1=Level,T2"}}, 200, 100), ctx),
              (QStringList{"Name", "Value", "Level", "---", "T2", "0"}));
    // With no tags named, the tag mode still paints one placeholder row.
    EXPECT_EQ(drawnStrings(testElement("Table", {{"mode", "taggroup"}}, 200, 100)),
              (QStringList{"Name", "Value", "Tag", "---"}));
}

TEST(PanelRenderers, ScanConsole)
{
    // One console run: each answer is typed at the prompt of one press, and rows is the table
    // expected after the last press, with its empty cells written out.
    struct Case
    {
        const char *name;
        QJsonObject props;
        QVector<QString> answers;
        QVector<QStringList> rows;
    };
    // The tab and the accented letter both fall outside printable ASCII, so "ABC" is what should
    // remain.
    const QString tabbed = QStringLiteral("A\tB\u00e9C");
    const QString long300(300, QLatin1Char('x'));
    // In the cancelled case the null string stands for a dismissed prompt, while the lone tab is
    // an answer that filtering leaves empty; neither may add a row. The update case starts with
    // two rows, so the press at y 90 falls in the second, from 64 to 100, and changes d to Z.
    const Case cases[] = {
        {"value column", {{"scanColumn", "value"}}, {"42"}, {{"", "42"}}},
        {"column 7 of two falls back to 0", {{"scanColumn", "7"}}, {"42"}, {{"42", ""}}},
        {"numeric column", {{"scanColumn", " 1 "}}, {"42"}, {{"", "42"}}},
        {"printable ASCII only", {}, {tabbed}, {{"ABC", ""}}},
        {"kept to 128", {}, {long300}, {{QString(128, QLatin1Char('x')), ""}}},
        {"cancelled and empty answers", {}, {QString(), QStringLiteral("\t")}, {}},
        {"update the selected row", {{"rows", "a,b;c,d"}, {"scanMode", "UpdateRow"}, {"scanColumn", "1"}}, {"Z"},
         {{"a", "b"}, {"c", "Z"}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        HmiElement table = testElement("Table", c.props, 200, 100);
        // Scanned rows outlive the press: the drawing below gets neither the host nor its answers,
        // just the table and a fresh context. A separate id for each case keeps the cases from
        // presenting the same element.
        table.id = QStringLiteral("scan%1").arg(n++);
        table.props.insert(QStringLiteral("scanReceive"), QStringLiteral("true"));
        RecordingPreviewHost host;
        // The answer has to be queued before the press, because the press itself asks for it.
        for (const QString &a : c.answers) {
            host.promptAnswers.push_back(a);
            // A press on the second row (header 28, rows of 36 for two rows).
            EXPECT_TRUE(rendererOf(table)->previewInteract(host, table, QPointF(10, 90)));
        }
        EXPECT_EQ(host.calls.value(0), QString(QStringLiteral("promptInput(")) + QChar(0x0001) + ",plain)");
        HmiPaintCtx ctx;
        ctx.previewMode = true;
        // Flattens the expected rows in painting order. Empty cells are left out because they draw
        // no text, so {"", "42"} adds only "42".
        QStringList expected{"Name", "Value"};
        for (const QStringList &row : c.rows)
            for (const QString &cell : row)
                if (!cell.isEmpty())
                    expected << cell;
        EXPECT_EQ(drawnStrings(table, ctx), expected) << c.name;
    }
    // The 101 presses go one past the limit. They land at y 5, inside the header, and a scan is
    // still added there, since adding a row needs no row under the press.
    HmiElement limited = testElement("Table", {{"scanReceive", "true"}, {"maxRows", 0}}, 200, 100);
    limited.id = QStringLiteral("limited");
    RecordingPreviewHost host;
    for (int i = 0; i < 101; ++i) {
        host.promptAnswers.push_back(QString::number(i));
        rendererOf(limited)->previewInteract(host, limited, QPointF(10, 5));
    }
    HmiPaintCtx ctx;
    ctx.previewMode = true;
    EXPECT_EQ(drawnStrings(limited, ctx).size(), 2 + 100) << "maxRows 0 limits the console to 100 rows";
    // Without scanReceive the table does not take the press at all and returns false.
    const HmiElement plain = testElement("Table", {}, 200, 100);
    EXPECT_FALSE(rendererOf(plain)->previewInteract(host, plain, QPointF()));
}

TEST(PanelRenderers, ChartsBannersAndAlarmTables)
{
    const QColor primary = testTheme().color(QStringLiteral("primary"), Qt::black);
    // Negative values and zero give no bar: -5 is not drawn downwards or by its size.
    const QImage bars = paintElement(testElement("Chart", {{"series", "A=-5,B=0"}}, 200, 120));
    EXPECT_EQ(pixelsNear(bars, primary, 10, QRect(10, 10, 180, 80)), 0) << "two bars of height 0";
    const QImage pie = paintElement(testElement("Chart", {{"series", "A=-5,B=0"}, {"chartType", "Pie"}}, 200, 120));
    EXPECT_EQ(pixelsNear(pie, primary, 10, QRect(0, 0, 120, 120)), 0) << "slivers of one sixteenth of a degree";
    // A single entry takes the whole ring whatever its value, so a large primary-coloured area
    // must appear.
    const QImage full = paintElement(testElement("Chart", {{"series", "A=1"}, {"chartType", "donut"}}, 200, 120));
    EXPECT_GT(pixelsNear(full, primary, 10), 2000);
    // The word false hides the legend in capitals too, but "no" does not count as false. The chart
    // has no series here, so the legend lists its three sample entries.
    EXPECT_EQ(drawnStrings(testElement("Chart", {{"showLegend", "FALSE"}}, 200, 120)), QStringList());
    EXPECT_EQ(drawnStrings(testElement("Chart", {{"showLegend", "no"}}, 200, 120)), (QStringList{"A", "B", "C"}));

    const QVector<DrawnText> banner = drawnTexts(testElement("AlarmBanner", {}, 300, 40));
    ASSERT_EQ(banner.size(), 1);
    EXPECT_EQ(banner[0].text, QStringLiteral("No active alarms"));
    EXPECT_EQ(banner[0].color, QColor(0xCB, 0xD5, 0xE1));

    // 40 alarm lines in a short alarm table: rows of 18 that stop at the bottom edge.
    QStringList lines;
    // Both %1 marks are filled by the one arg call, giving "A0|m0", "A1|m1" and so on: the id,
    // then the message.
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("A%1|m%1").arg(i);
    // Each row paints four texts, as many as there are headings. Sharing the 78 units below the
    // headings among 40 rows would give under 2 each, so the minimum of 18 applies; a sixth row
    // would start at 112, past the edge at 100.
    const QStringList shown = drawnStrings(testElement("AlarmTable", {{"alarms", lines.join(';')}}, 300, 100));
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"Time", "Level", "Message", "Ack"}));
    EXPECT_EQ((shown.size() - 4) / 4, 5) << "rows at 22, 40, 58, 76 and 94";

    // The fourth heading tells the views apart: Ack in the live view, State in the history. Asking
    // for the history is not enough, there must be at least one record.
    const QVector<HmiAlarmRecord> noHistory;
    HmiPaintCtx ctx;
    ctx.alarmHistory = &noHistory;
    EXPECT_EQ(drawnStrings(testElement("AlarmTable", {{"view", "history"}}, 300, 100), ctx).value(3),
              QStringLiteral("Ack"))
        << "an empty history shows the live view";
    QVector<HmiAlarmRecord> history(1);
    history[0].id = QStringLiteral("H1");
    history[0].state = QStringLiteral("gone");
    ctx.alarmHistory = &history;
    const QStringList historyTexts = drawnStrings(testElement("AlarmTable", {{"view", "history"}}, 300, 100), ctx);
    EXPECT_EQ(historyTexts.value(3), QStringLiteral("State"));
    EXPECT_TRUE(historyTexts.contains(QStringLiteral("H1")));
}

// The press acknowledges the alarm painted under it, with inactive alarms
// filtered and duplicate ids merged as on screen.
TEST(PanelRenderers, AlarmTablePressAddressesThePaintedRow)
{
    RecordingPreviewHost host;
    host.alarms = QList<HmiAlarmDef>() << HmiAlarmDef() << HmiAlarmDef() << HmiAlarmDef();
    host.alarms[0].id = QStringLiteral("Idle");
    host.alarms[0].var = QStringLiteral("IdleBit");
    host.alarms[1].id = QStringLiteral("Pump");
    host.alarms[1].var = QStringLiteral("PumpBit");
    host.alarms[2].id = QStringLiteral("Door");
    host.alarms[2].var = QStringLiteral("DoorBit");
    // IdleBit is 0, so Idle is not active and takes no row. Were it counted when a press is
    // resolved but not when painting, each press would acknowledge the alarm one row off.
    host.values = {{"IdleBit", "0"}, {"PumpBit", "1"}, {"DoorBit", "1"}};
    // The element's own list adds to the project's alarms. Its "pump" matches Pump although the
    // case differs and is dropped, while Fire is new and comes last.
    const HmiElement table = testElement("AlarmTable", {{"alarms", "pump|dup;Fire|Fire!"}}, 300, 100);
    HmiPaintCtx ctx;
    ctx.previewMode = true;
    // Painting and pressing get the same alarms and values, one through the context and one
    // through the host, because the test compares their row order. The context points at this
    // copy, which must outlive the drawing.
    const QVector<HmiAlarmDef> defs(host.alarms.begin(), host.alarms.end());
    ctx.alarms = &defs;
    ctx.previewValues = &host.values;
    const QStringList painted = drawnStrings(table, ctx);
    ASSERT_EQ(painted.size(), 4 + 3 * 4);
    // After four headings and four texts per row, the message of row n is at 4 + 4n + 2, so 6, 10
    // and 14. Pump and Door have no message set and show their ids.
    EXPECT_EQ(painted[6], QStringLiteral("Pump"));
    EXPECT_EQ(painted[10], QStringLiteral("Door"));
    EXPECT_EQ(painted[14], QStringLiteral("Fire!"));
    // Rows of max(78 / 3, 18) = 26 from y 22.
    for (const auto &press : {std::make_pair(30.0, "Pump"), std::make_pair(60.0, "Door"), std::make_pair(90.0, "Fire")}) {
        host.calls.clear();
        EXPECT_TRUE(rendererOf(table)->previewInteract(host, table, QPointF(50, press.first)));
        EXPECT_EQ(host.calls, QStringList{QStringLiteral("ackAlarm(%1)").arg(QLatin1String(press.second))});
    }
    host.calls.clear();
    // The table still takes a press on its headings, so true does not mean that something was
    // acknowledged.
    EXPECT_TRUE(rendererOf(table)->previewInteract(host, table, QPointF(50, 10)));
    EXPECT_TRUE(host.calls.isEmpty()) << "a press on the header acknowledges nothing";
}

TEST(PanelRenderers, MenuBarRecipeLoginAndLists)
{
    // With no items set the bar holds one, Home, which leads to the screen Main. Its cell fills
    // the full width, so a press at 290 of 300 hits it.
    const HmiElement menu = testElement("MenuBar", {}, 300, 40);
    EXPECT_EQ(drawnStrings(menu), QStringList{"Home"});
    RecordingPreviewHost host;
    EXPECT_TRUE(rendererOf(menu)->previewInteract(host, menu, QPointF(290, 20)));
    EXPECT_EQ(host.calls, QStringList{"gotoScreen(Main)"});

    const HmiElement three = testElement("MenuBar", {{"items", "A=S0,B=S1,C=S2"}}, 100, 30);
    const QVector<DrawnText> cells = drawnTexts(three);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0].weight, QFont::Bold) << "bold without the key";
    EXPECT_EQ(drawnTexts(testElement("MenuBar", {{"items", "A=S0"}, {"bold", "false"}}, 100, 30)).value(0).weight,
              QFont::Normal);
    host.calls.clear();
    // Painting leaves gaps but pressing does not. Hits divide the width evenly, and 66 / 33.33 is
    // 1.98, so item 1, though its painted cell ends at 66 and the next starts at 68.
    rendererOf(three)->previewInteract(host, three, QPointF(66, 15));
    EXPECT_EQ(host.calls, QStringList{"gotoScreen(S1)"}) << "a press in the painted gap hits item 1";
    // A position just before the start still counts as the first cell, since -0.5 * 3 / 100
    // truncates to 0. The end itself is outside, and a width of zero has no cells.
    EXPECT_EQ(Hmi::hitUniformIndex(-0.5, 100, 3), 0);
    EXPECT_EQ(Hmi::hitUniformIndex(100, 100, 3), -1);
    EXPECT_EQ(Hmi::hitUniformIndex(5, 0, 3), -1);
    // Cells of 32 with gaps of 2: the third label is centred at 34 + 34 + 16.
    const QImage painted = paintElement(three);
    const QColor control = testTheme().color(QStringLiteral("control"), Qt::black);
    EXPECT_TRUE(colorNear(pixel(painted, 33, 15), kWhite)) << "the gap";
    EXPECT_TRUE(colorNear(pixel(painted, 36, 15), control, 20));

    // Recipe presses: the top part does nothing; 6 units below the buttons still counts.
    RecordingPreviewHost recipeHost;
    recipeHost.recipes.resize(1);
    recipeHost.recipes[0].id = QStringLiteral("R1");
    // The order of the parameters matters: loading writes them one by one in this order, and the
    // recorded calls are compared as a list.
    recipeHost.recipes[0].params = {{QStringLiteral("SP"), QStringLiteral("80")}, {QStringLiteral("T"), QStringLiteral("5")}};
    const HmiElement recipe = testElement("RecipePanel", {{"recipeId", "R1"}}, 200, 160);
    rendererOf(recipe)->previewInteract(recipeHost, recipe, QPointF(20, 100));
    EXPECT_TRUE(recipeHost.calls.isEmpty());
    // The left half loads and the right half saves. Loading writes the stored values to the
    // variables, which makes two of the three calls below.
    rendererOf(recipe)->previewInteract(recipeHost, recipe, QPointF(20, 157));
    rendererOf(recipe)->previewInteract(recipeHost, recipe, QPointF(150, 157));
    EXPECT_EQ(recipeHost.calls, (QStringList{"setValue(SP,80)", "setValue(T,5)", "saveRecipe(R1)"}));
    const QVector<HmiRecipe> recipes = recipeHost.recipes;
    HmiPaintCtx recipeCtx;
    recipeCtx.recipes = &recipes;
    // Only SP has a live value, so the panel shows 81 in place of the stored 80, while T falls
    // back to its stored 5.
    const QHash<QString, QString> live{{"SP", "81"}};
    recipeCtx.previewValues = &live;
    EXPECT_EQ(drawnStrings(recipe, recipeCtx), (QStringList{"R1", "SP", "81", "T", "5", "Load", "Save"}));
    EXPECT_EQ(drawnStrings(recipe), (QStringList{"Recipe", "No recipe", "Load", "Save"}));

    RecordingPreviewHost loginHost;
    const HmiElement login = testElement("LoginPanel", {}, 160, 80);
    rendererOf(login)->previewInteract(loginHost, login, QPointF());
    // The same press means login or logout depending on the host's state, which the test switches
    // by hand between the two.
    loginHost.isLoggedIn = true;
    rendererOf(login)->previewInteract(loginHost, login, QPointF());
    EXPECT_EQ(loginHost.calls, (QStringList{"login()", "logout()"}));
    EXPECT_EQ(drawnStrings(login), (QStringList{"Guest", "Log in"}));

    // List view: B and 1 highlight Beta, X highlights Alpha.
    const HmiElement list = boundPanel("ListView", {{"options", "A=Alpha,B=Beta"}}, 160, 100);
    const QColor selected(0x1D, 0x4E, 0xD8);
    for (const auto &c : {std::make_pair("B", 1), std::make_pair("1", 1), std::make_pair("X", 0)}) {
        const QHash<QString, QString> values{{"V", QLatin1String(c.first)}};
        HmiPaintCtx ctx;
        ctx.previewValues = &values;
        const QImage image = paintElement(list, ctx);
        // Rows are 24 high from y 4, so the probes sit at the middles, 16 and 40. Checking that
        // the other row is not highlighted rules out both being so.
        EXPECT_TRUE(colorNear(pixel(image, 150, 4 + 24 * c.second + 12), selected)) << c.first;
        EXPECT_FALSE(colorNear(pixel(image, 150, 4 + 24 * (1 - c.second) + 12), selected)) << c.first;
    }
    RecordingPreviewHost listHost;
    // At y 30 the row is (30 - 4) / 24, so 1. The key B is written, not the label Beta, and the
    // write comes before the select event, so a handler finds the new value.
    rendererOf(list)->previewInteract(listHost, list, QPointF(10, 30));
    EXPECT_EQ(listHost.calls, (QStringList{"writeValue(V,B)", "runEvent(select,false)"}));

    EXPECT_EQ(drawnStrings(testElement("TextArea", {{"text", "a b"}}, 160, 60)), QStringList{"a b"});
    // A stroke width of 0 means no frame at all, not a hairline, even with a stroke colour set.
    EXPECT_EQ(pixelsNear(paintElement(testElement("TextArea", {{"strokeWidth", 0}, {"stroke", "#FF0000"}}, 160, 60)),
                         QColor(255, 0, 0), 60),
              0);
    EXPECT_GT(pixelsNear(paintElement(testElement("TextArea", {{"stroke", "#FF0000"}, {"strokeWidth", 3}}, 160, 60)),
                         QColor(255, 0, 0), 60),
              100);
}

TEST(PanelRenderers, GroupBoxTitleGap)
{
    const QColor frame(0xFF, 0x00, 0x00);
    // Reads the frame's top edge as text, one character per pixel column: # where the frame's red
    // is near enough, a dot elsewhere. A failing case then prints the whole edge.
    const auto topEdge = [&](const QJsonObject &props, int w) {
        QJsonObject p = props;
        p.insert(QStringLiteral("stroke"), QStringLiteral("#FF0000"));
        p.insert(QStringLiteral("strokeWidth"), 2);
        const QImage image = paintElement(testElement("GroupBox", p, w, 80));
        QString row;
        for (int x = 0; x < w; ++x)
            row += colorNear(pixel(image, x, 8), frame, 90) ? QLatin1Char('#') : QLatin1Char('.');
        return row;
    };
    // The frame's top edge runs along y 8; the gap runs from tx - 2 = 8 to tx + tw + 10.
    const QString titled = topEdge({{"title", "Hi"}}, 160);
    const int tw = int(QFontMetricsF(familyFontOf(13)).horizontalAdvance(QStringLiteral("Hi")));
    // Columns 6 and 7 are the last before the gap. The next two checks keep clear of its ends,
    // where blended pixels could go either way: from 11 on inside, and from two past the end
    // outside.
    EXPECT_EQ(titled.mid(6, 2), QStringLiteral("##")) << titled.toStdString();
    EXPECT_EQ(titled.mid(11, tw), QString(tw, QLatin1Char('.'))) << titled.toStdString();
    EXPECT_EQ(titled.mid(10 + tw + 12, 20), QString(20, QLatin1Char('#'))) << titled.toStdString();
    // A title wider than the box: the gap ends 6 before the frame's right edge (79).
    const QString wide = topEdge({{"title", "A very long title indeed"}}, 80);
    EXPECT_EQ(wide.mid(11, 60), QString(60, QLatin1Char('.'))) << wide.toStdString();
    EXPECT_TRUE(wide.mid(72, 2) == QStringLiteral("##")) << wide.toStdString();
}

TEST(PanelRenderers, Calendar)
{
    // Fixes today at 15 July 2025 for the whole test, so the fallback month below does not depend
    // on the day of the run.
    const PinnedClock clock(QDateTime(QDate(2025, 7, 15), QTime(12, 0)).toMSecsSinceEpoch());
    const auto title = [](const char *value) {
        const QHash<QString, QString> values{{"V", QLatin1String(value)}};
        return textsWithValues(boundPanel("Calendar", {}, 210, 200), values).value(0);
    };
    // 2024 is a leap year, so its 29 February is a real day and sets the month. The 30th is not,
    // and a value that is no date shows the current month.
    EXPECT_EQ(title("20240229"), QStringLiteral("2024-02"));
    EXPECT_EQ(title("20240230"), QStringLiteral("2025-07"));
    EXPECT_EQ(title("99999999"), QStringLiteral("2025-07"));
    // The 29th is marked: its number is drawn in white.
    const QHash<QString, QString> leap{{"V", "20240229"}};
    HmiPaintCtx ctx;
    ctx.previewValues = &leap;
    // The count matters as well as the text: with no day marked, the check inside the loop would
    // never run.
    int whites = 0;
    for (const DrawnText &t : drawnTexts(boundPanel("Calendar", {}, 210, 200), ctx))
        if (t.color == QColor(Qt::white)) {
            EXPECT_EQ(t.text, QStringLiteral("29"));
            ++whites;
        }
    EXPECT_EQ(whites, 1);

    // Presses: cw 30, ch (200 - 24) / 7 = 25.14; October 2025 starts on a Wednesday.
    const HmiElement calendar = boundPanel("Calendar", {}, 210, 200);
    // The value decides which month is shown, and written is the date the press should store, or
    // null where it hits no day.
    struct Press
    {
        const char *value;
        QPointF at;
        const char *written;
    };
    // Below the title of 24 comes the row of weekday names, up to 49.14, then the weeks, starting
    // on Monday. At y 60 the first week is hit: x 65 / 30 is column 2, Wednesday the 1st; x 205 is
    // column 6, Sunday the 5th; x 5 is a Monday before the month begins. The press at y 198 falls
    // in the sixth week, past the 31st.
    const Press presses[] = {{"20251001", {5, 30}, nullptr},        {"20251001", {5, 60}, nullptr},
                             {"20251001", {65, 60}, "20251001"},    {"20251001", {205, 60}, "20251005"},
                             {"30000101", {5 + 30 * 2, 60}, "30000101"}, {"20251001", {200, 198}, nullptr}};
    for (const Press &p : presses) {
        RecordingPreviewHost host;
        host.values.insert(QStringLiteral("V"), QLatin1String(p.value));
        // A press is taken even where it hits no day, so the recorded calls tell the cases apart,
        // not the result.
        EXPECT_TRUE(rendererOf(calendar)->previewInteract(host, calendar, p.at));
        if (p.written)
            EXPECT_EQ(host.calls, QStringList{QStringLiteral("writeValue(V,%1)").arg(QLatin1String(p.written))})
                << p.value << " " << p.at.x() << "," << p.at.y();
        else
            EXPECT_TRUE(host.calls.isEmpty()) << p.value << " " << p.at.x() << "," << p.at.y();
    }
}

TEST(PanelRenderers, QrCodeAndBarcode)
{
    // With no text and no binding each code encodes a sample of its own, so it stays scannable.
    const QImage qr = paintElement(testElement("QrCode", {}, 200, 200));
    EXPECT_EQ(zbar(qr, QStringLiteral("qrcode")), QStringLiteral("HMI"));
    const QImage bars = paintElement(testElement("Barcode", {}, 300, 80));
    EXPECT_EQ(zbar(bars, QStringLiteral("code128")), QStringLiteral("HMI-001"));
    EXPECT_EQ(drawnStrings(testElement("Barcode", {}, 300, 80)), QStringList{"HMI-001"});
    EXPECT_TRUE(drawnStrings(testElement("Barcode", {{"showText", "False"}}, 300, 80)).isEmpty());
    const HmiElement bound = boundPanel("QrCode", {}, 200, 200, "Serial");
    const QHash<QString, QString> values{{"Serial", "SN-0042"}};
    HmiPaintCtx ctx;
    ctx.previewValues = &values;
    EXPECT_EQ(zbar(paintElement(bound, ctx), QStringLiteral("qrcode")), QStringLiteral("SN-0042"))
        << "the value binding when there is no text";

    // Version 1 (21 modules) in 25 cells: the first dark module at cell 2.
    const QImage cells = paintElement(testElement("QrCode", {{"text", "A"}}, 250, 125));
    const QColor dark(0x11, 0x18, 0x27);
    EXPECT_TRUE(colorNear(pixel(cells, 15, 7), QColor(0xF8, 0xFA, 0xFC))) << "quiet zone";
    EXPECT_TRUE(colorNear(pixel(cells, 25, 12), dark)) << "finder corner at cell (2, 2): 10 wide, 5 high";
    EXPECT_TRUE(colorNear(pixel(cells, 34, 14), dark));

    // Bar heights: 14 at height 30 with the text line, 8 at height 20.
    const auto barHeight = [&](int h, const QJsonObject &props) {
        const QImage image = paintElement(testElement("Barcode", props, 300, h));
        int x = 0;
        while (x < 300 && !colorNear(pixel(image, x, 1), dark, 40))
            ++x;
        int y = 0;
        while (y < h && colorNear(pixel(image, x, y), dark, 40))
            ++y;
        return y;
    };
    // The text line takes 16 of the 30. At height 20 that would leave only 4, but the bars keep 8.
    // Without the text they fill the full height.
    EXPECT_EQ(barHeight(30, {}), 14);
    EXPECT_EQ(barHeight(20, {}), 8);
    EXPECT_EQ(barHeight(30, {{"showText", "false"}}), 30);
}

TEST(PanelRenderers, RendererFlags)
{
    // Walks the product's whole catalogue, so a new component that sets one of these flags fails
    // here until its list names it.
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    QStringList navTargets, trendHistory, liveTick, alarmView;
    for (const HmiComponentInfo &info : catalog.components()) {
        const HmiElement e = elementFromCatalog(info);
        const HmiRenderer *r = hmiFindRenderer(&info, e);
        // Types without a renderer have no flags to ask for, and those with the Scene_ prefix are
        // left out of the lists.
        if (!r || info.type.startsWith(QLatin1String("Scene_")))
            continue;
        if (r->checksNavTargets())
            navTargets << info.type;
        if (r->samplesTrendHistory())
            trendHistory << info.type;
        if (r->needsLiveTick())
            liveTick << info.type;
        if (r->hasAlarmViewProp())
            alarmView << info.type;
    }
    EXPECT_EQ(navTargets, QStringList{"MenuBar"});
    EXPECT_EQ(trendHistory, QStringList{"Trend"});
    EXPECT_EQ(alarmView, QStringList{"AlarmTable"});
    // Sorted so that the order of the catalogue does not matter for this longer list.
    liveTick.sort();
    EXPECT_EQ(liveTick, (QStringList{"AlarmBanner", "AlarmTable", "AnalogClock", "Calendar", "Clock", "Lamp",
                                     "MovingText", "Pipe", "RecipePanel", "Scene", "Trend"}));
}
