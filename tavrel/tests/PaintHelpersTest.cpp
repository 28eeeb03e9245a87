// Pens, fonts, geometry, pipes, arrows, assets, pictures and the trend plot
// of the shared drawing helpers, checked by values and pixel probes.

#include "PaintFixture.h"

#include <tavrel/paint/HmiPaintHelpers.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Expected both in the middle of the asset placeholder and on the background of the trend chart.
const QColor kPlaceholderFill(0x64, 0x74, 0x8B);

// A buffer has no file suffix to tell the format from, so "PNG" is named. One plain colour lets a
// probe hit any point of the scaled picture, and equal input gives equal bytes, so a file can be
// compared with a second call.
QByteArray pngBytes(const QColor &color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The picture is square on purpose: drawn into a 100 x 60 rectangle with its aspect kept, it must
// leave bands at the sides.
QByteArray svgBytes(const char *fill)
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
                      "fill='")
           + fill + "'/></svg>";
}

} // namespace

TEST(PaintHelpers, PensFontsAndAlignment)
{
    // Style names are trimmed and matched in any case, but the separator must be a hyphen:
    // "dash_dot" is unknown and falls back to a solid line.
    EXPECT_EQ(hmiPenStyleFromProp(QStringLiteral("  Dashed ")), Qt::DashLine);
    EXPECT_EQ(hmiPenStyleFromProp(QStringLiteral("dash_dot")), Qt::SolidLine);
    EXPECT_EQ(hmiPenStyleFromProp(QStringLiteral("Dash-Dot-Dot")), Qt::DashDotDotLine);
    EXPECT_EQ(hmiElementPenStyle(testElement("Line", {{"lineStyle", "dotted"}})), Qt::DotLine);

    QImage image = blankImage(QSize(10, 10));
    QPainter p(&image);
    p.setPen(QPen(Qt::red));
    // The function sets the painter's pen and returns the width in use. A width of 0 means no
    // outline, so the pen must become NoPen; a Qt pen of width 0 would still draw a thin line.
    EXPECT_EQ(hmiApplyWidgetStroke(&p, nullptr, testElement("Rectangle", {{"strokeWidth", 0}}), 2, "border"), 0);
    EXPECT_EQ(p.pen().style(), Qt::NoPen);
    // With no props set, the default width 2 applies, and without a theme the colour is a built-in
    // one.
    EXPECT_EQ(hmiApplyWidgetStroke(&p, nullptr, testElement("Rectangle", {}), 2, "border"), 2);
    EXPECT_EQ(p.pen().color(), QColor("#334155"));
    EXPECT_EQ(p.pen().capStyle(), Qt::SquareCap);
    // A stroke may name a theme colour instead of giving a literal one.
    EXPECT_EQ(hmiApplyWidgetStroke(&p, &testTheme(), testElement("Rectangle", {{"stroke", "danger"}}), 1, "border"), 1);
    EXPECT_EQ(p.pen().color(), testTheme().color(QStringLiteral("danger"), Qt::black));
    // The width is worked out even without a painter, so callers can ask for it alone.
    EXPECT_EQ(hmiApplyWidgetStroke(nullptr, nullptr, testElement("Rectangle", {{"strokeWidth", 4}}), 2, "border"), 4);

    // Sizes have a floor of 8 pixels, so 5 becomes 8. The scale is applied before rounding: 15 *
    // 1.5 = 22.5 gives 23.
    EXPECT_EQ(hmiElementFont(nullptr, testElement("Label", {{"fontSize", 5}}), 16, 1).pixelSize(), 8);
    EXPECT_EQ(hmiElementFont(nullptr, testElement("Label", {{"fontSize", 15}}), 16, 1.5).pixelSize(), 23);
    // Flags are accepted both as text in any case and as JSON booleans.
    const QFont bold = hmiElementFont(nullptr, testElement("Label", {{"bold", "TRUE"}, {"italic", true}}), 16, 1);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_TRUE(bold.italic());
    EXPECT_EQ(bold.family(), HmiTheme().fontFamily);
    EXPECT_EQ(hmiElementFont(nullptr, testElement("Label", {{"fontFamily", "DejaVu Sans"}}), 16, 1).family(),
              QStringLiteral("DejaVu Sans"));

    // The results are Qt flags added up: 4096 for word wrap, 128 for vertical centring, and 4, 2
    // or 1 for centre, right or left. "Center" is thus 4096 + 128 + 4 = 4228. Case is ignored but
    // spaces are not trimmed, so " center" falls back to left.
    EXPECT_EQ(hmiTextAlignFromProp(QStringLiteral("Center")), 4228);
    EXPECT_EQ(hmiTextAlignFromProp(QStringLiteral("right")), 4226);
    EXPECT_EQ(hmiTextAlignFromProp(QStringLiteral(" center")), 4225);
}

