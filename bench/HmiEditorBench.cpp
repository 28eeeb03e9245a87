// The HMI editor canvas and its preview: one repaint of a canvas showing a
// screen of 500 elements at zoom 1, beside a plain QGraphicsView of 500
// rectangle items of the same size; a preview press from the session's
// interact to the repainted item; and a chain of screen scripts that
// navigate, write and navigate back until the nesting bound stops them.
// Targets: the canvas within 3x of the plain view and under 16 ms per
// repaint; the press under 5 ms; the script chain well under a second.

#include <tavrel/HmiTheme.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiGraphicsItem.h>
#include <tavrel/editor/HmiPreviewSession.h>
#include <tavrel/store/HmiProjectStore.h>

#include "QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {

// Both views take this size, so the canvas and the plain view are compared on an equal window. It
// leaves room for the whole 800 by 480 screen at zoom 1, so no element falls outside the repaint.
const QSize kViewSize(1000, 700);

HmiDocument screenOf500Rectangles()
{
    HmiDocument doc = HmiDocument::makeEmpty(QStringLiteral("main"), 800, 480);
    // A grid of 25 columns and 20 rows with a pitch of 32 by 24 fills 800 by 480 exactly. Element
    // 26 lands at x 32, y 24, and element 499 at x 768, y 456, ending at 792 by 472. The 24 by 16
    // size leaves 8 pixels between neighbours, so nothing overlaps.
    for (int i = 0; i < 500; ++i) {
        HmiElement e;
        e.id = QStringLiteral("r%1").arg(i);
        e.type = QStringLiteral("Rectangle");
        e.x = (i % 25) * 32;
        e.y = (i / 25) * 24;
        e.w = 24;
        e.h = 16;
        doc.elements.append(e);
    }
    return doc;
}

