// Shapes, lines, pipes, arcs, texts, clocks, moving text, images, scenes and
// hotspots by pixel probes, with the renderers' clock pinned.

#include "PaintFixture.h"

#include <tavrel/paint/HmiPaintHelpers.h>
#include <tavrel/render/HmiRenderers.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor kWhite(Qt::white);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// One rectangle fills the whole drawing, so a probe anywhere inside shows the fill. The id is what
// a scene driver names as its node.
QByteArray solidSvg(const char *fill, const char *id = "r")
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect id='") + id
           + "' width='10' height='10' fill='" + fill + "'/></svg>";
}

// Paints with preview mode on and the given variable values. The context holds pointers to the
// arguments, which is enough for temporaries such as {} because the painting is finished before
// the call returns.
QImage preview(const HmiElement &e, const QHash<QString, QString> &values,
               const QHash<QString, QByteArray> *assets = nullptr)
{
    HmiPaintCtx ctx;
    ctx.previewMode = true;
    ctx.previewValues = &values;
    ctx.assetLookup = assets;
    return paintElement(e, ctx);
}

// Supplies assets but leaves preview mode unset, so a scene painted this way does not apply its
// drivers.
QImage withAssets(const HmiElement &e, const QHash<QString, QByteArray> &assets)
{
    HmiPaintCtx ctx;
    ctx.assetLookup = &assets;
    return paintElement(e, ctx);
}

} // namespace

TEST(BasicRenderers, ShapesOutlinesBandsAndLines)
{
    // A stroke width of 0 removes the outline of a rectangle, yet an ellipse and a triangle with
    // the same properties still show a red one.
    const QJsonObject redOutline{{"stroke", "#FF0000"}, {"strokeWidth", 0}, {"background", "#FFFFFF"}};
    EXPECT_EQ(pixelsNear(paintElement(testElement("Rectangle", redOutline, 200, 120)), kRed, 90), 0);
    EXPECT_GT(pixelsNear(paintElement(testElement("Ellipse", redOutline, 200, 120)), kRed, 90), 100);
    EXPECT_GT(pixelsNear(paintElement(testElement("Triangle", redOutline, 200, 120)), kRed, 90), 100);

    // The value 50 falls in the band 0 to 100, which colours the rectangle and the ellipse green.
    // A polygon and a triangle take no notice of ranges and keep their grey fill.
    const QJsonObject banded{{"ranges", "0,100,#00FF00"}, {"value", 50}};
    for (const char *type : {"Rectangle", "Ellipse"})
        EXPECT_TRUE(colorNear(pixel(paintElement(testElement(type, banded, 200, 120)), 100, 60), kGreen)) << type;
    for (const char *type : {"Polygon", "Triangle"})
        EXPECT_TRUE(colorNear(pixel(paintElement(testElement(type, banded, 200, 120)), 60, 60),
                              QColor(0x64, 0x74, 0x8B)))
            << type;

    // The direction follows the element's proportions: 20 x 100 gives a vertical line at x = 10. A
    // square counts as horizontal, so at 60 x 60 the line runs along y = 30 and the probe at (30,
    // 10) stays white; a vertical line would have coloured it.
    const QImage vertical = paintElement(testElement("Line", {{"color", "#000000"}}, 20, 100));
    EXPECT_TRUE(colorNear(pixel(vertical, 10, 50), Qt::black, 60));
    EXPECT_TRUE(colorNear(pixel(vertical, 3, 50), kWhite));
    const QImage square = paintElement(testElement("Line", {{"color", "#000000"}}, 60, 60));
    EXPECT_TRUE(colorNear(pixel(square, 30, 30), Qt::black, 60));
    EXPECT_TRUE(colorNear(pixel(square, 30, 10), kWhite));

    // Points are fractions of the element's size, so "0,0;1,1" is the diagonal from the top left
    // to the bottom right corner. (50, 50) lies on it and (80, 20) well off it.
    const QImage polyline =
        paintElement(testElement("Polyline", {{"points", "0,0;1,1"}, {"color", "#000000"}}, 100, 100));
    EXPECT_TRUE(colorNear(pixel(polyline, 50, 50), Qt::black, 60));
    EXPECT_TRUE(colorNear(pixel(polyline, 80, 20), kWhite));
    EXPECT_EQ(changedPixels(paintElement(testElement("Polygon", {{"points", "0,0;1,1"}}, 100, 100)), kWhite), 0)
        << "a polygon of two points is not drawn";
    // With no direction given, the arrow's head lies at the right end: x = 195 is 5 px from the
    // edge.
    EXPECT_TRUE(colorNear(pixel(paintElement(testElement("Arrow", {{"color", "#000000"}}, 200, 40)), 195, 20),
                          Qt::black, 60));
}