TEST(PaintHelpers, ShapesAndPipeGeometry)
{
    const QRectF box(0, 0, 100, 50);
    EXPECT_EQ(hmiTrianglePolygon(box, QStringLiteral("up")).first(), QPointF(50, 0));
    // The direction is not trimmed either: " up" is not "up", and the second corner lands in the
    // middle of the right side.
    EXPECT_EQ(hmiTrianglePolygon(box, QStringLiteral(" up")).at(1), QPointF(100, 25));
    // The side count is held between 3 and 1000000. The value 1e12 would not even fit a 32-bit
    // int.
    EXPECT_EQ(hmiShapePolygon(testElement("Polygon", {{"sides", 2}}), box).size(), 3);
    EXPECT_EQ(hmiShapePolygon(testElement("Polygon", {{"sides", 1e12}}), box).size(), 1000000)
        << "a huge side count is bounded instead of exhausting memory";
    // The type matches in any case and the side count defaults to 6. The first corner is at the
    // top, 2 pixels inside the box: centre 50 less radius 48 gives y = 2.
    const QPolygonF hexagon = hmiShapePolygon(testElement("polygon", {}), QRectF(0, 0, 100, 100));
    ASSERT_EQ(hexagon.size(), 6);
    EXPECT_NEAR(hexagon.first().x(), 50, 1e-9);
    EXPECT_NEAR(hexagon.first().y(), 2, 1e-9);
    EXPECT_GT(hexagon.at(1).x(), 50); // clockwise on screen
    // Without points a polyline runs level through the middle of the box, here at y = 25. Given
    // points are fractions of the box, so "1,1" becomes (100, 50).
    EXPECT_EQ(hmiShapePolygon(testElement("Polyline", {{"points", ""}}), box),
              QPolygonF(QVector<QPointF>{{0, 25}, {100, 25}}));
    EXPECT_EQ(hmiShapePolygon(testElement("Polyline", {{"points", "0,0|1,1"}}), box),
              QPolygonF(QVector<QPointF>{{0, 0}, {100, 50}}));

    // A pipe without points follows the longer side of its box, here down the middle at x = 8. A
    // single point is too few to make a line, and the result is then a level line at half height,
    // even in this tall box.
    EXPECT_EQ(hmiPipePolyline(testElement("Pipe", {}), QRectF(0, 0, 16, 160)),
              QPolygonF(QVector<QPointF>{{8, 0}, {8, 160}}));
    EXPECT_EQ(hmiPipePolyline(testElement("Pipe", {{"points", "0.5,0.5"}}), QRectF(0, 0, 16, 160)),
              QPolygonF(QVector<QPointF>{{0, 80}, {16, 80}}));

    // A right-angled bend with legs of 100, so that the rounding at the corner can be read
    // straight from the coordinates.
    const QPolygonF bend(QVector<QPointF>{{0, 0}, {100, 0}, {100, 100}});
    // A radius this small leaves the corner sharp: one moveTo and two lineTo elements.
    const QPainterPath sharp = hmiPipeCenterPath(bend, 0.5);
    EXPECT_EQ(sharp.elementCount(), 3);
    const QPainterPath r20 = hmiPipeCenterPath(bend, 20);
    // moveTo, lineTo the curve's start, the quadratic curve (three elements), lineTo the end
    ASSERT_EQ(r20.elementCount(), 6);
    // The curve starts 20 before the corner and ends 20 after it. Qt stores a quadratic curve as a
    // cubic one, with two control points at elements 2 and 3, so element 4 is its end.
    EXPECT_EQ(QPointF(r20.elementAt(1)), QPointF(80, 0));
    EXPECT_EQ(QPointF(r20.elementAt(4)), QPointF(100, 20));
    // A large radius is limited by the length of the legs: instead of 60 the curve takes 42 of
    // each 100, starting at 100 - 42 = 58 and ending at 42.
    const QPainterPath r60 = hmiPipeCenterPath(bend, 60);
    EXPECT_EQ(QPointF(r60.elementAt(1)), QPointF(58, 0));
    EXPECT_EQ(QPointF(r60.elementAt(4)), QPointF(100, 42));
    EXPECT_TRUE(hmiPipeCenterPath(QPolygonF(QVector<QPointF>{{1, 1}}), 20).isEmpty());

    // The line runs down the middle at x = 10. A point 4 to the side still hits and one 6 to the
    // side does not, so a thin line stays easy to pick without claiming the whole box.
    const QPainterPath hit = hmiStrokeHitShape(testElement("Line", {}, 20, 100));
    EXPECT_TRUE(hit.contains(QPointF(10, 50)));
    EXPECT_TRUE(hit.contains(QPointF(14, 50)));
    EXPECT_FALSE(hit.contains(QPointF(16, 50)));
    // The pipe's centre is at y = 8, and its hit area reaches at least 7.5 from there, nearly to
    // the edge of the box.
    const QPainterPath pipeHit = hmiStrokeHitShape(testElement("Pipe", {}, 160, 16));
    EXPECT_TRUE(pipeHit.contains(QPointF(80, 0.5)));
}

