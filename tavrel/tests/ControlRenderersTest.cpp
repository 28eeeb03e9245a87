// Two-state controls, value displays and inputs: their look by pixel probes
// and recorded texts, and their preview interactions through a recording host.

#include "PaintFixture.h"
#include "RecordingPreviewHost.h"

#include <gtest/gtest.h>

namespace {

// The colour that counts as no ink when the probes look for drawn pixels.
const QColor kWhite(Qt::white);

// Makes an element whose property prop reads the variable var. The id joins type and variable,
// such as RadioButton_A, so elements on one test screen stay distinct as long as one of the two
// differs.
HmiElement bound(const QString &type, const QJsonObject &props, int w, int h, const QString &prop = "value",
                 const QString &var = "V")
{
    HmiElement e = withBinding(testElement(type, props, w, h), prop, var);
    e.id = type + QLatin1Char('_') + var;
    return e;
}

// Only the enabled flag is changed, so a difference from a plain paintElement call comes from that
// flag alone.
QImage disabled(const HmiElement &e)
{
    HmiPaintCtx ctx;
    ctx.enabled = false;
    return paintElement(e, ctx);
}

} // namespace

// Takes each type as the catalog describes it and lets its renderer add the starting actions. The
// three toggles get exactly one, a click that toggles and carries no value, and the other seven
// types get none.
TEST(ControlRenderers, SeededClickActions)
{
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    for (const char *type : {"Switch", "CheckBox", "ToggleButton", "Lamp", "RadioButton", "Slider", "Stepper", "Input",
                             "ComboBox", "Led"}) {
        HmiElement e = elementFromCatalog(*catalog.find(QLatin1String(type)));
        rendererOf(e)->seedNewElement(&e);
        // Wrapping the name in QByteArray makes == compare the characters. Two bare char pointers
        // would compare addresses.
        const bool toggles = QByteArray(type) == "Switch" || QByteArray(type) == "CheckBox"
                             || QByteArray(type) == "ToggleButton";
        // Must stop the test on failure, because the first action is read right after it.
        ASSERT_EQ(e.actions.size(), toggles ? 1 : 0) << type;
        if (toggles) {
            EXPECT_EQ(e.actions[0].event, QStringLiteral("click"));
            EXPECT_EQ(e.actions[0].cmd, QStringLiteral("toggle"));
            EXPECT_TRUE(e.actions[0].value.isNull());
        }
    }
}

