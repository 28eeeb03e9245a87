/*
 * Renders the elements of a screen, merged with those of its template, into an off-screen image.
 * After checking the document and its size it picks a scale, fills the background and paints the
 * elements in ascending z through the renderer found for each one. One painter serves the whole
 * capture and works in screen coordinates, with the scale set once as its transform.
 */
#include "HmiScreenCapture.h"

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiRenderer.h>

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinSide = 8;
constexpr int kMaxSide = 4096;
constexpr int kDefaultMaxSide = 1280;

// Points into the element list of a document, so neither list may change while the capture runs.
struct CaptureItem
{
    const HmiElement *element;
    bool fromTemplate;
};

void fail(QString *error, const char *code)
{
    if (error)
        *error = QString::fromLatin1(code);
}

} // namespace

void hmiPaintElementPlaceholder(QPainter *painter, const QRectF &rect, const QString &type, const QColor &fill)
{
    const QColor amber(QStringLiteral("#F59E0B"));
    painter->setPen(QPen(amber, 1, Qt::DashLine));
    painter->setBrush(fill);
    painter->drawRect(rect);
    painter->setPen(amber);
    painter->drawText(rect, Qt::AlignCenter, type.isEmpty() ? QStringLiteral("?") : type);
}

QImage hmiCaptureScreenImage(const HmiScreenCaptureRequest &request, QString *error)
{
    const HmiDocument *doc = request.document;
    if (!doc) {
        fail(error, "missing_document");
        return QImage();
    }
    if (doc->width < kMinSide || doc->width > kMaxSide || doc->height < kMinSide || doc->height > kMaxSide) {
        fail(error, "invalid_size");
        return QImage();
    }
    const int longest = std::max(doc->width, doc->height);
    // Large screens are shrunk and small ones are never enlarged. With the default limit, 1920 x
    // 1080 gets the scale 0.667 and becomes 1280 x 720.
    const int limit = request.maxSide > 0 ? request.maxSide : kDefaultMaxSide;
    const double scale = longest > limit ? double(limit) / double(longest) : 1.0;
    // The lower bound of 1 keeps a thin screen drawable: 4096 x 8 with a limit of 100 would round
    // to a height of 0.
    const int width = std::max(1, int(std::lround(doc->width * scale)));
    const int height = std::max(1, int(std::lround(doc->height * scale)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        fail(error, "alloc_failed");
        return QImage();
    }
    // The default theme is loaded only when the request has none. It is a local of the whole
    // function because the theme pointer, also handed to each paint context, may point to it.
    const HmiTheme fallbackTheme = request.theme ? HmiTheme() : HmiTheme::loadDefault();
    const HmiTheme *theme = request.theme ? request.theme : &fallbackTheme;
    const QColor defaultBackground(QStringLiteral("#1E1E1E"));
    QColor background = theme->color(doc->background, defaultBackground);
    if (!background.isValid())
        background = defaultBackground;
    image.fill(background);

    QPainter painter;
    if (!painter.begin(&image) || !painter.isActive()) {
        fail(error, "painter_failed");
        return QImage();
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (std::abs(scale - 1.0) > 1e-12 * std::max(1.0, std::abs(scale)))
        painter.scale(scale, scale);

    // Template elements go in first and the sort is stable, so at equal z they lie under the
    // screen's own elements, and each document keeps its own order.
    QVector<CaptureItem> items;
    if (request.templateDocument) {
        for (const HmiElement &e : request.templateDocument->elements)
            items.append({&e, true});
    }
    for (const HmiElement &e : doc->elements)
        items.append({&e, false});
    std::stable_sort(items.begin(), items.end(),
                     [](const CaptureItem &a, const CaptureItem &b) { return a.element->z < b.element->z; });

    for (const CaptureItem &item : items) {
        const HmiElement &e = *item.element;
        if (e.w <= 0 || e.h <= 0)
            continue;
        const HmiComponentInfo *info = request.catalog ? request.catalog->find(e.type) : nullptr;
        // The rectangle is one unit inside the element on each side: 100 x 40 at (10, 20) is
        // painted as 98 x 38 at (11, 21).
        const QRectF rect(e.x + 1, e.y + 1, std::max(0, e.w - 2), std::max(0, e.h - 2));
        // The property is a percentage, clamped after the division. A value of 50 gives 0.5, and
        // 0.425 for a template element, which is dimmed further.
        double opacity = qBound(0.0, e.propNumber(QStringLiteral("opacity"), 100) / 100.0, 1.0);
        if (item.fromTemplate)
            opacity *= 0.85;

        HmiPaintCtx ctx;
        ctx.painter = &painter;
        ctx.rect = rect;
        ctx.element = &e;
        ctx.info = info;
        ctx.theme = theme;
        ctx.assetLookup = request.assets;
        ctx.alarms = request.alarms;
        ctx.recipes = request.recipes;
        ctx.trends = request.trends;
        ctx.nav = request.nav;
        ctx.users = request.users;
        ctx.userSettings = request.userSettings;
        ctx.tags = request.tags;
        ctx.runtime = request.runtime;
        ctx.locales = request.locales;
        ctx.alarmHistory = request.alarmHistory;
        ctx.activeScreenId = doc->screenId;

        // Save and restore keep the opacity, pens and transforms of one element from reaching the
        // next.
        painter.save();
        painter.setOpacity(opacity);
        if (const HmiRenderer *renderer = hmiFindRenderer(info, e))
            renderer->paint(ctx);
        else
            hmiPaintElementPlaceholder(&painter, rect, e.type);
        painter.restore();
    }
    // Painting ends before the image is returned, as no painter may be active on an image that is
    // handed on.
    painter.end();
    return image;
}
