/*
 * Checks the image made of a stored screen: its size and errors, what each renderer is handed, and
 * the resulting pixels. Screens are written as JSON text and read into documents, which a capture
 * request then points to. To see the renderer's side, a recording renderer is registered under its
 * own id, and a catalogue with an added component type leads to that id. The recorder is shared by
 * the whole process, so a test fetches it before capturing, which registers it, and clears its
 * calls.
 */
#include "PaintFixture.h"
#include "TestJson.h"

#include <tavrel/editor/HmiScreenCapture.h>

#include <gtest/gtest.h>

#include <QTransform>

namespace {

// Records what the capture hands to the renderer of the "Probe" type.
class RecordingRenderer : public HmiRenderer
{
public:
    struct Call
    {
        QString id;
        QRectF rect;
        double opacity;
        QTransform transform;
        bool preview;
    };
    // Mutable because paint is const and still has to record.
    mutable QVector<Call> calls;

    void paint(const HmiPaintCtx &ctx) const override
    {
        calls.append({ctx.element->id, ctx.rect, ctx.painter->opacity(), ctx.painter->transform(), ctx.previewMode});
    }
};

RecordingRenderer &recorder()
{
    static RecordingRenderer renderer;
    // The comma expression makes the registration part of a static's initialiser, so it runs once,
    // on the first call.
    static const bool registered = (HmiRendererRegistry::add(QStringLiteral("test:capture-probe"), &renderer), true);
    (void)registered;
    return renderer;
}

// Loaded once and shared. The component added here names the id that recorder() registers, so a
// test must call recorder() before it captures with this catalogue.
const HmiCatalog &probeCatalog()
{
    static const HmiCatalog catalog = [] {
        HmiCatalog c = HmiCatalog::loadProduct();
        c.mergeProjectXml("<C><Category id=\"p\" name=\"Project\">"
                          "<Component type=\"Probe\" kind=\"widget\" renderer=\"test:capture-probe\"/>"
                          "</Category></C>",
                          QStringLiteral(":/hmi/components"));
        return c;
    }();
    return catalog;
}

// The document is read from JSON, as a stored screen would be, so defaults for absent fields come
// from the reader and not from this test.
HmiDocument screenOf(int w, int h, const char *elements = "[]")
{
    HmiDocument d = HmiDocument::fromJson(jsonObject(
        QByteArray(R"({"screenId":"s","width":)") + QByteArray::number(w) + ",\"height\":" + QByteArray::number(h)
        + ",\"elements\":" + elements + "}"));
    return d;
}

} // namespace

TEST(ScreenCapture, SizesScalesAndErrors)
{
    const struct
    {
        int w, h, maxSide;
        int imageW, imageH; // 0: refused with the error below
        const char *error;
    } cases[] = {
        {800, 480, 0, 800, 480, ""},
        {1920, 1080, 240, 240, 135, ""},
        {1920, 1080, -5, 1280, 720, ""},
        {4096, 100, 5000, 4096, 100, ""},
        {4097, 100, 0, 0, 0, "invalid_size"},
        {100, 7, 0, 0, 0, "invalid_size"},
        {8, 8, 0, 8, 8, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " max " << c.maxSide);
        const HmiDocument doc = screenOf(c.w, c.h);
        HmiScreenCaptureRequest request;
        request.document = &doc;
        request.maxSide = c.maxSide;
        // A success must leave the caller's text alone, so it starts with a value that would show
        // a write.
        QString error = QStringLiteral("untouched");
        const QImage image = hmiCaptureScreenImage(request, &error);
        if (c.imageW == 0) {
            EXPECT_TRUE(image.isNull());
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_EQ(image.size(), QSize(c.imageW, c.imageH));
            EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(error, "untouched");
        }
    }

    HmiScreenCaptureRequest empty;
    // The error pointer may be null; the request is refused all the same.
    EXPECT_TRUE(hmiCaptureScreenImage(empty, nullptr).isNull());
    QString error;
    EXPECT_TRUE(hmiCaptureScreenImage(empty, &error).isNull());
    EXPECT_EQ(error, "missing_document");
}