TEST(PaintHelpers, DrawingByPixelProbes)
{
    const QColor white(Qt::white);
    struct Case
    {
        const char *name;
        std::function<void(QPainter *)> draw;
        QPoint probe;
        QColor expected;
    };
    // The arrow probes follow from the head's length: it covers x = 182 to 200, so 186 is inside
    // and 178 before it. Both lie 5 below the centre line, out of reach of a stroke 2 wide. "Both"
    // mirrors the head, which puts 14 inside the one at the start.
    const Case cases[] = {
        {"arrow in 10 x 0.5 draws nothing",
         [](QPainter *p) { hmiDrawArrowShape(p, QRectF(50, 50, 10, 0.5), "up", Qt::black, 4, Qt::SolidLine); },
         QPoint(55, 50), white},
        {"arrow head 18 long: inside",
         [](QPainter *p) { hmiDrawArrowShape(p, QRectF(0, 40, 200, 20), "right", Qt::black, 2, Qt::SolidLine); },
         QPoint(186, 55), QColor(Qt::black)},
        {"arrow head 18 long: line before it is thin",
         [](QPainter *p) { hmiDrawArrowShape(p, QRectF(0, 40, 200, 20), "right", Qt::black, 2, Qt::SolidLine); },
         QPoint(178, 55), white},
        {"double arrow has a head at the start",
         [](QPainter *p) { hmiDrawArrowShape(p, QRectF(0, 40, 200, 20), "Both", Qt::black, 2, Qt::SolidLine); },
         QPoint(14, 55), QColor(Qt::black)},
        {"empty matrix leaves the rectangle untouched",
         [](QPainter *p) { hmiDrawCodeMatrix(p, QRectF(0, 0, 100, 100), Hmi::CodeMatrix(), Qt::black, Qt::red, true); },
         QPoint(50, 50), white},
        {"bytes neither SVG nor raster: placeholder",
         [](QPainter *p) {
             // The bytes decide, not the name: these cannot be decoded as a picture although the
             // key ends in ".png".
             const QHash<QString, QByteArray> assets{{"x.png", "not a picture"}};
             hmiDrawSvgOrPlaceholder(p, QRectF(0, 0, 100, 60), QString(), &assets, "x.png", false);
         },
         QPoint(50, 30), kPlaceholderFill},
        {"raster asset",
         [](QPainter *p) {
             // With false as the last argument the picture is stretched over the whole rectangle.
             // The probe near the corner would stay white if the square kept its aspect.
             const QHash<QString, QByteArray> assets{{"x.png", pngBytes(Qt::red)}};
             hmiDrawSvgOrPlaceholder(p, QRectF(0, 0, 100, 60), QString(), &assets, "x.png", false);
         },
         QPoint(95, 55), QColor(Qt::red)},
        {"SVG keeping its aspect leaves bands",
         [](QPainter *p) {
             // Keeping its aspect, the square picture becomes 60 x 60 and covers x = 20 to 80, so
             // x = 10 is in the left band.
             const QHash<QString, QByteArray> assets{{"s.svg", svgBytes("blue")}};
             hmiDrawSvgOrPlaceholder(p, QRectF(0, 0, 100, 60), QString(), &assets, "s.svg", true);
         },
         QPoint(10, 30), white},
        {"SVG keeping its aspect: centred square",
         [](QPainter *p) {
             const QHash<QString, QByteArray> assets{{"s.svg", svgBytes("blue")}};
             hmiDrawSvgOrPlaceholder(p, QRectF(0, 0, 100, 60), QString(), &assets, "s.svg", true);
         },
         QPoint(50, 30), QColor(Qt::blue)},
        {"fallback path used when the path gives nothing",
         [](QPainter *p) {
             // The last path is tried first and finds nothing, then the first path argument
             // supplies the picture. It is stretched, which is why x = 10 is blue here and white
             // above.
             const QHash<QString, QByteArray> assets{{"s.svg", svgBytes("blue")}};
             hmiDrawSvgOrPlaceholder(p, QRectF(0, 0, 100, 60), "s.svg", &assets, "missing.svg", false);
         },
         QPoint(10, 30), QColor(Qt::blue)},
        {"trend with lo = hi = 5 maps 5.5 to the middle",
         [](QPainter *p) {
             // Equal limits would mean dividing by a span of zero. The value is placed as if the
             // range were 5 to 6, so 5.5 comes out at half of the height of 120.
             const QHash<QString, QVector<double>> history{{"PV", {5.5, 5.5, 5.5}}};
             hmiDrawTrendChart(p, QRectF(0, 0, 200, 120), {{"PV", "#22C55E"}}, &history, 5, 5, false);
         },
         QPoint(100, 60), QColor(0x22, 0xC5, 0x5E)},
        {"trend background",
         [](QPainter *p) {
             // The same chart, probed well above the pen's line.
             const QHash<QString, QVector<double>> history{{"PV", {5.5, 5.5, 5.5}}};
             hmiDrawTrendChart(p, QRectF(0, 0, 200, 120), {{"PV", "#22C55E"}}, &history, 5, 5, false);
         },
         QPoint(100, 30), kPlaceholderFill},
        {"pipe body",
         [](QPainter *p) {
             // A pipe 10 wide around y = 50 has its body from 45 to 55, so 52 is inside it.
             hmiDrawPipeShape(p, QPolygonF(QVector<QPointF>{{0, 50}, {200, 50}}), 10, Qt::gray, Qt::black, false,
                              false, Qt::cyan, 2, false, 0);
         },
         QPoint(100, 52), QColor(Qt::gray)},
        {"pipe edge",
         [](QPainter *p) {
             // Row 44 lies just outside the body and must show the edge colour.
             hmiDrawPipeShape(p, QPolygonF(QVector<QPointF>{{0, 50}, {200, 50}}), 10, Qt::gray, Qt::black, false,
                              false, Qt::cyan, 2, false, 0);
         },
         QPoint(100, 44), QColor(Qt::black)},
    };
    for (const Case &c : cases) {
        // Each case starts on a white image, so nothing drawn by an earlier one can satisfy a
        // probe.
        QImage image = blankImage(QSize(200, 120));
        {
            // The inner block ends the painter, and with it the drawing, before pixels are read.
            QPainter p(&image);
            c.draw(&p);
        }
        EXPECT_TRUE(colorNear(pixel(image, c.probe.x(), c.probe.y()), c.expected, 40))
            << c.name << ": " << pixel(image, c.probe.x(), c.probe.y()).name().toStdString();
    }
    // Nothing happens without a painter.
    hmiDrawArrowShape(nullptr, QRectF(0, 0, 10, 10), "up", Qt::black, 1, Qt::SolidLine);
    // There is nothing to compare here; the calls pass by returning without a crash.
    hmiDrawSvgOrPlaceholder(nullptr, QRectF(0, 0, 10, 10), QString(), nullptr, "x", false);
    hmiDrawTrendChart(nullptr, QRectF(0, 0, 10, 10), {}, nullptr, 0, 1, true);
}

