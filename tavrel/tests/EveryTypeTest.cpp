// Every catalogue type painted from its catalogue defaults, one golden per
// category, and the palette icons.

#include "PaintFixture.h"

#include <tavrel/paint/HmiPaletteIcon.h>

#include <QDir>

#include <gtest/gtest.h>

namespace {

// paintType fills its image with this colour and the blank check compares against the same one, so
// a type counts as blank when no pixel departs from it. The goldens contain it as well.
const QColor kBackground(0x14, 0x18, 0x1D);

const HmiCatalog &catalog()
{
    // Loaded on the first call and kept until the program ends, so pointers from find() stay good
    // across the tests.
    static const HmiCatalog c = HmiCatalog::loadProduct();
    return c;
}

// Works in two ways. Without a painter it returns a picture of its own, 200 x 120; with one it
// draws into the given rectangle and returns a null image, which the caller ignores. The context
// points at the local element, so it must not be kept after the call.
QImage paintType(const HmiComponentInfo &info, QPainter *onto = nullptr, const QRectF &rect = QRectF())
{
    const HmiElement e = elementFromCatalog(info);
    HmiPaintCtx ctx;
    ctx.element = &e;
    ctx.info = &info;
    ctx.theme = &testTheme();
    if (onto) {
        ctx.painter = onto;
        ctx.rect = rect;
        // A type without a renderer leaves its cell on the sheet empty, which keeps the cells
        // after it in place.
        if (const HmiRenderer *r = hmiFindRenderer(&info, e))
            r->paint(ctx);
        return QImage();
    }
    ctx.rect = QRectF(0, 0, 200, 120);
    return paintWith(hmiFindRenderer(&info, e), ctx, QSize(200, 120), kBackground);
}

// One sheet per category: each type in a 200 x 120 cell at its default size,
// scaled down to fit.
QImage categorySheet(const QString &category)
{
    // types holds pointers into this list. Being static and const, it neither goes away nor
    // detaches while they are in use.
    static const QList<HmiComponentInfo> all = catalog().components();
    QVector<const HmiComponentInfo *> types;
    for (const HmiComponentInfo &info : all)
        if (info.categoryId == category)
            types.append(&info);
    // Adding columns - 1 rounds the row count up: 13 types give (13 + 5) / 6 = 3 rows, the last
    // with one cell.
    const int columns = 6, rows = (types.size() + columns - 1) / columns;
    QImage sheet = blankImage(QSize(columns * 200, rows * 120), kBackground);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < types.size(); ++i) {
        const HmiComponentInfo &info = *types[i];
        // The cell leaves 2 pixels free at each side, hence 196 and 116. A default size of 400 x
        // 100 gives min(1, 0.49, 1.16) = 0.49 and is drawn 196 x 49; small types are not enlarged.
        // qMax(1, ...) avoids dividing by a default size of 0.
        const double s = qMin(1.0, qMin(196.0 / qMax(1, info.defaultW), 116.0 / qMax(1, info.defaultH)));
        const QRectF cell((i % columns) * 200 + 2, (i / columns) * 120 + 2, info.defaultW * s, info.defaultH * s);
        p.save();
        // The clip stops a renderer that draws past its rectangle from marking the next cell. save
        // and restore take back the clip and whatever painter state the renderer changed.
        p.setClipRect(QRectF((i % columns) * 200, (i / columns) * 120, 200, 120));
        paintType(info, &p, cell);
        p.restore();
    }
    return sheet;
}

// Pixels that differ by more than the tolerance in any channel.
double differingShare(const QImage &a, const QImage &b, int tolerance)
{
    // Sheets of different size count as wholly different, which also keeps the loop from reading
    // outside b. A new row of types in a category therefore fails against the old golden.
    if (a.size() != b.size())
        return 1.0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += colorNear(pixel(a, x, y), pixel(b, x, y), tolerance) ? 0 : 1;
    return double(n) / (a.width() * a.height());
}

} // namespace

TEST(EveryType, DrawsFromItsCatalogueDefaults)
{
    // The moment is built in local time, so it reads 10:15:30 in whatever zone the test runs.
    const PinnedClock clock(QDateTime(QDate(2025, 7, 15), QTime(10, 15, 30)).toMSecsSinceEpoch());
    const QList<HmiComponentInfo> all = catalog().components();
    // Adding or removing a catalogue type means changing this count on purpose, so that it does
    // not slip past the checks below.
    ASSERT_EQ(all.size(), 83);
    QStringList blank, withoutRenderer;
    for (const HmiComponentInfo &info : all) {
        // Names are gathered and judged after the loop, so one run reports all the types
        // concerned. Looking for the renderer first also means paintType is called here for types
        // that have one.
        if (!hmiFindRenderer(&info, elementFromCatalog(info)))
            withoutRenderer << info.type;
        else if (changedPixels(paintType(info), kBackground) == 0)
            blank << info.type;
    }
    EXPECT_TRUE(blank.isEmpty()) << blank.join(QLatin1Char(' ')).toStdString();
    // The list is compared in catalogue order, so swapping these two types in the catalogue fails
    // as well.
    EXPECT_EQ(withoutRenderer, (QStringList{"Faceplate", "ReportPanel"}));

    // Without painter, element or theme nothing is drawn.
    for (const HmiComponentInfo &info : all) {
        const HmiElement e = elementFromCatalog(info);
        const HmiRenderer *r = hmiFindRenderer(&info, e);
        if (!r)
            continue;
        HmiPaintCtx noTheme;
        noTheme.element = &e;
        noTheme.info = &info;
        EXPECT_EQ(changedPixels(paintWith(r, noTheme), Qt::white), 0) << info.type.toStdString();
        HmiPaintCtx noElement;
        noElement.theme = &testTheme();
        noElement.info = &info;
        EXPECT_EQ(changedPixels(paintWith(r, noElement), Qt::white), 0) << info.type.toStdString();
        HmiPaintCtx noPainter = noTheme;
        noPainter.theme = &testTheme();
        // There is no picture to look at here: the check is that paint returns without using the
        // null painter.
        r->paint(noPainter);
    }
}