TEST(ScreenCapture, HandsTheStoredElementsToTheirRenderersInZOrder)
{
    RecordingRenderer &rec = recorder();
    rec.calls.clear();
    // Both lists are out of z order, so the order of painting must come from sorting. The template
    // has elements at z 1 and 2, the same as the screen's own, to show which goes first on a tie.
    const HmiDocument tpl = screenOf(1920, 1080, R"([{"id":"t1","type":"Probe","x":0,"y":0,"w":50,"h":50,"z":2},)"
                                                  R"({"id":"t0","type":"Probe","w":50,"h":50,"z":1}])");
    const HmiDocument doc = screenOf(
        1920, 1080,
        R"([{"id":"half","type":"Probe","x":10,"y":20,"w":100,"h":60,"z":2,"opacity":50,"angle":90},)"
        R"({"id":"thin","type":"Probe","x":5,"y":5,"w":2,"h":30,"z":1,"opacity":-20},)"
        R"({"id":"zero","type":"Probe","w":0,"h":30,"z":1},)"
        R"({"id":"up","type":"Probe","w":10,"h":10,"z":3,"opacity":150}])");
    HmiScreenCaptureRequest request;
    request.document = &doc;
    request.templateDocument = &tpl;
    request.catalog = &probeCatalog();
    request.maxSide = 240;
    ASSERT_FALSE(hmiCaptureScreenImage(request).isNull());

    QStringList order;
    for (const auto &call : rec.calls)
        order.append(call.id);
    // On equal z the template's element comes before the screen's: t0 before thin, t1 before half.
    // The element of zero width is left out.
    EXPECT_EQ(order, (QStringList{"t0", "thin", "t1", "half", "up"}));
    // Asserted, since the lines below index into the list.
    ASSERT_EQ(rec.calls.size(), 5);
    // An element of the template is painted at 0.85, though it names no opacity.
    EXPECT_DOUBLE_EQ(rec.calls[0].opacity, 0.85);
    // Opacity is a percentage held within 0 to 100: -20 gives 0, 50 gives 0.5 and 150 gives 1.
    EXPECT_DOUBLE_EQ(rec.calls[1].opacity, 0.0);
    // The rectangle loses one unit on each side: 5, 5, 2 by 30 becomes 6, 6, 0 by 28. A width that
    // only drops to zero this way is still painted.
    EXPECT_EQ(rec.calls[1].rect, QRectF(6, 6, 0, 28));
    EXPECT_DOUBLE_EQ(rec.calls[3].opacity, 0.5);
    EXPECT_EQ(rec.calls[3].rect, QRectF(11, 21, 98, 58));
    // Drawn at scale 0.125 and never rotated, whatever "angle" says.
    EXPECT_EQ(rec.calls[3].transform, QTransform::fromScale(0.125, 0.125));
    EXPECT_FALSE(rec.calls[3].preview);
    EXPECT_DOUBLE_EQ(rec.calls[4].opacity, 1.0);
}

TEST(ScreenCapture, PixelsMatchWhatTheRenderersPaint)
{
    const HmiDocument doc = screenOf(
        320, 200,
        R"([{"id":"r","type":"Rectangle","x":20,"y":20,"w":100,"h":80,"fill":"#ff0000","stroke":"#ff0000"},)"
        R"({"id":"u","type":"NoSuchType","x":180,"y":20,"w":100,"h":80}])");
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    HmiScreenCaptureRequest request;
    request.document = &doc;
    request.catalog = &catalog;
    const QImage image = hmiCaptureScreenImage(request);
    // The default limit must leave this screen unscaled, since the pixel positions below are
    // screen coordinates.
    ASSERT_EQ(image.size(), QSize(320, 200));

    // The rectangle as its own renderer paints it into the same rectangle.
    const HmiElement &rect = doc.elements[0];
    HmiPaintCtx ctx;
    ctx.element = &rect;
    ctx.info = catalog.find(rect.type);
    ctx.theme = &testTheme();
    // The same inset as in the capture, now with the element's corner at the origin: 100 by 80
    // leaves 98 by 78. The background is taken from the captured page itself.
    ctx.rect = QRectF(1, 1, 98, 78);
    const QImage alone = paintWith(hmiFindRenderer(ctx.info, rect), ctx, QSize(100, 80), pixel(image, 2, 2));
    // The element starts at 20, 20, so 70, 60 on the page is 50, 40 in the image painted alone.
    EXPECT_TRUE(colorNear(pixel(image, 70, 60), pixel(alone, 50, 40)));
    // The placeholder's grey fill over the dark page background.
    EXPECT_TRUE(colorNear(pixel(image, 230, 40), QColor(40, 40, 40), 20)) << pixel(image, 230, 40).name().toStdString();
    // A point outside both elements; it may also pass by equalling the page's corner.
    EXPECT_TRUE(colorNear(pixel(image, 300, 180), QColor(QStringLiteral("#1E1E1E")), 20)
                || pixel(image, 300, 180) == pixel(image, 2, 2));
}