// Calls the renderers' preview handlers directly and compares what they ask of the host. The
// recorder keeps calls in order, so the expected lists check sequence as well as content.
TEST(ControlRenderers, PreviewRoad)
{
    // Radio group: own variable 1, the others of g1 0, one bound to the same variable untouched.
    RecordingPreviewHost host;
    const HmiElement a = bound("RadioButton", {{"radioGroup", "g1"}}, 120, 32, "active", "A");
    // B is in the same group and gets 0, while C belongs to g2 and is left alone. The check box
    // shares g1 but is bound to A: writing 0 through it would undo the 1 just set.
    host.screen = {a, bound("RadioButton", {{"radioGroup", "g1"}}, 120, 32, "active", "B"),
                   bound("RadioButton", {{"radioGroup", "g2"}}, 120, 32, "active", "C"),
                   bound("CheckBox", {{"radioGroup", "g1"}}, 120, 32, "active", "A")};
    EXPECT_TRUE(rendererOf(a)->previewInteract(host, a, QPointF(5, 5)));
    EXPECT_EQ(host.calls, (QStringList{"setValue(A,1)", "setValue(B,0)", "runPressClick()"}));

    // Toggles run the pressed element's click.
    for (const char *type : {"Switch", "CheckBox", "ToggleButton"}) {
        // A new host for each type, so calls of the previous one cannot slip into the comparison.
        RecordingPreviewHost toggleHost;
        const HmiElement e = bound(type, {}, 80, 40, "active");
        EXPECT_TRUE(rendererOf(e)->previewInteract(toggleHost, e, QPointF()));
        EXPECT_EQ(toggleHost.calls, QStringList{"runPressClick()"}) << type;
    }

    // Slider drags.
    struct Drag
    {
        int w, h;
        QPointF at;
        const char *value;
    };
    // The longer side sets the direction. At x = 100 of 200 the value is half of 0 to 10, so 5.0,
    // and x = 260 lies past the end and is held at 10.0. Upright sliders have their maximum at the
    // top: y = 150 of 200 leaves a quarter, so 2.5.
    const Drag drags[] = {{200, 30, {100, 10}, "5.0"}, {200, 30, {260, 10}, "10.0"}, {30, 200, {10, 0}, "10.0"},
                          {30, 200, {10, 150}, "2.5"}};
    for (const Drag &d : drags) {
        const HmiElement slider = bound("Slider", {{"min", 0}, {"max", 10}}, d.w, d.h);
        HmiPaintCtx ctx;
        // previewDrag has no element parameter and finds the slider through the context, so this
        // pointer must be set first.
        ctx.element = &slider;
        QString var, value;
        EXPECT_TRUE(rendererOf(slider)->capturesPreviewDrag());
        EXPECT_TRUE(rendererOf(slider)->previewDrag(ctx, d.at, &var, &value));
        EXPECT_EQ(var, QStringLiteral("V"));
        EXPECT_EQ(value, QLatin1String(d.value)) << d.w << "x" << d.h;
    }
    // Without a bound variable there is nothing to write to, so the drag reports false.
    const HmiElement unboundSlider = testElement("Slider", {}, 200, 30);
    HmiPaintCtx unboundCtx;
    unboundCtx.element = &unboundSlider;
    QString var, value;
    EXPECT_FALSE(rendererOf(unboundSlider)->previewDrag(unboundCtx, QPointF(5, 5), &var, &value));

    // Combo box cycles through its keys; a label moves to the key after it.
    const HmiElement combo = bound("ComboBox", {{"options", "0=Off,1=On"}}, 120, 32);
    RecordingPreviewHost comboHost;
    QStringList shown;
    // Three presses from each start, nine texts in all. An empty or unknown value goes to the
    // first key, giving Off, On, Off. "On" is the label of key 1, the last one, so the next press
    // wraps round to Off and gives the same series.
    for (const char *start : {"", "On", "x"}) {
        comboHost.values.insert(QStringLiteral("V"), QLatin1String(start));
        for (int i = 0; i < 3; ++i) {
            rendererOf(combo)->previewInteract(comboHost, combo, QPointF());
            HmiPaintCtx ctx;
            // Drawing reads the host's own values, so each text shows what the press just stored.
            ctx.previewValues = &comboHost.values;
            shown << drawnStrings(combo, ctx).join(QLatin1Char('|'));
        }
    }
    EXPECT_EQ(shown, (QStringList{"Off", "On", "Off", "Off", "On", "Off", "Off", "On", "Off"}));
    EXPECT_TRUE(comboHost.calls.contains(QStringLiteral("runEvent(select,false)")));

    // Roller: the first key stays in the upper half, the last in the lower half.
    const HmiElement roller = bound("Roller", {{"options", "a,b,c"}}, 100, 90);
    struct Roll
    {
        const char *from;
        double y;
        const char *to;
    };
    // The element is 90 high, so y = 10 is in the upper half and steps back, and y = 80 is in the
    // lower half and steps on. An unknown value such as "zz" is treated as the first key: down
    // gives b, up stays at a.
    for (const Roll &r : {Roll{"a", 10, "a"}, Roll{"c", 80, "c"}, Roll{"b", 80, "c"}, Roll{"c", 10, "b"},
                          Roll{"zz", 80, "b"}, Roll{"zz", 10, "a"}}) {
        RecordingPreviewHost rollerHost;
        rollerHost.values.insert(QStringLiteral("V"), QLatin1String(r.from));
        rendererOf(roller)->previewInteract(rollerHost, roller, QPointF(50, r.y));
        EXPECT_EQ(rollerHost.values.value(QStringLiteral("V")), QLatin1String(r.to)) << r.from << " " << r.y;
    }

    // Stepper.
    struct Step
    {
        QJsonObject props;
        const char *current;
        double x;
        const char *written;
    };
    // The element is 160 wide, so x = 150 hits plus, x = 10 hits minus and x = 80 hits neither.
    // 99.5 plus 1 is held at the maximum 100, and a value already at its limit is written again.
    // Text that is no number counts as 0. Large results are written in full, and 0.2 plus 0.1
    // keeps every digit needed to read the same double back.
    const Step steps[] = {
        {{{"step", 1}, {"max", 100}}, "99.5", 150, "100"},
        {{{"step", 1}, {"max", 100}}, "100", 150, "100"},
        {{{"step", 1}, {"max", 5e6}}, "1234567", 150, "1234568"},
        {{{"step", 0.1}, {"max", 5e6}}, "0.2", 150, "0.30000000000000004"},
        {{{"step", 1}, {"min", 0}}, "0", 10, "0"},
        {{{"step", 1}}, "junk", 150, "1"},
        {{{"step", 1}}, "5", 80, nullptr},
    };
    for (const Step &s : steps) {
        const HmiElement stepper = bound("Stepper", s.props, 160, 40);
        RecordingPreviewHost stepHost;
        stepHost.values.insert(QStringLiteral("V"), QLatin1String(s.current));
        // The result is true for a click between the buttons as well, so only the recorded calls
        // tell whether something was written.
        EXPECT_TRUE(rendererOf(stepper)->previewInteract(stepHost, stepper, QPointF(s.x, 20)));
        if (s.written)
            EXPECT_EQ(stepHost.calls, QStringList{QStringLiteral("writeValue(V,%1)").arg(QLatin1String(s.written))})
                << s.current;
        else
            EXPECT_TRUE(stepHost.calls.isEmpty()) << "a click between the buttons writes nothing";
    }

    // Value and text entry through the prompt.
    const HmiElement numeric = bound("Numeric", {}, 120, 32);
    RecordingPreviewHost promptHost;
    promptHost.values.insert(QStringLiteral("V"), QStringLiteral("7"));
    // One answer for each of the two presses. The first is written and followed by the enter
    // event. The second is a null string, after which neither a write nor an event follows. The
    // second prompt opens with 42, which shows that the first write reached the host's values.
    promptHost.promptAnswers = {QStringLiteral("42"), QString()};
    rendererOf(numeric)->previewInteract(promptHost, numeric, QPointF());
    rendererOf(numeric)->previewInteract(promptHost, numeric, QPointF());
    EXPECT_EQ(promptHost.calls, (QStringList{"promptInput(7,plain)", "writeValue(V,42)", "runEvent(enter,false)",
                                             "promptInput(42,plain)"}));
    // The flag is text in upper case and must still count as true, which turns the prompt mode
    // from plain to password.
    const HmiElement password = bound("Input", {{"password", "TRUE"}}, 120, 32);
    RecordingPreviewHost passwordHost;
    rendererOf(password)->previewInteract(passwordHost, password, QPointF());
    EXPECT_EQ(passwordHost.calls, QStringList{"promptInput(,password)"});
    const HmiElement text = bound("StringInput", {}, 120, 32);
    RecordingPreviewHost textHost;
    textHost.values.insert(QStringLiteral("V"), QStringLiteral("abc"));
    rendererOf(text)->previewInteract(textHost, text, QPointF());
    // The prompt text of a StringInput begins with the character U+0001, which the prompt of the
    // Numeric above does not have. It is added as a QChar to keep it apart from the letters that
    // follow.
    EXPECT_EQ(textHost.calls.value(0), QString(QStringLiteral("promptInput(")) + QChar(0x0001) + "abc,plain)");
    // An unbound input still takes the press and returns true, but must not open a prompt whose
    // answer has nowhere to go.
    const HmiElement unbound = testElement("Input", {}, 120, 32);
    RecordingPreviewHost nothing;
    EXPECT_TRUE(rendererOf(unbound)->previewInteract(nothing, unbound, QPointF()));
    EXPECT_TRUE(nothing.calls.isEmpty());
}