TEST(BasicRenderers, ShapesForHits)
{
    // The point (5, 10) is inside the element's box but beside the slanted edge, so a hit test on
    // the box alone would wrongly accept it.
    const HmiElement triangle = testElement("Triangle", {{"direction", "up"}}, 100, 100);
    const HmiRenderer *r = hmiFindRenderer(nullptr, triangle);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->shape(triangle).contains(QPointF(50, 60)));
    EXPECT_FALSE(r->shape(triangle).contains(QPointF(5, 10)));
    // The line runs at x = 10. A click at x = 1 is 9 px away and must miss, although it is still
    // inside the element.
    const HmiElement line = testElement("Line", {}, 20, 100);
    EXPECT_TRUE(hmiFindRenderer(nullptr, line)->shape(line).contains(QPointF(10, 50)));
    EXPECT_FALSE(hmiFindRenderer(nullptr, line)->shape(line).contains(QPointF(1, 50)));
    // (50, 52) is about 1.4 px from the diagonal and hits, so a click need not be exactly on the
    // line; (80, 20) is some 42 px away.
    const HmiElement polyline = testElement("Polyline", {{"points", "0,0;1,1"}}, 100, 100);
    EXPECT_TRUE(hmiFindRenderer(nullptr, polyline)->shape(polyline).contains(QPointF(50, 52)));
    EXPECT_FALSE(hmiFindRenderer(nullptr, polyline)->shape(polyline).contains(QPointF(80, 20)));
    const HmiElement scene = testElement("Scene");
    // Seeding writes into the element it is given, so it works on a copy and leaves the scene
    // itself unchanged.
    HmiElement seeded = scene;
    hmiFindRenderer(nullptr, scene)->seedNewElement(&seeded);
    EXPECT_EQ(seeded.z, 0);
    struct Flags
    {
        const char *type;
        bool liveTick, editText, clickActions;
    };
    // These answers come from the renderer and take no element, so they hold for the type as a
    // whole: Pipe asks for live ticks even though the element here has no flow set. Rectangle
    // stands for a type that has none of the three.
    const Flags flags[] = {{"Pipe", true, false, false},       {"Label", false, true, false},
                           {"Clock", true, false, false},      {"AnalogClock", true, false, false},
                           {"MovingText", true, true, false},  {"Scene", true, false, false},
                           {"Hotspot", false, false, true},    {"Rectangle", false, false, false}};
    for (const Flags &f : flags) {
        const HmiRenderer *renderer = hmiFindRenderer(nullptr, testElement(QLatin1String(f.type)));
        ASSERT_NE(renderer, nullptr) << f.type;
        EXPECT_EQ(renderer->needsLiveTick(), f.liveTick) << f.type;
        EXPECT_EQ(renderer->canEditText(), f.editText) << f.type;
        EXPECT_EQ(renderer->hasClickActions(), f.clickActions) << f.type;
    }
}

