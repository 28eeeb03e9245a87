/*
 * Makes palette icons by drawing a small sample of a component with its own renderer.
 * hmiMakePaletteIcon prefers the picture named by the catalogue entry and otherwise calls
 * hmiMakePalettePixmap. That function takes its element from hmiPaletteSample, scales it into a
 * square of 44 units and hands it to the renderer found for it, or draws a plain rounded box when
 * there is none.
 */
#include "HmiPaletteIcon.h"

#include "HmiPaintCtx.h"
#include "HmiRenderer.h"

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/paint/HmiClock.h>

#include <QGuiApplication>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace {

// Types in the table have a fixed sample size. The others start from their default size, get at
// least 28 on the shorter side and are held to proportions of 2 to 1.
QSize paletteSize(const HmiComponentInfo &info)
{
    static const QHash<QString, QSize> fixed{
        {"Lamp", {28, 28}},        {"QrCode", {48, 48}},     {"GroupBox", {72, 52}},   {"Barcode", {72, 36}},
        {"ListView", {64, 56}},    {"ProgressBar", {72, 22}}, {"TextArea", {64, 48}},  {"Table", {72, 52}},
        {"Roller", {48, 56}},      {"Trend", {72, 48}},      {"Calendar", {64, 56}},   {"Chart", {72, 48}},
        {"Hotspot", {48, 48}},     {"AuditLog", {72, 52}},   {"Image", {48, 48}},      {"Polyline", {64, 36}},
        {"Gif", {48, 48}},         {"Polygon", {48, 48}},    {"Scene", {72, 48}},      {"AlarmTable", {72, 52}},
        {"ImageButton", {48, 48}}, {"MenuBar", {72, 32}},    {"Arc", {48, 48}},        {"RecipePanel", {72, 52}},
        {"Gauge", {52, 52}},       {"LoginPanel", {64, 52}}};
    const auto it = fixed.constFind(info.type);
    if (it != fixed.constEnd())
        return it.value();
    // Sizes of 0 or less become 1 here, so the result is never zero; hmiMakePalettePixmap divides
    // by both sides.
    int w = qMax(1, info.defaultW), h = qMax(1, info.defaultH);
    if (info.type == QLatin1String("CheckBox") || info.type == QLatin1String("RadioButton"))
        w = qMax(h + 8, 40);
    // The shorter side is raised first and the longer one cut afterwards: 100 x 10 becomes 100 x
    // 28 and then 56 x 28, and 120 x 40 becomes 80 x 40. With 20 x 12 the raised height passes the
    // width, so the width follows to 28.
    if (w < h) {
        w = qMax(w, 28);
    } else {
        h = qMax(h, 28);
        if (h > w)
            w = qMax(w, 28);
    }
    if (w > 2 * h)
        w = 2 * h;
    if (h > 2 * w)
        h = 2 * w;
    return QSize(w, h);
}

bool seeThroughOrLight(const QString &background)
{
    const QString b = background.trimmed();
    if (b.isEmpty() || b.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0
        || b == QLatin1String("paper") || b == QLatin1String("#00000000") || b == QLatin1String("#00ffffff")
        || b == QLatin1String("#00FFFFFF"))
        return true;
    // toInt also returns 0 for text it cannot read, so ok is tested after the call to tell that
    // from a real zero.
    bool ok = false;
    return b.size() == 9 && b.startsWith(QLatin1Char('#')) && b.rightRef(2).toInt(&ok, 16) == 0 && ok;
}

} // namespace