// Probes single pixels and caption positions of lamps, switches and boxes. Expected colours come
// from the test theme where possible, so a changed theme does not break the checks.
TEST(ControlRenderers, TwoStateLooks)
{
    const QColor on(0x22, 0xC5, 0x5E);
    const QColor lampOn = testTheme().color(QStringLiteral("lampOn"), Qt::black);
    // Check box sizes: a 140 x 32 element has a 22 px box, a 16 high one 14 px.
    const QRect box22 = inkBox(paintElement(testElement("CheckBox", {{"showText", "false"}}, 140, 32)), kWhite);
    EXPECT_EQ(box22.width(), 24); // 22 plus the pen of width 2 on both sides
    // The same sum as above for the smaller box: 14 plus one pixel of pen on each side is 16.
    const QRect box14 = inkBox(paintElement(testElement("CheckBox", {{"showText", "false"}}, 140, 16)), kWhite);
    EXPECT_EQ(box14.width(), 16);
    EXPECT_NEAR(box22.center().x(), 70, 1) << "without a caption the box is centred";

    // A missing caption gives (-1, -1), which fails the comparisons with fixed x values below, so
    // no crash and no false pass. The height of 80 leaves room for a caption under the box.
    const auto captionAt = [](const QJsonObject &props) {
        const QVector<DrawnText> t = drawnTexts(testElement("CheckBox", props, 140, 80));
        return t.isEmpty() ? QPointF(-1, -1) : t.first().position;
    };
    const QPointF right = captionAt({{"text", "Go"}});
    // Upper and lower case both occur in the position names here, and both must be understood.
    const QPointF left = captionAt({{"text", "Go"}, {"textPos", "LEFT"}});
    const QPointF centre = captionAt({{"text", "Go"}, {"textPos", "center"}});
    EXPECT_GT(right.x(), 30);
    EXPECT_LT(left.x(), 110);
    EXPECT_GT(left.x(), 80) << "right-aligned next to the box at the right edge";
    EXPECT_GT(centre.y(), right.y()) << "centre stacks the caption under the box";
    // Only the caption flag is set, so the text is the default one. "TRUE" switches it on in upper
    // case, but "yes" does not count as true.
    EXPECT_EQ(drawnStrings(testElement("CheckBox", {{"showText", "TRUE"}}, 140, 32)), QStringList{"Check"});
    EXPECT_TRUE(drawnStrings(testElement("CheckBox", {{"showText", "yes"}}, 140, 32)).isEmpty());
    EXPECT_EQ(drawnStrings(testElement("RadioButton", {}, 140, 32)), QStringList{"Option"});

    // The 22 px box is centred at about (70, 16), so the probe at (64, 12) falls inside it, up and
    // left of the middle.
    const QImage active = paintElement(testElement("CheckBox", {{"active", true}, {"showText", "false"}}, 140, 32));
    EXPECT_TRUE(colorNear(pixel(active, 64, 12), lampOn)) << "filled with the on colour";

    const QColor switchOff = testTheme().color(QStringLiteral("lampOff"), Qt::black);
    // The point (60, 20) is in the right half of the switch. When off it shows the track, darkened
    // if disabled, and when on the white knob covers it.
    EXPECT_TRUE(colorNear(pixel(disabled(testElement("Switch", {}, 80, 40)), 60, 20), switchOff.darker(130), 3));
    EXPECT_TRUE(colorNear(pixel(paintElement(testElement("Switch", {}, 80, 40)), 60, 20), switchOff, 3));
    EXPECT_TRUE(colorNear(pixel(paintElement(testElement("Switch", {{"active", true}}, 80, 40)), 60, 20), kWhite, 20))
        << "the knob moves right when on";
    EXPECT_EQ(paintElement(testElement("Lamp", {{"active", true}}, 40, 40)),
              disabled(testElement("Lamp", {{"active", true}}, 40, 40)))
        << "a disabled lamp looks the same";

    const QJsonObject blinking{{"blink", "true"}, {"active", true}};
    // Declared outside the blocks because each pinned clock lasts only until the end of its block,
    // while the four colours are compared afterwards.
    QColor even, odd, offEven, offOdd;
    {
        const PinnedClock clock(800); // 800 / 400 = 2, even: the off colour
        even = pixel(paintElement(testElement("Lamp", blinking, 40, 40)), 20, 20);
        offEven = pixel(paintElement(testElement("Lamp", {{"blink", "true"}}, 40, 40)), 20, 20);
    }
    {
        // 1200 / 400 = 3, odd: the on colour.
        const PinnedClock clock(1200);
        odd = pixel(paintElement(testElement("Lamp", blinking, 40, 40)), 20, 20);
        offOdd = pixel(paintElement(testElement("Lamp", {{"blink", "true"}}, 40, 40)), 20, 20);
    }
    EXPECT_TRUE(colorNear(even, switchOff, 3));
    EXPECT_TRUE(colorNear(odd, lampOn, 3));
    EXPECT_EQ(offEven, offOdd) << "an inactive blinking lamp is steady";

    // A plain blue square as the picture, held in memory and looked up by name. The hash must
    // outlive the context that points to it.
    const QHash<QString, QByteArray> assets{
        {"on.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4' "
                   "fill='#0000FF'/></svg>"}};
    HmiPaintCtx withAssets;
    withAssets.assetLookup = &assets;
    const QImage imaged = paintElement(testElement("Lamp", {{"imageOn", "on.svg"}, {"active", true}}, 40, 40), withAssets);
    // The pixel (1, 1) is in the corner, which a round lamp of this size would leave bare, so blue
    // there means the picture fills the whole square.
    EXPECT_TRUE(colorNear(pixel(imaged, 1, 1), QColor(0, 0, 255))) << "the image replaces the ellipse";

    // An empty text set on purpose stays empty and is not replaced by a default. The off caption
    // was not set and still shows its default.
    EXPECT_TRUE(drawnStrings(testElement("ToggleButton", {{"textOn", ""}, {"active", true}}, 100, 40)).isEmpty());
    EXPECT_EQ(drawnStrings(testElement("ToggleButton", {{"textOn", ""}}, 100, 40)), QStringList{"Off"});
    // A disabled toggle button is darkened by 140, against 130 for the switch above.
    EXPECT_TRUE(colorNear(pixel(disabled(testElement("ToggleButton", {}, 100, 40)), 5, 20), switchOff.darker(140), 3));
}

