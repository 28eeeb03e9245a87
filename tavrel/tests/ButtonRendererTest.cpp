// The button and SVG symbol renderers by pixel probes.

#include "PaintFixture.h"

#include <gtest/gtest.h>

namespace {

// Loaded once and kept for the life of the program, because the paint contexts hold pointers into
// it.
const HmiCatalog &catalog()
{
    static const HmiCatalog c = HmiCatalog::loadProduct();
    return c;
}

// Starts from the catalogue's defaults and lets the extra properties replace them. The type must
// exist in the catalogue, since the lookup result is dereferenced directly.
HmiElement button(const QString &type, const QJsonObject &extra = {})
{
    HmiElement e = elementFromCatalog(*catalog().find(type));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        e.props.insert(it.key(), it.value());
    return e;
}

// A picture of one flat colour, so that a single probed pixel tells which image was drawn.
QByteArray solidSvg(const char *fill)
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
                      "fill='")
           + fill + "'/></svg>";
}

// Paints at the element's own size, so probe coordinates are the element's pixels. The context
// only points to the element, theme and assets, which therefore have to outlive the paint.
QImage paintButton(const HmiElement &e, bool pressed = false, bool enabled = true,
                   const QHash<QString, QByteArray> *assets = nullptr, const HmiTheme *theme = &testTheme())
{
    HmiPaintCtx ctx;
    ctx.element = &e;
    ctx.theme = theme;
    ctx.info = catalog().find(e.type);
    ctx.pressed = pressed;
    ctx.enabled = enabled;
    ctx.assetLookup = assets;
    return paintWith(hmiFindRenderer(ctx.info, e), ctx, QSize(e.w, e.h));
}

} // namespace

TEST(ButtonRenderer, FacesImagesAndStates)
{
    const HmiTheme &t = testTheme();
    // Expected colours are read from the theme rather than written out, so a changed theme does
    // not break the probes.
    const QColor face = t.color(QStringLiteral("control"), Qt::black);
    const QColor caption = t.color(QStringLiteral("text"), Qt::black);
    const QHash<QString, QByteArray> assets{{"on.svg", solidSvg("#FF0000")}, {"row.svg", solidSvg("#0000FF")}};

    const HmiElement imaged = button("Button", {{"imageOn", "on.svg"}, {"active", true}});
    QImage image = paintButton(imaged, false, true, &assets);
    EXPECT_TRUE(colorNear(pixel(image, 3, 3), Qt::red)) << "imageOn while active, no background";
    EXPECT_GT(pixelsNear(image, caption), 20) << "caption over the image";

    image = paintButton(button("Button", {{"imageOn", "on.svg"}}), false, true, &assets);
    EXPECT_TRUE(colorNear(pixel(image, 10, 24), face)) << "inactive without imageOff: plain face";

    // An active button has the state value 1, and the colour of that row wins over the background
    // property.
    const HmiElement stateColour =
        button("Button", {{"states", "1=#00FF00"}, {"active", true}, {"background", "#FF0000"}});
    EXPECT_TRUE(colorNear(pixel(paintButton(stateColour), 10, 24), QColor(0, 255, 0)));
    // The row for value 0 leaves its colour empty and names an image, which an inactive button
    // then shows without imageOn or imageOff being set.
    const HmiElement stateImage = button("Button", {{"states", "0=,row.svg,Row"}});
    image = paintButton(stateImage, false, true, &assets);
    EXPECT_TRUE(colorNear(pixel(image, 3, 3), Qt::blue)) << "a state row's image on a plain Button";

    // Both shades apply one after the other: brightness is divided by 1.4 for disabled and then by
    // 1.18 for pressed, about 1.65 together. The tolerance of 3 absorbs rounding.
    image = paintButton(button("Button"), true, false);
    EXPECT_TRUE(colorNear(pixel(image, 10, 24), face.darker(140).darker(118), 3)) << "disabled and pressed";
    image = paintButton(button("Button"), false, false);
    EXPECT_TRUE(colorNear(pixel(image, 10, 24), face.darker(140), 3)) << "disabled";

    image = paintButton(button("ImageButton"));
    EXPECT_TRUE(colorNear(pixel(image, 40, 32), QColor(0x94, 0xA3, 0xB8))) << "glyph circle";
    EXPECT_TRUE(colorNear(pixel(image, 6, 40), QColor(0xE2, 0xE8, 0xF0))) << "glyph face";
    EXPECT_EQ(pixelsNear(image, t.color(QStringLiteral("ink"), Qt::black), 20), 0) << "no caption";

    // Row 1 lies inside the 4 pixel border; the wide tolerance allows for smoothing at its edge.
    const HmiElement outlined = button("Button", {{"strokeWidth", 4}, {"stroke", "#FF00FF"}});
    EXPECT_TRUE(colorNear(pixel(paintButton(outlined), 60, 1), QColor(255, 0, 255), 40));
}