void canvasRepaint500(benchmark::State &state)
{
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    const HmiTheme theme = HmiTheme::loadDefault();
    // The canvas is given the addresses of the document, catalogue and theme, so all three are
    // declared before it and destroyed after it.
    HmiDocument doc = screenOf500Rectangles();
    HmiCanvasView canvas;
    canvas.resize(kViewSize);
    canvas.setDocument(&doc, &catalog, &theme, nullptr);
    canvas.setZoom(1);
    // The image is sized from the viewport, so it has to come after the resize. Premultiplied ARGB
    // is a format QPainter draws to quickly, which keeps pixel conversion out of the timing.
    QImage image(canvas.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Rendering the viewport directly paints at once, with no shown window and no event loop.
    for (auto _ : state)
        canvas.viewport()->render(&image);
}

void plainViewRepaint500(benchmark::State &state)
{
    QGraphicsScene scene(0, 0, 800, 480);
    // The positions and sizes repeat the formula of screenOf500Rectangles, and a change to one
    // must be made in the other or the comparison loses its meaning. Without a pen, each item
    // covers just its 24 by 16 rectangle.
    for (int i = 0; i < 500; ++i)
        scene.addRect((i % 25) * 32, (i / 25) * 24, 24, 16, QPen(Qt::NoPen), QBrush(QColor(0x64, 0x74, 0x8B)));
    QGraphicsView view(&scene);
    // QGraphicsView leaves antialiasing off by default, so this line is part of the baseline's
    // cost.
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(kViewSize);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        view.viewport()->render(&image);
}

// Text that does not parse gives a null QJsonDocument, whose object is empty, so a typing error in
// a literal shows up as an empty screen and not as a parse error.
HmiDocument screenFromJson(const char *json)
{
    return HmiDocument::fromJson(QJsonDocument::fromJson(json).object());
}

void previewPressToRepaint(benchmark::State &state)
{
    HmiProjectStore store;
    hmiTestContent(store).tags = hmiTagsFromJson(QJsonDocument::fromJson(R"([{"id":"Speed","type":"INT"}])").array());
    // Both buttons show Speed but write different values, 5 and 6. Pressing them in turn changes
    // the tag at each press, where one button pressed repeatedly would write the value already
    // there.
    hmiTestContent(store).documents.insert(QStringLiteral("main"), screenFromJson(R"({"screenId":"main","elements":[
        {"id":"b5","type":"Button","x":40,"y":40,"w":160,"h":64,"bindings":[{"prop":"text","var":"Speed"}],
         "actions":[{"cmd":"write","var":"Speed","value":5}]},
        {"id":"b6","type":"Button","x":240,"y":40,"w":160,"h":64,"bindings":[{"prop":"text","var":"Speed"}],
         "actions":[{"cmd":"write","var":"Speed","value":6}]}]})"));
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    const HmiTheme theme = HmiTheme::loadDefault();
    HmiPreviewSession session;
    session.setStore(&store);
    HmiCanvasView canvas;
    canvas.resize(kViewSize);
    canvas.setPreviewSession(&session);
    // The canvas points at the document held in the store the session uses, not at a separate
    // copy, so the screen must be inserted before this.
    canvas.setDocument(&hmiTestContent(store).documents[QStringLiteral("main")], &catalog, &theme, nullptr);
    canvas.setPreviewMode(true);
    // The image matches a button's 160 by 64, and the painter is not translated, so it takes in
    // the item's own coordinates from 0,0.
    QImage image(160, 64, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionGraphicsItem option;
    int i = 0;
    for (auto _ : state) {
        // The count starts at 0, so b6 goes first and the writes run 6, 5, 6, 5.
        const QString id = (i++ % 2) ? QStringLiteral("b5") : QStringLiteral("b6");
        session.interact(id, QPointF(80, 32));
        session.release(id);
        session.click(id);
        // QPainter allows one active painter per image. This one ends with the loop body, before
        // the next iteration opens another.
        QPainter painter(&image);
        canvas.itemById(id)->paint(&painter, &option, nullptr);
    }
}

// Opening X adds 1 to the tag and goes to Y, whose script adds 1 and goes back, which opens X
// again. The two scripts have no end condition of their own, so the session's nesting bound is
// what ends the chain.
void scriptChainToTheNestingBound(benchmark::State &state)
{
    HmiProjectStore store;
    hmiTestContent(store).tags = hmiTagsFromJson(QJsonDocument::fromJson(R"([{"id":"I","type":"REAL"}])").array());
    hmiTestContent(store).documents.insert(QStringLiteral("start"), screenFromJson(R"({"screenId":"start"})"));
    hmiTestContent(store).documents.insert(QStringLiteral("X"), screenFromJson(R"({"screenId":"X","scripts":[{"id":"s",
        "event":"onOpen","source":"hmi.write('I', hmi.read('I') + 1); hmi.goto('Y');"}]})"));
    hmiTestContent(store).documents.insert(QStringLiteral("Y"), screenFromJson(R"({"screenId":"Y","scripts":[{"id":"s",
        "event":"onOpen","source":"hmi.write('I', hmi.read('I') + 1); hmi.prev();"}]})"));
    HmiPreviewSession session;
    session.setStore(&store);
    session.start(QStringLiteral("start"));
    for (auto _ : state) {
        // Returning to the scriptless start screen makes the next visit to X a real change of
        // screen. The tag is not reset between iterations, so it keeps growing.
        session.goTo(QStringLiteral("X"));
        session.goTo(QStringLiteral("start"));
    }
}

} // namespace

BENCHMARK(canvasRepaint500)->Unit(benchmark::kMillisecond);
BENCHMARK(plainViewRepaint500)->Unit(benchmark::kMillisecond);
BENCHMARK(previewPressToRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(scriptChainToTheNestingBound)->Unit(benchmark::kMicrosecond);

// The views are widgets, which Qt refuses to construct without a QApplication, so the stock Google
// Benchmark main would not do here.
int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