// The goldens were drawn by this code and checked by eye; a change of look
// shows here. QV_WRITE_GOLDENS=1 writes them anew.
TEST(EveryType, GoldenPerCategory)
{
    const PinnedClock clock(QDateTime(QDate(2025, 7, 15), QTime(10, 15, 30)).toMSecsSinceEpoch());
    const QDir data(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/goldens"));
    for (const char *category : {"basic", "controls", "functions", "data", "scenes"}) {
        const QImage sheet = categorySheet(QLatin1String(category));
        const QString path = data.filePath(QStringLiteral("%1.png").arg(QLatin1String(category)));
        // Being set is enough: the value is not read, so 0 writes the goldens too. In that mode
        // nothing is compared and the test passes.
        if (qEnvironmentVariableIsSet("QV_WRITE_GOLDENS")) {
            QDir().mkpath(data.path());
            sheet.save(path);
            continue;
        }
        const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(golden.isNull()) << path.toStdString();
        // Two allowances work together: a pixel counts when a channel is off by more than 48, and
        // under 1% may count. On a sheet of three rows, 1200 x 360, that is fewer than 4320
        // pixels.
        EXPECT_LT(differingShare(sheet, golden, 48), 0.01) << category;
    }
}

TEST(PaletteIcons, SizesSamplesAndFallbacks)
{
    // Returns a copy, so the tests below can alter an entry without touching the shared catalogue.
    // The result of find() is dereferenced at once, so the name must be in the catalogue.
    const auto info = [](const char *type) { return *catalog().find(QLatin1String(type)); };
    EXPECT_EQ(QSize(hmiPaletteSample(info("Button")).w, hmiPaletteSample(info("Button")).h), QSize(96, 48));
    EXPECT_EQ(QSize(hmiPaletteSample(info("Line")).w, hmiPaletteSample(info("Line")).h), QSize(56, 28));
    EXPECT_EQ(hmiPaletteSample(info("CheckBox")).w, 40);
    HmiComponentInfo tall = info("CheckBox");
    // Only the default height changes, and yet the sample grows from 40 to 48 wide: its width
    // depends on the type's proportions as well as its name.
    tall.defaultH = 40;
    EXPECT_EQ(hmiPaletteSample(tall).w, 48);
    EXPECT_EQ(hmiPaletteSample(info("Lamp")).w, 28);
    EXPECT_EQ(hmiPaletteSample(info("Label")).propString(QStringLiteral("color")), QStringLiteral("ink"));
    HmiComponentInfo dark = info("Label");
    dark.defaultProps.insert(QStringLiteral("background"), QStringLiteral("#1D232B"));
    EXPECT_EQ(hmiPaletteSample(dark).propString(QStringLiteral("color")), QStringLiteral("text"));
    EXPECT_EQ(hmiPaletteSample(info("Gauge")).propString(QStringLiteral("value")), QStringLiteral("55"));
    EXPECT_EQ(hmiPaletteSample(info("StringInput")).propString(QStringLiteral("value")), QStringLiteral("ABC-01"));
    // The fallback "x" tells an empty text from a missing one: a sample without the property would
    // give "x" here.
    EXPECT_EQ(hmiPaletteSample(info("CheckBox")).propString(QStringLiteral("text"), QStringLiteral("x")), QString());

    // A Button is drawn 96 x 48 scaled by 38 / 96: 38 x 19 centred in the 44 x 44 square.
    const QImage button = hmiMakePalettePixmap(info("Button"), 1.0).toImage();
    const QRect ink = inkBox(button, QColor(0, 0, 0, 0), 10);
    EXPECT_NEAR(ink.width(), 38, 1);
    EXPECT_NEAR(ink.height(), 19, 1);
    EXPECT_NEAR(ink.center().y(), 22, 1);

    const QPixmap hiDpi = hmiMakePalettePixmap(info("Button"), 1.5);
    EXPECT_EQ(hiDpi.size(), QSize(66, 66));
    EXPECT_EQ(hiDpi.devicePixelRatio(), 1.5);
    // The square and its content scale together: 44 x 1.5 = 66 pixels, and the 38 wide button
    // becomes 57.
    EXPECT_NEAR(inkBox(hiDpi.toImage(), QColor(0, 0, 0, 0), 10).width(), 57, 1.5);

    const QImage faceplate = hmiMakePalettePixmap(info("Faceplate"), 1.0).toImage();
    EXPECT_TRUE(colorNear(pixel(faceplate, 20, 20), QColor(0xCB, 0xD5, 0xE1), 4)) << "the grey rounded square";
    HmiComponentInfo badIcon = info("Rectangle");
    badIcon.icon = QStringLiteral("/nonexistent/icon.png");
    const QIcon icon = hmiMakePaletteIcon(badIcon);
    EXPECT_FALSE(icon.isNull());
    // isNull() alone proves little, since an icon can be non-null and still paint nothing.
    // Counting the pixels that are not transparent settles it.
    EXPECT_GT(changedPixels(icon.pixmap(44, 44).toImage().convertToFormat(QImage::Format_ARGB32),
                            QColor(0, 0, 0, 0), 10),
              100)
        << "the drawn miniature, not an empty icon";
}