TEST(PaintHelpers, AssetLookUpOrder)
{
    // The contents differ between the entries, so the returned bytes tell which one was found.
    // They need not be valid SVG, because loading does not parse them.
    const QByteArray pump = svgBytes("green");
    const QHash<QString, QByteArray> assets{{"components/symbols/pump.svg", pump},
                                            {"components/valves/v.svg", "components folder"},
                                            {"gallery/scenes/tank.svg", "scene"},
                                            {"exact/empty.svg", QByteArray()}};
    // A path that is no key itself is retried in several ways: by its file name among the symbols,
    // with "components/" put in front, and by its file name among the gallery scenes.
    EXPECT_EQ(hmiLoadAssetBytes(&assets, QStringLiteral("somewhere/else/pump.svg")), pump);
    EXPECT_EQ(hmiLoadAssetBytes(&assets, QStringLiteral("valves/v.svg")), QByteArray("components folder"));
    EXPECT_EQ(hmiLoadAssetBytes(&assets, QStringLiteral("x/tank.svg")), QByteArray("scene"));
    // A key that matches exactly but holds no bytes still gives an empty result.
    EXPECT_TRUE(hmiLoadAssetBytes(&assets, QStringLiteral("exact/empty.svg")).isEmpty());
    EXPECT_TRUE(hmiLoadAssetBytes(&assets, QString()).isEmpty());
    // Built-in resources, under ":/hmi/" and ":/hmi/components/".
    EXPECT_TRUE(hmiLoadAssetBytes(nullptr, QStringLiteral("gallery/scenes/pump.svg")).startsWith("<"));
    // A built-in resource is found by its short name as well as by its full resource path.
    EXPECT_FALSE(hmiLoadAssetBytes(nullptr, QStringLiteral("catalog.xml")).isEmpty());
    EXPECT_FALSE(hmiLoadAssetBytes(nullptr, QStringLiteral(":/hmi/components/catalog.xml")).isEmpty());
}