TEST(BasicRenderers, ArcSpans)
{
    // Default start at twelve o'clock, clockwise; probes at 90, 180 and 225 degrees.
    const QPoint right(96, 50), bottom(50, 96), lowerLeft(17, 83);
    struct Case
    {
        const char *name;
        QJsonObject props;
        bool atRight, atBottom, atLowerLeft;
    };
    // Half of the range covers the probe at 90 degrees and leaves those at 180 and 225 blank.
    // Equal ends allow no proportion to be formed, so the arc is drawn in full, and a value of 0
    // under a min of 10 draws nothing rather than running backwards.
    const Case cases[] = {
        {"no min and no value: the full span", {}, true, true, true},
        {"50 of 0..100: half", {{"min", 0}, {"max", 100}, {"value", 50}}, true, false, false},
        {"max equal to min: full", {{"min", 5}, {"max", 5}, {"value", 1}}, true, true, true},
        {"value below min: none", {{"min", 10}, {"max", 100}, {"value", 0}}, false, false, false},
    };
    for (const Case &c : cases) {
        QJsonObject props = c.props;
        props.insert(QStringLiteral("color"), QStringLiteral("#000000"));
        const QImage image = paintElement(testElement("Arc", props, 100, 100));
        // Any colour clearly different from white counts as drawn, which leaves room for softened
        // edges at the probe.
        EXPECT_EQ(!colorNear(pixel(image, right.x(), right.y()), kWhite, 60), c.atRight) << c.name;
        EXPECT_EQ(!colorNear(pixel(image, bottom.x(), bottom.y()), kWhite, 60), c.atBottom) << c.name;
        EXPECT_EQ(!colorNear(pixel(image, lowerLeft.x(), lowerLeft.y()), kWhite, 60), c.atLowerLeft) << c.name;
    }
    // The text "TRUE" switches the pie on. (70, 40) lies about 63 degrees from twelve o'clock,
    // inside the span. (30, 30) lies at 315 degrees, which even the full span does not reach, so
    // the dark ground shows there.
    const QImage pie = paintElement(testElement("Arc", {{"pie", "TRUE"}, {"color", "#FF0000"}}, 100, 100));
    EXPECT_TRUE(colorNear(pixel(pie, 70, 40), kRed));
    EXPECT_TRUE(colorNear(pixel(pie, 30, 30), QColor(0x1F, 0x29, 0x37)));
}

TEST(BasicRenderers, PipeFlow)
{
    // The pin lasts for the whole test, so the pictures compared below belong to the same instant.
    // The phase matters as well: run backwards, 5 of 18 stands at 13, so the two directions
    // differ, whereas at phase 0 or 9 they would coincide.
    const PinnedClock clock(125); // phase 5 of 18 at the default speed
    const QColor flow(0x38, 0xBD, 0xF8);
    // Joints are switched off so that the pixel counts below depend on the flow marks. Both fixed
    // properties are inserted last and override whatever a caller passes under those names.
    const auto pipe = [](const QJsonObject &props) {
        QJsonObject p = props;
        p.insert(QStringLiteral("flow"), true);
        p.insert(QStringLiteral("showJoints"), false);
        return paintElement(testElement("Pipe", p, 200, 40));
    };
    EXPECT_GT(pixelsNear(pipe({}), flow, 20), 50);
    // "FALSE" and "0" hide the flow. "no" is not recognised as an off value, so the flow stays
    // visible.
    EXPECT_EQ(pixelsNear(pipe({{"showFlow", "FALSE"}}), flow, 20), 0);
    EXPECT_EQ(pixelsNear(pipe({{"showFlow", "0"}}), flow, 20), 0);
    EXPECT_GT(pixelsNear(pipe({{"showFlow", "no"}}), flow, 20), 50);
    const QImage forward = pipe({{"flowDirection", "forward"}});
    // Letter case and outer spaces in the direction are ignored, and "up" means the same as
    // "reverse".
    const QImage up = pipe({{"flowDirection", "Up "}});
    EXPECT_EQ(up, pipe({{"flowDirection", "reverse"}}));
    EXPECT_NE(up, forward);
    EXPECT_TRUE(colorNear(pixel(paintElement(testElement("Pipe", {{"active", true}}, 200, 40)), 5, 16),
                          testTheme().color(QStringLiteral("lampOn"), Qt::black), 40))
        << "an active pipe takes colorOn (the theme's lampOn)";
}

