#pragma once

// Paints one element into a QImage of fixed device pixel ratio with the
// built-in theme and its pinned fonts, and reads pixels back.

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/paint/HmiClock.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiRenderer.h>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <cstdlib>

inline const HmiTheme &testTheme()
{
    static const HmiTheme theme = HmiTheme::loadDefault();
    return theme;
}

inline QImage blankImage(const QSize &size, const QColor &background = Qt::white)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(background);
    return image;
}

// The context's painter and (when null) rectangle are filled in here.
inline QImage paintWith(const HmiRenderer *renderer, HmiPaintCtx ctx, const QSize &size = QSize(200, 120),
                        const QColor &background = Qt::white)
{
    QImage image = blankImage(size, background);
    if (!renderer)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ctx.painter = &painter;
    if (ctx.rect.isNull())
        ctx.rect = QRectF(QPointF(0, 0), QSizeF(size));
    renderer->paint(ctx);
    return image;
}

inline bool colorNear(const QColor &a, const QColor &b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QColor pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// The largest difference of one channel (alpha included) between two pixels at one place; images of two sizes
// differ by the most there is.
inline int mostChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

// Pixels differing from the background by more than the tolerance.
inline int changedPixels(const QImage &image, const QColor &background, int tolerance = 8)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += colorNear(pixel(image, x, y), background, tolerance) ? 0 : 1;
    return n;
}

inline HmiElement testElement(const QString &type, const QJsonObject &props = {}, int w = 80, int h = 40)
{
    HmiElement e;
    e.type = type;
    e.props = props;
    e.w = w;
    e.h = h;
    return e;
}

// The element with its prop bound to the variable (appended after the others).
inline HmiElement withBinding(HmiElement e, const QString &prop, const QString &var)
{
    HmiBinding b;
    b.prop = prop;
    b.var = var;
    e.bindings.append(b);
    return e;
}

// The renderer of an element without a catalogue entry (by its type).
inline const HmiRenderer *rendererOf(const HmiElement &e)
{
    return hmiFindRenderer(nullptr, e);
}

// A new element of the type as the catalogue seeds it: size and DefaultProps.
inline HmiElement elementFromCatalog(const HmiComponentInfo &info)
{
    HmiElement e;
    e.id = info.type;
    e.type = info.type;
    e.w = info.defaultW;
    e.h = info.defaultH;
    for (auto it = info.defaultProps.cbegin(); it != info.defaultProps.cend(); ++it)
        e.props.insert(it.key(), it.value());
    return e;
}

// Paints the element through its registered renderer with the test theme.
inline QImage paintElement(const HmiElement &e, HmiPaintCtx ctx = HmiPaintCtx(),
                           const QColor &background = Qt::white)
{
    ctx.element = &e;
    if (!ctx.theme)
        ctx.theme = &testTheme();
    return paintWith(hmiFindRenderer(ctx.info, e), ctx, QSize(e.w, e.h), background);
}

inline int pixelsNear(const QImage &image, const QColor &c, int tolerance = 30, const QRect &area = QRect())
{
    const QRect r = area.isNull() ? image.rect() : area & image.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += colorNear(pixel(image, x, y), c, tolerance) ? 1 : 0;
    return n;
}

// The box of every pixel that differs from the background.
inline QRect inkBox(const QImage &image, const QColor &background, int tolerance = 40)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!colorNear(pixel(image, x, y), background, tolerance))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Pins the renderers' clock for one scope.
struct PinnedClock
{
    explicit PinnedClock(qint64 ms) { hmiPinClock(ms); }
    ~PinnedClock() { hmiUnpinClock(); }
    PinnedClock(const PinnedClock &) = delete;
    PinnedClock &operator=(const PinnedClock &) = delete;
};

// A paint device that records every text a renderer draws, with its font and
// pen colour, so that tests read texts exactly instead of guessing from pixels.
struct DrawnText
{
    QString text;
    QPointF position;
    int pixelSize = 0;
    int weight = 0;
    QColor color;
};

class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(const QSize &size) : m_size(size), m_engine(this) {}
    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&m_engine); }
    QVector<DrawnText> texts;
    QStringList strings() const
    {
        QStringList out;
        for (const DrawnText &t : texts)
            out << t.text;
        return out;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder *owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            DrawnText t;
            t.text = item.text();
            t.position = painter()->transform().map(p);
            t.pixelSize = item.font().pixelSize();
            t.weight = item.font().weight();
            t.color = painter()->pen().color();
            m_owner->texts.append(t);
        }
        Type type() const override { return User; }

    private:
        TextRecorder *m_owner;
    };

    QSize m_size;
    Engine m_engine;
};

// The texts the element's renderer draws, in order.
inline QVector<DrawnText> drawnTexts(const HmiElement &e, HmiPaintCtx ctx = HmiPaintCtx())
{
    TextRecorder device(QSize(qMax(1, e.w), qMax(1, e.h)));
    QPainter painter(&device);
    ctx.element = &e;
    if (!ctx.theme)
        ctx.theme = &testTheme();
    ctx.painter = &painter;
    if (ctx.rect.isNull())
        ctx.rect = QRectF(0, 0, e.w, e.h);
    if (const HmiRenderer *r = hmiFindRenderer(ctx.info, e))
        r->paint(ctx);
    painter.end();
    return device.texts;
}

inline QStringList drawnStrings(const HmiElement &e, HmiPaintCtx ctx = HmiPaintCtx())
{
    QStringList out;
    for (const DrawnText &t : drawnTexts(e, ctx))
        out << t.text;
    return out;
}