// Only regular files up to the cap are read, and a relative path never
// reaches the working folder.
TEST(PaintHelpers, AssetFilesAreBoundedAndNeverFromTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda returns, so its bytes are on disk before a loader opens
    // it.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString small = write(QStringLiteral("small.png"), pngBytes(Qt::red));
    // The cap itself is still allowed. One byte more gives an empty result, not a shortened one.
    const QString svgAtCap = write(QStringLiteral("cap.svg"), QByteArray(kHmiSvgAssetCap, ' '));
    const QString svgOver = write(QStringLiteral("over.svg"), QByteArray(kHmiSvgAssetCap + 1, ' '));
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    // Opening a named pipe for reading normally blocks until a writer appears, so a loader that
    // simply opens the path would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    {
        QFile big(dir.filePath(QStringLiteral("big.png")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // Growing the file by resize avoids writing the raster cap's worth of data.
        ASSERT_TRUE(big.resize(kHmiRasterAssetCap + 1)); // sparse
    }
    EXPECT_EQ(hmiLoadAssetBytes(nullptr, small), pngBytes(Qt::red));
    EXPECT_EQ(hmiLoadAssetBytes(nullptr, svgAtCap).size(), kHmiSvgAssetCap);
    EXPECT_TRUE(hmiLoadAssetBytes(nullptr, svgOver).isEmpty());
    EXPECT_TRUE(hmiLoadAssetBytes(nullptr, dir.filePath(QStringLiteral("big.png"))).isEmpty());
    EXPECT_TRUE(hmiLoadAssetBytes(nullptr, fifo).isEmpty()); // returns instead of waiting for a writer
    // A device can report size 0 and yet never run out of data, so checking the size alone would
    // not stop the read.
    EXPECT_TRUE(hmiLoadAssetBytes(nullptr, QStringLiteral("/dev/zero")).isEmpty());
    EXPECT_TRUE(hmiLoadAssetBytes(nullptr, dir.path()).isEmpty());

    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The same file loaded by its absolute path above, so an empty result here shows that the
    // working folder was not searched.
    const QByteArray relative = hmiLoadAssetBytes(nullptr, QStringLiteral("small.png"));
    // The working folder belongs to the whole process, so it is restored before the temporary
    // folder is removed and later tests run.
    QDir::setCurrent(before);
    EXPECT_TRUE(relative.isEmpty());

    QImage image = blankImage(QSize(100, 60));
    {
        QPainter p(&image);
        // Drawing goes by the same limits as loading: the file over the cap yields no bytes, and
        // the placeholder appears.
        hmiDrawSvgOrPlaceholder(&p, QRectF(0, 0, 100, 60), QString(), nullptr, svgOver, false);
    }
    EXPECT_TRUE(colorNear(pixel(image, 50, 30), kPlaceholderFill));
}
