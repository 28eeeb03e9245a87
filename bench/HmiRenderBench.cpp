// The HMI renderers: one 800 x 480 screen of 200 elements of mixed types
// painted offscreen per frame, beside a QGraphicsScene of 200 plain
// rectangle items rendered into the same image; and the palette's 83 icons.
// Targets: the screen under 16 ms per frame; the palette under 200 ms.

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiPaletteIcon.h>
#include <tavrel/paint/HmiRenderer.h>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

namespace {

// Times painting into an 800 x 480 image and the making of palette pixmaps. The mixed screen is
// built once and only read afterwards, and each benchmark prepares its fixtures before its timing
// loop, so the catalogue, theme and scene are not timed. In the loop each element is joined with
// its catalogue entry in a paint context and handed to the renderer found for it; the scene
// benchmark covers the same grid through Qt's own items as a yardstick.
struct Screen
{
    QList<HmiComponentInfo> infos;
    QVector<HmiElement> elements;
    // Parallel to elements: infoOf[i] is the index in infos of the entry that elements[i] was made
    // from.
    QVector<int> infoOf;
};

const Screen &mixedScreen()
{
    static const Screen screen = [] {
        Screen s;
        const HmiCatalog catalog = HmiCatalog::loadProduct();
        s.infos = catalog.components();
        for (int i = 0; i < 200; ++i) {
            // Goes round the catalogue: with 83 components, element 83 takes entry 0 again and
            // element 199 takes entry 33. At least one component is needed.
            const int k = i % s.infos.size();
            const HmiComponentInfo &info = s.infos.at(k);
            HmiElement e;
            e.id = QStringLiteral("e%1").arg(i);
            e.type = info.type;
            // Cells of 40 x 48 in 20 columns and 10 rows fill the image exactly: element 57 lies
            // in column 17, row 2, at (680, 96).
            e.x = (i % 20) * 40;
            e.y = (i / 20) * 48;
            e.w = 40;
            e.h = 48;
            for (auto it = info.defaultProps.cbegin(); it != info.defaultProps.cend(); ++it)
                e.props.insert(it.key(), it.value());
            s.elements.append(e);
            s.infoOf.append(k);
        }
        return s;
    }();
    return screen;
}

void screenOf200Elements(benchmark::State &state)
{
    const Screen &s = mixedScreen();
    const HmiTheme theme = HmiTheme::loadDefault();
    QImage image(800, 480, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < s.elements.size(); ++i) {
            const HmiElement &e = s.elements.at(i);
            HmiPaintCtx ctx;
            ctx.painter = &painter;
            ctx.rect = QRectF(e.x, e.y, e.w, e.h);
            ctx.element = &e;
            ctx.info = &s.infos.at(s.infoOf.at(i));
            ctx.theme = &theme;
            if (const HmiRenderer *r = hmiFindRenderer(ctx.info, e)) {
                // Keeps a renderer's pen, clip or transform from reaching the next element; the
                // pair's cost is part of the frame time.
                painter.save();
                r->paint(ctx);
                painter.restore();
            }
        }
    }
}

void graphicsSceneOf200Rectangles(benchmark::State &state)
{
    QGraphicsScene scene(0, 0, 800, 480);
    for (int i = 0; i < 200; ++i)
        scene.addRect((i % 20) * 40, (i / 20) * 48, 36, 44, QPen(Qt::gray), QBrush(QColor(0x64, 0x74, 0x8B)));
    QImage image(800, 480, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without rectangles, render() fits the whole scene rectangle into the whole image; both
        // are 800 x 480, so nothing is scaled.
        scene.render(&painter);
    }
}

void paletteIcons(benchmark::State &state)
{
    const QList<HmiComponentInfo> infos = HmiCatalog::loadProduct().components();
    for (auto _ : state) {
        for (const HmiComponentInfo &info : infos)
            benchmark::DoNotOptimize(hmiMakePalettePixmap(info, 1.0));
    }
}

} // namespace

BENCHMARK(screenOf200Elements)->Unit(benchmark::kMillisecond);
BENCHMARK(graphicsSceneOf200Rectangles)->Unit(benchmark::kMillisecond);
BENCHMARK(paletteIcons)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