TEST(BasicRenderers, EnumOptions)
{
    QStringList keys, labels;
    // An empty piece between commas is skipped, and a key without "=" serves as its own label.
    Hmi::parseEnumOptions(QStringLiteral("0=Stop, 1=Run,,2"), &keys, &labels);
    EXPECT_EQ(keys, (QStringList{"0", "1", "2"}));
    EXPECT_EQ(labels, (QStringList{"Stop", "Run", "2"}));
    // The lists are appended to, not cleared, so the first three keys are still there, and the
    // labels may be null. A leading "=" does not separate anything, so "=x" is a key as a whole;
    // "k = a=b" is split at its first "=".
    Hmi::parseEnumOptions(QStringLiteral("=x, k = a=b "), &keys, nullptr);
    EXPECT_EQ(keys, (QStringList{"0", "1", "2", "=x", "k"}));
    struct Case
    {
        const char *options, *value, *text;
    };
    // A value that matches no key is tried as a position counted from zero: "1" in "a=A,b=B" gives
    // B. If that fails too, as for "5" among three options or for "x", the value itself is shown.
    const Case cases[] = {{"0=Stop, 1=Run,,2", "1", "Run"}, {"0=Stop, 1=Run,,2", "2", "2"},
                          {"0=Stop, 1=Run,,2", "5", "5"},   {"0=Stop, 1=Run,,2", "x", "x"},
                          {"a=A,b=B", "1", "B"},            {"=x", "=x", "=x"},
                          {"k = a=b", "k", "a=b"},          {"", "7", "7"}};
    for (const Case &c : cases)
        EXPECT_EQ(Hmi::lookupEnumText(QLatin1String(c.options), QLatin1String(c.value)), QLatin1String(c.text))
            << c.options << " / " << c.value;
    // Without a value the first key's label shows.
    const QImage first = paintElement(testElement("EnumText", {{"options", "0=Stop,1=Run"}}, 200, 40));
    const QImage stop = paintElement(testElement("EnumText", {{"options", "0=Stop,1=Run"}, {"value", "0"}}, 200, 40));
    EXPECT_EQ(first, stop);
    // Two blank pictures would also be equal, so this makes sure that the label was really drawn.
    EXPECT_GT(changedPixels(first, kWhite), 20);
}

TEST(BasicRenderers, ClocksFollowThePinnedTime)
{
    const QDateTime at(QDate(2024, 2, 29), QTime(10, 15, 0));
    {
        // The block ends this pin before the probes further down set times of their own.
        const PinnedClock clock(at.toMSecsSinceEpoch());
        // A label with the expected text serves as the reference, so equality covers the wording,
        // the font and the centring at once.
        const QImage shown = paintElement(testElement("Clock", {{"showDate", "true"}, {"showWeek", "TRUE"}}, 300, 40));
        const QImage expected = paintElement(testElement(
            "Label", {{"text", at.toString(QStringLiteral("ddd yyyy-MM-dd HH:mm:ss"))}, {"align", "center"}}, 300, 40));
        EXPECT_EQ(shown, expected) << "weekday, date and time in this order";
        // Two null images compare equal, so the check above would pass if neither picture had been
        // painted.
        EXPECT_EQ(shown.isNull(), false);
    }
    // r = 57 in a 120 x 120 element; hands drawn in #E2E8F0.
    const QColor hand(0xE2, 0xE8, 0xF0);
    // Takes degrees clockwise from twelve o'clock and turns them into the usual angle, measured
    // anticlockwise from the right. The sine is subtracted because y grows downwards. For example,
    // 90 degrees at radius 37 probes (97, 60), and 315 degrees at radius 23 probes (43, 43).
    const auto probe = [&](const QTime &time, double degrees, double radius) {
        const PinnedClock clock(QDateTime(QDate(2024, 2, 29), time).toMSecsSinceEpoch());
        const QImage image = paintElement(testElement("AnalogClock", {}, 120, 120));
        const double a = (90 - degrees) * M_PI / 180;
        return colorNear(pixel(image, int(60 + std::cos(a) * radius), int(60 - std::sin(a) * radius)), hand, 40);
    };
    EXPECT_TRUE(probe(QTime(10, 15, 0), 90, 37)) << "minute hand at 15 minutes";
    // A hand that crept along with the seconds would stand at 94 degrees by now, about 2.6 px from
    // the probe.
    EXPECT_TRUE(probe(QTime(10, 15, 40), 90, 37)) << "the minute hand stays on the whole minute";
    // The hour hand does move between hours: 10.5 x 30 = 315 degrees at half past ten, against 300
    // at ten sharp.
    EXPECT_TRUE(probe(QTime(10, 30, 0), 315, 23)) << "hour hand at 10:30";
    EXPECT_FALSE(probe(QTime(10, 0, 0), 315, 23)) << "hour hand at 10:00 is 15 degrees back";
}