// Checks how a number becomes a fill, a needle or a text. Fills stop at the end of the range,
// while the gauge's text shows the value as it is.
TEST(ControlRenderers, ValueDisplays)
{
    const QColor fill(0x22, 0xC5, 0x5E);
    const QJsonObject over{{"value", 150}, {"color", "#22C55E"}};
    // Taller than wide, so it fills upwards: at 50 the lower half is coloured and the upper is
    // not.
    const QImage vertical = paintElement(testElement("Bar", {{"value", 50}, {"color", "#22C55E"}}, 20, 100));
    EXPECT_TRUE(colorNear(pixel(vertical, 10, 90), fill));
    EXPECT_FALSE(colorNear(pixel(vertical, 10, 10), fill));
    // Equal sides count as lying down, so the left half is filled.
    const QImage square = paintElement(testElement("Bar", {{"value", 50}, {"color", "#22C55E"}}, 100, 100));
    EXPECT_TRUE(colorNear(pixel(square, 10, 50), fill));
    EXPECT_FALSE(colorNear(pixel(square, 90, 50), fill));
    EXPECT_TRUE(colorNear(pixel(paintElement(testElement("Bar", over, 100, 30)), 97, 15), fill)) << "150 fills the bar";
    EXPECT_EQ(drawnStrings(testElement("Gauge", over, 120, 120)), QStringList{"150"});
    // The needle at the right end of the scale (-45 degrees) for 150.
    const QImage gauge = paintElement(testElement("Gauge", over, 120, 120));
    // Thirty to the right of and thirty below the centre (60, 60) lies on the line at -45 degrees.
    // The wide tolerance allows for smoothed edges.
    EXPECT_TRUE(colorNear(pixel(gauge, 60 + 30, 60 + 30), QColor(0xF5, 0xF5, 0xF5), 40));

    struct Percent
    {
        QJsonObject props;
        QStringList texts;
    };
    // Percentages are rounded to whole numbers: 0.5 gives 1% and 0.4 gives 0%. The text "FALSE"
    // hides the caption, but "0" does not. When minimum and maximum are equal there is no range to
    // divide by, and the result is 0%.
    const Percent percents[] = {{{{"value", 0.5}}, {"1%"}},
                                {{{"value", 0.4}}, {"0%"}},
                                {{{"value", 150}}, {"100%"}},
                                {{{"value", 50}, {"showPercent", "FALSE"}}, {}},
                                {{{"value", 50}, {"showPercent", "0"}}, {"50%"}},
                                {{{"value", 50}, {"min", 5}, {"max", 5}}, {"0%"}}};
    for (const Percent &p : percents)
        EXPECT_EQ(drawnStrings(testElement("ProgressBar", p.props, 200, 24)), p.texts);

    // A font size of 8 is raised to 10 for the gauge, and the next line expects the same for the
    // jar.
    EXPECT_EQ(drawnTexts(testElement("Gauge", {{"fontSize", 8}}, 120, 120)).value(0).pixelSize, 10);
    EXPECT_EQ(drawnTexts(testElement("Jar", {{"fontSize", 8}, {"title", "T1"}}, 80, 120)).value(0).pixelSize, 10);
    EXPECT_EQ(drawnStrings(testElement("Led", {{"value", 3.14159}, {"decimals", 2}, {"unit", "bar"}}, 120, 40)),
              QStringList{"3.14 bar"});

    // Five scale lines from the bottom edge of the stick to its top edge.
    const QImage stick = paintElement(testElement("ValueStick", {{"showScale", true}}, 40, 102));
    QVector<int> rows; // first row of each run of inked rows
    // Walks down one column and notes where ink starts after a blank row, so a thick line counts
    // once. The test for y == 0 comes first to avoid reading a row above the image.
    for (int y = 0; y < 102; ++y)
        if (!colorNear(pixel(stick, 35, y), kWhite, 20) && (y == 0 || colorNear(pixel(stick, 35, y - 1), kWhite, 20)))
            rows << y;
    EXPECT_EQ(rows.size(), 5);
    // The emptiness check comes first, since first() and last() need at least one entry.
    EXPECT_TRUE(!rows.isEmpty() && rows.first() <= 2 && rows.last() >= 99) << rows.value(0) << " " << rows.value(4);

    // The gauge ring: none at width 0, one pixel inside the edge at width 2.
    const QJsonObject ringed{{"strokeWidth", 2}, {"stroke", "#FF0000"}};
    EXPECT_TRUE(colorNear(pixel(paintElement(testElement("Gauge", ringed, 120, 120)), 60, 1), QColor(255, 0, 0), 60));
    EXPECT_EQ(pixelsNear(paintElement(testElement("Gauge", {{"stroke", "#FF0000"}}, 120, 120)), QColor(255, 0, 0), 60),
              0);

    // A jar at 50 is filled in its lower part, seen at y = 100 of 120, and empty at y = 20.
    const QImage jar = paintElement(testElement("Jar", {{"value", 50}}, 80, 120));
    EXPECT_TRUE(colorNear(pixel(jar, 40, 100), QColor(0x22, 0xC5, 0x5E)));
    EXPECT_FALSE(colorNear(pixel(jar, 40, 20), QColor(0x22, 0xC5, 0x5E)));
}