// The catalogue defaults go in first and the sample values after them, and the order of the steps
// counts: StringInput first gets 55 and then its text value.
HmiElement hmiPaletteSample(const HmiComponentInfo &info)
{
    HmiElement e;
    e.id.clear();
    e.type = info.type;
    const QSize size = paletteSize(info);
    e.w = size.width();
    e.h = size.height();
    for (auto it = info.defaultProps.cbegin(); it != info.defaultProps.cend(); ++it)
        e.props.insert(it.key(), it.value());
    const QString t = info.type;
    const auto set = [&](const char *prop, const QString &value) { e.props.insert(QLatin1String(prop), value); };
    const auto is = [&](std::initializer_list<const char *> types) {
        for (const char *type : types)
            if (t == QLatin1String(type))
                return true;
        return false;
    };
    if (is({"Slider", "Bar", "ValueStick", "Gauge", "Jar", "Numeric", "Stepper", "Input", "StringInput", "Led",
            "ProgressBar", "QrCode", "Barcode", "Arc"}))
        set("value", QStringLiteral("55"));
    if (is({"StringInput"}))
        set("value", QStringLiteral("ABC-01"));
    if (is({"Arc"})) {
        set("min", QStringLiteral("0"));
        set("max", QStringLiteral("100"));
    }
    if (is({"Roller", "ListView", "EnumText", "ComboBox"}))
        set("value", QStringLiteral("1"));
    if (is({"Lamp", "Switch", "ToggleButton", "CheckBox", "RadioButton"}))
        set("active", QStringLiteral("true"));
    if (is({"CheckBox", "RadioButton"}))
        set("text", QString());
    // Uses the current local date, so the miniature shows the day on which it was made.
    if (is({"Calendar"}))
        set("value", hmiNowLocal().date().toString(QStringLiteral("yyyyMMdd")));
    if (is({"TextArea"}))
        set("text", QStringLiteral("Line 1\nLine 2"));
    if (is({"GroupBox"}))
        set("title", QStringLiteral("Group"));
    // Runs last because it judges the background and colour that the defaults have left in the
    // element.
    if (seeThroughOrLight(e.propString(QStringLiteral("background")))
        && e.propString(QStringLiteral("color")) == QLatin1String("text"))
        set("color", QStringLiteral("ink"));
    return e;
}

QPixmap hmiMakePalettePixmap(const HmiComponentInfo &info, double ratio)
{
    // The pixmap holds real pixels, 55 a side at ratio 1.25, while the ratio set on it lets all
    // drawing below use 44 logical units.
    const int side = qMax(1, int(std::lround(ratio * 44)));
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const HmiElement sample = hmiPaletteSample(info);
    const QRectF target(3, 3, 38, 38);
    // Fits the sample into 38 x 38 and leaves a margin of 3. A 72 x 52 sample is scaled by about
    // 0.528 to 38 x 27.4 and centred; smaller samples are enlarged.
    const double s = std::min(38.0 / sample.h, 38.0 / sample.w);
    const QSizeF size(sample.w * s, sample.h * s);
    const QRectF d(target.center().x() - size.width() / 2, target.center().y() - size.height() / 2, size.width(),
                   size.height());
    // Loaded on the first call and shared by all later ones.
    static const HmiTheme theme = HmiTheme::loadDefault();
    // The tables stay null, so the context offers the renderer only the sample, its catalogue
    // entry and the theme. The scale stays at 1 because the painter does the scaling.
    HmiPaintCtx ctx;
    ctx.painter = &painter;
    ctx.rect = QRectF(0, 0, sample.w, sample.h);
    ctx.element = &sample;
    ctx.info = &info;
    ctx.theme = &theme;
    if (const HmiRenderer *renderer = hmiFindRenderer(&info, sample)) {
        painter.save();
        // The clip is set before translate and scale because d is in pixmap units; the extra half
        // unit spares antialiased edges.
        painter.setClipRect(d.adjusted(-0.5, -0.5, 0.5, 0.5));
        painter.translate(d.topLeft());
        painter.scale(s, s);
        renderer->paint(ctx);
        painter.restore();
    } else {
        painter.setPen(QPen(QColor(0x33, 0x41, 0x55), 1.6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QColor(0xCB, 0xD5, 0xE1));
        painter.drawRoundedRect(QRectF(6, 6, 28, 28), 4, 4);
    }
    // The return value is formed before the painter's destructor runs, so painting has to end here
    // first.
    painter.end();
    return pixmap;
}

QIcon hmiMakePaletteIcon(const HmiComponentInfo &info)
{
    hmiEnsureBuiltinRenderers();
    if (!info.icon.isEmpty()) {
        const QIcon own(info.icon);
        if (!own.isNull() && !own.pixmap(44, 44).isNull()) // a path that does not load gives a null pixmap
            return own;
    }
    // Without an application object there is no ratio to ask for.
    const double ratio = qApp ? qGuiApp->devicePixelRatio() : 1.0;
    return QIcon(hmiMakePalettePixmap(info, ratio));
}