TEST(BasicRenderers, MovingText)
{
    // Returns the box around the drawn text at one instant. Comparing two boxes measures the
    // distance moved without depending on the font or on where the text started.
    const auto frame = [](const QJsonObject &props, qint64 ms) {
        const PinnedClock clock(ms);
        QJsonObject p = props;
        p.insert(QStringLiteral("text"), QStringLiteral("Hi"));
        p.insert(QStringLiteral("color"), QStringLiteral("#000000"));
        return inkBox(paintElement(testElement("MovingText", p, 200, 120)), kWhite);
    };
    // 250 ms at 40 px per second is 10 px, and y falls as the text rises. The upper-case direction
    // must work too.
    const QRect up1 = frame({{"direction", "UP"}}, 2500), up2 = frame({{"direction", "UP"}}, 2750);
    EXPECT_EQ(up2.top() - up1.top(), -10) << "40 px per second upwards";
    EXPECT_EQ(up2.left(), up1.left());
    const QRect right1 = frame({{"direction", "right"}}, 2500), right2 = frame({{"direction", "right"}}, 2750);
    EXPECT_EQ(right2.left() - right1.left(), 10) << "entering from the left";
    // At 1 px per second, two seconds give 2 px, leftwards as no direction is set. The late start
    // lets such slow text travel 100 px before it is measured.
    const QRect slow1 = frame({{"speed", 0}}, 100000), slow2 = frame({{"speed", 0}}, 102000);
    EXPECT_EQ(slow2.left() - slow1.left(), -2) << "speed 0 moves 1 px per second";
}

TEST(BasicRenderers, ImagesAndPlaceholders)
{
    const QHash<QString, QByteArray> assets{{"pic.svg", solidSvg("#0000FF")}};
    // A state row reads as value, then colour, picture and text separated by commas. The true
    // "active" selects row 1, which has a colour and a text but no picture.
    const QImage tile =
        withAssets(testElement("Image", {{"states", "1=#FF0000,,On"}, {"active", true}}, 120, 80), assets);
    EXPECT_TRUE(colorNear(pixel(tile, 10, 10), kRed));
    EXPECT_GT(pixelsNear(tile, QColor(0xF8, 0xFA, 0xFC), 40), 10) << "the state text";
    // With the colour left empty, the row's picture fills the element instead.
    const QImage rowImage = withAssets(testElement("Image", {{"states", "1=,pic.svg"}, {"active", true}}, 120, 80), assets);
    EXPECT_TRUE(colorNear(pixel(rowImage, 10, 10), kBlue));
    const QImage src = withAssets(testElement("Image", {{"src", "pic.svg"}}, 120, 80), assets);
    EXPECT_TRUE(colorNear(pixel(src, 10, 10), kBlue));

    const QColor badge(0x1D, 0x4E, 0xD8);
    // Neither element has a source, so both show placeholders. The badge is what tells a Gif from
    // an Image, hence the count of zero for the latter.
    const QImage gif = paintElement(testElement("Gif", {}, 120, 80));
    const QImage image = paintElement(testElement("Image", {}, 120, 80));
    EXPECT_GT(pixelsNear(gif, badge, 40), 10);
    EXPECT_EQ(pixelsNear(image, badge, 40), 0);
    EXPECT_TRUE(colorNear(pixel(image, 5, 40), QColor(0xE2, 0xE8, 0xF0)));
    EXPECT_TRUE(colorNear(pixel(image, 45, 50), QColor(0x94, 0xA3, 0xB8))) << "the mountain";
}

TEST(BasicRenderers, Scenes)
{
    const QHash<QString, QByteArray> assets{{"s.svg", solidSvg("#0000FF")}};
    // The 10 x 10 drawing grows to 100 x 100 and is centred in the 200 px width, covering x from
    // 50 to 150. The probes at 20 and 180 therefore fall in the bands beside it.
    const QImage kept = withAssets(testElement("Scene", {{"src", "s.svg"}, {"keepAspect", "true"}}, 200, 100), assets);
    EXPECT_TRUE(colorNear(pixel(kept, 100, 50), kBlue));
    EXPECT_TRUE(colorNear(pixel(kept, 20, 50), kWhite)) << "a band on the left";
    EXPECT_TRUE(colorNear(pixel(kept, 180, 50), kWhite)) << "a band on the right";
    const QImage stretched = withAssets(testElement("Scene", {{"src", "s.svg"}}, 200, 100), assets);
    EXPECT_TRUE(colorNear(pixel(stretched, 20, 50), kBlue));
    const QImage empty = paintElement(testElement("Scene", {}, 200, 100));
    EXPECT_TRUE(colorNear(pixel(empty, 10, 50), QColor(0x1E, 0x29, 0x3B)));

    // "swap" off shows the node at opacity 0.35; a missing variable reads 0 and off.
    HmiElement driven = testElement("Scene", {{"src", "s.svg"}}, 100, 100);
    // The driver's node "r" is the id that solidSvg() gives its rectangle by default; the variable
    // "Run" is supplied by the preview values.
    driven.id = QStringLiteral("scene1");
    driven.props.insert(QStringLiteral("drivers"),
                        QJsonArray{QJsonObject{{"node", "r"}, {"var", "Run"}, {"map", "swap"}}});
    const QImage off = preview(driven, {}, &assets);
    const QImage on = preview(driven, {{"Run", "1"}}, &assets);
    EXPECT_TRUE(colorNear(pixel(on, 50, 50), kBlue));
    // Blue at opacity 0.35 over white leaves 255 x 0.65 = 165.75 in red and green, hence 166.
    EXPECT_TRUE(colorNear(pixel(off, 50, 50), QColor(166, 166, 255), 8)) << pixel(off, 50, 50).name().toStdString();
    EXPECT_TRUE(colorNear(pixel(withAssets(driven, assets), 50, 50), kBlue)) << "drivers act only in a preview";
}