// Runs each type with a bound value and compares the drawn texts in their drawing order, which is
// why a stepper lists its button signs before its number.
TEST(ControlRenderers, InputTexts)
{
    struct Case
    {
        const char *type;
        QJsonObject props;
        QHash<QString, QString> values;
        QStringList texts;
    };
    // A masked Input has one star for each character of the raw value, so 3.14159 gives seven and
    // the unit is left out, while a StringInput uses bullets. Text that is no number appears
    // unchanged. The roller shows the neighbours of the current key, so at "a" there is nothing
    // before it, and without options it shows a dash.
    const Case cases[] = {
        {"Input", {{"decimals", 2}, {"unit", "bar"}}, {{"V", "3.14159"}}, {"3.14 bar"}},
        {"Input", {{"decimals", 2}, {"unit", "bar"}, {"password", "true"}}, {{"V", "3.14159"}}, {"*******"}},
        {"Input", {{"password", "true"}}, {{"V", ""}}, {}},
        {"Input", {}, {{"V", "abc"}}, {"abc"}},
        {"StringInput", {{"placeholder", "Name"}}, {{"V", ""}}, {"Name"}},
        {"StringInput", {{"password", "True"}}, {{"V", "abc"}}, {QString(3, QChar(0x2022))}},
        {"Numeric", {{"unit", "m"}}, {{"V", "2"}}, {"2.0 m"}},
        {"Stepper", {}, {{"V", "4"}}, {"-", "+", "4.0"}},
        {"ComboBox", {{"options", "0=Off,1=On"}}, {{"V", "1"}}, {"On"}},
        {"Roller", {{"options", "a,b,c"}}, {{"V", "b"}}, {"a", "b", "c"}},
        {"Roller", {{"options", "a,b,c"}}, {{"V", "a"}}, {"a", "b"}},
        {"Roller", {}, {{"V", "q"}}, {"-"}},
        {"Led", {{"decimals", 1e9}}, {{"V", "2"}}, {"2.00000000000000000000"}}, // decimals bounded at 20
    };
    for (const Case &c : cases) {
        const HmiElement e = bound(QLatin1String(c.type), c.props, 160, 40);
        HmiPaintCtx ctx;
        // Points into the table row, which lives until the loop is over.
        ctx.previewValues = &c.values;
        EXPECT_EQ(drawnStrings(e, ctx), c.texts) << c.type;
    }
    // Stepper buttons of 38 and 22 units.
    const auto plusLeft = [](int w, int h) {
        const QImage image = paintElement(testElement("Stepper", {{"background", "#FFFFFF"}}, w, h));
        const QColor border = testTheme().color(QStringLiteral("border"), Qt::black);
        int x = w - 2;
        while (x > 0 && colorNear(pixel(image, x - 1, h / 2 - 6), border, 20))
            --x;
        return w - 1 - x;
    };
    EXPECT_NEAR(plusLeft(160, 40), 38, 1);
    EXPECT_NEAR(plusLeft(60, 30), 22, 1);
}