// A caption is bold unless the property says otherwise. Weight is measured by counting pixels
// close to the caption colour, as bold strokes cover more of them; the tolerance of 60 also takes
// in part of the smoothed edges.
TEST(ButtonRenderer, CaptionWeight)
{
    HmiElement absent = button("Button");
    // Removed explicitly, so that a value from the catalogue cannot decide the result.
    absent.props.remove(QStringLiteral("bold"));
    const QColor caption = testTheme().color(QStringLiteral("text"), Qt::black);
    const int boldInk = pixelsNear(paintButton(absent), caption, 60);
    const int normalInk = pixelsNear(paintButton(button("Button", {{"bold", "false"}})), caption, 60);
    const int trueInk = pixelsNear(paintButton(button("Button", {{"bold", "true"}})), caption, 60);
    EXPECT_GT(boldInk, normalInk + 10);
    EXPECT_EQ(boldInk, trueInk);
}

TEST(ButtonRenderer, SeedsAndCommands)
{
    // With no catalogue entry the renderer is found from the element alone. This one renderer then
    // seeds all three button types, so the actions it adds depend on the element's type.
    const HmiRenderer *r = hmiFindRenderer(nullptr, button("Button"));
    ASSERT_NE(r, nullptr);
    HmiElement plain = button("Button");
    r->seedNewElement(&plain);
    EXPECT_TRUE(plain.actions.isEmpty());
    HmiElement nav = button("NavButton");
    r->seedNewElement(&nav);
    ASSERT_EQ(nav.actions.size(), 1);
    EXPECT_EQ(nav.actions[0].event, QStringLiteral("click"));
    EXPECT_EQ(nav.actions[0].cmd, QStringLiteral("gotoScreen"));
    // The target screen is left open for the user of the element to fill in.
    EXPECT_TRUE(nav.actions[0].value.isNull());
    HmiElement back = button("BackButton");
    r->seedNewElement(&back);
    ASSERT_EQ(back.actions.size(), 1);
    EXPECT_EQ(back.actions[0].cmd, QStringLiteral("prevScreen"));
    // A null element must be tolerated; the call passes if it returns.
    r->seedNewElement(nullptr);
    EXPECT_TRUE(r->hasClickActions());
    EXPECT_TRUE(r->canEditText());
    EXPECT_FALSE(r->needsLiveTick());
    EXPECT_EQ(r->defaultClickCmd(button("Button")), QString());
    // Nothing is drawn without painter, element or theme.
    const HmiElement e = button("Button");
    HmiPaintCtx noTheme;
    noTheme.element = &e;
    EXPECT_EQ(changedPixels(paintWith(r, noTheme), Qt::white), 0);
}

TEST(SvgRenderer, SymbolAndActiveOverlay)
{
    HmiComponentInfo info;
    info.type = QStringLiteral("Pump");
    info.kind = QStringLiteral("symbol");
    info.resource = QStringLiteral("symbols/pump.svg");
    // The key has to equal the resource path of the component, as that is how the symbol is looked
    // up.
    const QHash<QString, QByteArray> assets{{"symbols/pump.svg", solidSvg("#FFFFFF")}};
    HmiElement e;
    e.type = QStringLiteral("Pump");
    e.w = 100;
    e.h = 100;
    const HmiRenderer *r = hmiFindRenderer(&info, e);
    ASSERT_NE(r, nullptr);
    const HmiTheme plain; // no colour tokens
    struct Case
    {
        const char *name;
        bool active;
        const HmiTheme *theme;
        // For an active symbol this is the colour laid over it, taken from the lampOn token or
        // from a built-in green when the theme has none.
        QColor overlay;
    };
    const Case cases[] = {
        {"theme lampOn", true, &testTheme(), testTheme().color(QStringLiteral("lampOn"), Qt::black)},
        {"no lampOn token", true, &plain, QColor(0x22, 0xC5, 0x5E)},
        {"inactive", false, &testTheme(), Qt::white},
    };
    for (const Case &c : cases) {
        e.props.insert(QStringLiteral("active"), c.active);
        HmiPaintCtx ctx;
        ctx.element = &e;
        ctx.info = &info;
        ctx.theme = c.theme;
        ctx.assetLookup = &assets;
        // The black ground makes a white symbol distinguishable from one that was not drawn.
        const QImage image = paintWith(r, ctx, QSize(100, 100), Qt::black);
        // An overlay of alpha 70 out of 255 on white. For the fallback green, red is 255 + (34 -
        // 255) * 70 / 255 = 195, green 240 and blue 211; integer division drops the fractions,
        // which the tolerance of 4 covers.
        const QColor expected = c.active ? QColor(255 + (c.overlay.red() - 255) * 70 / 255,
                                                  255 + (c.overlay.green() - 255) * 70 / 255,
                                                  255 + (c.overlay.blue() - 255) * 70 / 255)
                                         : QColor(Qt::white);
        EXPECT_TRUE(colorNear(pixel(image, 50, 50), expected, 4))
            << c.name << " " << pixel(image, 50, 50).name().toStdString();
    }
    // The renderer found earlier is used again with a resource the assets lack, so the miss occurs
    // while painting and a grey placeholder has to appear.
    HmiComponentInfo missing = info;
    missing.resource = QStringLiteral("symbols/none.svg");
    e.props.insert(QStringLiteral("active"), false);
    HmiPaintCtx ctx;
    ctx.element = &e;
    ctx.info = &missing;
    ctx.theme = &testTheme();
    EXPECT_TRUE(colorNear(pixel(paintWith(r, ctx, QSize(100, 100)), 50, 50), QColor(0x64, 0x74, 0x8B)));
}