// A drawing over the safety bound shows the placeholder instead of running
// the pipeline on every repaint.
TEST(BasicRenderers, OversizedSceneShowsThePlaceholder)
{
    // The padding is an XML comment placed before the rectangle, so the drawing stays valid and
    // would still paint blue. The grey result therefore comes from its size alone.
    QByteArray big = solidSvg("#0000FF");
    big.insert(big.indexOf("<rect"), "<!--" + QByteArray(kHmiSvgAssetCap, 'x') + "-->");
    const QHash<QString, QByteArray> assets{{"big.svg", big}, {"s.svg", solidSvg("#0000FF")}};
    const QImage image = withAssets(testElement("Scene", {{"src", "big.svg"}}, 100, 100), assets);
    EXPECT_TRUE(colorNear(pixel(image, 50, 50), QColor(0x64, 0x74, 0x8B)));
    // The bound has to hold in a preview too, where the drawing goes through the driver path.
    HmiElement live = testElement("Scene", {{"src", "big.svg"}}, 100, 100);
    EXPECT_TRUE(colorNear(pixel(preview(live, {}, &assets), 50, 50), QColor(0x64, 0x74, 0x8B)));
}

TEST(BasicRenderers, Hotspots)
{
    const QColor caption(0x64, 0x74, 0x8B);
    // Counts caption-coloured pixels in a strip near the bottom edge, kept 8 px from both sides so
    // that the frame does not add to the count. For size 100 the strip covers x 8 to 91 and y 90
    // to 95.
    const auto captionInk = [&](int size) {
        const QImage image = paintElement(testElement("Hotspot", {}, size, size));
        return pixelsNear(image, caption, 25, QRect(8, size - 10, size - 16, 6));
    };
    EXPECT_GT(captionInk(100), 10);
    // At 40 px the caption is left out.
    EXPECT_EQ(captionInk(40), 0);
    // In a preview the hotspot paints nothing at all, so its frame and caption are not seen there.
    EXPECT_EQ(changedPixels(preview(testElement("Hotspot", {}, 100, 100), {}), kWhite), 0);
}

TEST(BasicRenderers, NothingWithoutPainterElementOrTheme)
{
    for (const char *type : {"Rectangle", "Label", "Pipe", "Scene", "Hotspot", "AnalogClock"}) {
        const HmiElement e = testElement(QLatin1String(type), {}, 100, 100);
        const HmiRenderer *r = hmiFindRenderer(nullptr, e);
        // Each context lacks exactly one part, so a renderer that checks for the element but
        // forgets the theme, or the reverse, is caught.
        HmiPaintCtx noTheme;
        noTheme.element = &e;
        EXPECT_EQ(changedPixels(paintWith(r, noTheme), kWhite), 0) << type;
        HmiPaintCtx noElement;
        noElement.theme = &testTheme();
        EXPECT_EQ(changedPixels(paintWith(r, noElement), kWhite), 0) << type;
        // Now both element and theme are present and just the painter is missing. No picture can
        // be compared here; the check is that paint() returns without using the null painter.
        noTheme.theme = &testTheme();
        r->paint(noTheme); // no painter
    }
}
