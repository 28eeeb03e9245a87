#pragma once

// The family rules every renderer shares: the guard, prop colours with
// their fallbacks, the theme font, pens and the value fraction and text.

#include <tavrel/HmiTheme.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiPaintHelpers.h>

#include <QPainter>

namespace HmiRender {

inline const QColor kSlate(0x64, 0x74, 0x8B);
inline const QColor kBorder(0x33, 0x41, 0x55);

inline bool ready(const HmiPaintCtx &c)
{
    return c.painter && c.element && c.theme;
}

// A colour prop read with a default text and resolved with a fallback.
inline QColor propColor(const HmiPaintCtx &c, const char *prop, const char *defaultText, const QColor &fallback)
{
    return c.theme->color(c.element->propString(QLatin1String(prop), QLatin1String(defaultText)), fallback);
}

// A colour prop whose literal default is its own fallback.
inline QColor literalColor(const HmiPaintCtx &c, const char *prop, const char *literal)
{
    return propColor(c, prop, literal, QColor(QLatin1String(literal)));
}

inline QColor boundColor(const HmiPaintCtx &c, const char *prop, const char *literal)
{
    const QString text =
        c.boundValue(QLatin1String(prop), c.element->propString(QLatin1String(prop), QLatin1String(literal)));
    return c.theme->color(text, QColor(QLatin1String(literal)));
}

inline QColor themeToken(const HmiPaintCtx &c, const char *token, const char *fallback)
{
    return c.theme->color(QLatin1String(token), QColor(QLatin1String(fallback)));
}

inline QFont familyFont(const HmiPaintCtx &c, double pixelSize)
{
    QFont font(c.theme->fontFamily);
    font.setPixelSize(qMax(1, int(pixelSize)));
    return font;
}

// The theme family at the element's "fontSize" (default: the theme's size).
inline QFont themeFont(const HmiPaintCtx &c)
{
    return familyFont(c, c.element->propNumber(QStringLiteral("fontSize"), c.theme->fontSize));
}

inline QString text(const HmiElement &e, const char *prop, const char *fallback = "")
{
    return e.propString(QLatin1String(prop), QLatin1String(fallback));
}

inline double number(const HmiElement &e, const char *prop, double fallback)
{
    return e.propNumber(QLatin1String(prop), fallback);
}

inline double valueFraction(const HmiElement &e, double v)
{
    const double min = number(e, "min", 0), max = number(e, "max", 100);
    return min < max ? qBound(0.0, (v - min) / (max - min), 1.0) : 0.0;
}

inline QString valueText(const HmiElement &e, double v, double defaultDecimals)
{
    const int decimals = int(qBound(0.0, number(e, "decimals", defaultDecimals), 20.0));
    QString t = QString::number(v, 'f', decimals);
    const QString unit = text(e, "unit");
    if (!unit.isEmpty())
        t += QLatin1Char(' ') + unit;
    return t;
}

inline QColor onOffColor(const HmiPaintCtx &c, bool on)
{
    return hmiStateColor(c.theme, *c.element, on, QStringLiteral("#22C55E"), QStringLiteral("#64748B"));
}

inline QColor background(const HmiPaintCtx &c)
{
    return literalColor(c, "background", "#64748B");
}

// Stroke (default colour "border"), background brush and a rounded rectangle.
inline void drawFrame(const HmiPaintCtx &c, double defaultStroke, double radius)
{
    hmiApplyWidgetStroke(c.painter, c.theme, *c.element, defaultStroke, QStringLiteral("border"));
    c.painter->setBrush(background(c));
    c.painter->drawRoundedRect(c.rect, radius, radius);
}

} // namespace HmiRender
