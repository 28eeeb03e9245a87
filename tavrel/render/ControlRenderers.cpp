// Two-state controls (lamp, switch, check box, radio button, toggle button),
// value displays (LED, bar, progress bar, value stick, gauge, jar) and
// inputs (input, text input, numeric, stepper, combo box, roller, slider).

#include "HmiRenderers.h"
#include "RenderCommon.h"

#include <tavrel/paint/HmiClock.h>
#include <tavrel/paint/HmiPreviewHost.h>
#include <tavrel/paint/HmiRenderer.h>

#include <QFontDatabase>
#include <QLocale>
#include <QPainterPath>

#include <cmath>

namespace {

using namespace HmiRender;

// Shared near-white for the switch and slider knobs, the gauge needle and hub, and the stepper
// signs, so a change here shows in each of them.
const QColor kKnob(0xF5, 0xF5, 0xF5);

// The image a two-state control shows instead of its face: the state row's,
// else imageOn or imageOff.
QString stateOrStateImage(const HmiElement &e, bool active, bool matched, const QString &stateImage)
{
    // A matched row without an image falls through to imageOn or imageOff. An empty result tells
    // the caller to draw its own face.
    if (matched && !stateImage.isEmpty())
        return stateImage;
    return text(e, active ? "imageOn" : "imageOff");
}

// Dereferences c.element for keepAspect, so paint calls it after its ready(c) guard. The image
// takes the whole element rectangle.
void drawImage(const HmiPaintCtx &c, const QString &src)
{
    hmiDrawSvgOrPlaceholder(c.painter, c.rect, QString(), c.assetLookup, src,
                            hmiPropIsTrue(*c.element, QStringLiteral("keepAspect")));
}

// Appends instead of replacing, so actions already on the element stay, and a second call would
// add a second toggle. A null element is ignored.
void appendToggleAction(HmiElement *e)
{
    if (!e)
        return;
    HmiAction action;
    action.event = QStringLiteral("click");
    action.cmd = QStringLiteral("toggle");
    e->actions.append(action);
}

// An ellipse whose colour is settled in layers, each able to override the one before: on/off
// colour, state row, value band, blink. An image replaces the face entirely, so a lamp showing one
// does not blink.
class LampRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        const bool active = c.boundBool(QStringLiteral("active"), false);
        QString stateColor, stateImage;
        const bool matched = hmiResolveStateAppearance(c, &stateColor, &stateImage, nullptr);
        const QString src = stateOrStateImage(e, active, matched, stateImage);
        if (!src.isEmpty()) {
            drawImage(c, src);
            return;
        }
        QColor color = onOffColor(c, active);
        // The on/off colour is passed as the fallback for the state row's colour name.
        if (matched && !stateColor.isEmpty())
            color = c.theme->color(stateColor, color);
        // The bound number reaches the bands only when a state row matched. Otherwise the bands
        // see plain 1 or 0: an active lamp bound to 57 with no matching row is looked up as 1.
        const double bandValue = matched ? c.boundNumber(QStringLiteral("value"), active ? 1 : 0) : (active ? 1 : 0);
        color = hmiValueBandColor(c.theme, e, bandValue, color);
        // The clock is cut into 400 ms slots and the even ones show the off colour, giving a full
        // cycle of 800 ms. At 900 ms the slot is 2, so the lamp looks off; at 1300 ms it is 3, so
        // it looks lit. This comes last so that the dark phase also hides state and band colours.
        if (active && hmiPropIsTrue(e, QStringLiteral("blink")) && (hmiNowMs() / 400) % 2 == 0)
            color = onOffColor(c, false);
        hmiApplyWidgetStroke(c.painter, c.theme, e, 1, QStringLiteral("#111111"));
        c.painter->setBrush(color);
        c.painter->drawEllipse(c.rect);
    }
    bool needsLiveTick() const override { return true; }
    // Only a blinking lamp changes while nothing else does.
    bool changesWithTime(const HmiElement &element) const override
    {
        return hmiPropIsTrue(element, QStringLiteral("blink"));
    }
};

// A pill-shaped track with a round knob that sits right when active and left otherwise. A press in
// the preview flips the bound variable through hmiPreviewToggleActive, and paint then reads the
// new state back from the binding.
class SwitchRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const bool active = c.boundBool(QStringLiteral("active"), false);
        QColor color = onOffColor(c, active);
        if (!c.enabled)
            color = color.darker(130);
        const QRectF r = c.rect;
        hmiApplyWidgetStroke(c.painter, c.theme, *c.element, 0, QStringLiteral("border"));
        c.painter->setBrush(color);
        // A corner radius of half the height makes both ends full half circles.
        c.painter->drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // The knob leaves 3 pixels above and below until the floor of 8 takes over at heights
        // under 14. For a height of 24 the diameter is 18, so an active knob is centred 12 pixels
        // left of the right edge.
        const double d = qMax(r.height() - 6, 8.0);
        const double x = active ? r.right() - 3 - d / 2 : r.left() + 3 + d / 2;
        c.painter->setBrush(kKnob);
        c.painter->drawEllipse(QPointF(x, r.center().y()), d / 2, d / 2);
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &) const override
    {
        return hmiPreviewToggleActive(host, e);
    }
    void seedNewElement(HmiElement *e) const override { appendToggleAction(e); }
    bool hasClickActions() const override { return true; }
};

// Where the check box or radio mark goes and where its caption goes. When showText is false the
// caption rectangle stays empty, so drawCaption tests the flag before using it.
struct IndicatorLayout
{
    QRectF box;
    QRectF caption;
    bool showText = true;
};

// Splits the element into a square mark of side s and a caption, with 2 pixels between mark and
// edge and 8 between mark and caption. The position names the side the caption takes, so "left"
// puts the mark at the right edge. Unknown positions are treated as "right".
IndicatorLayout indicatorLayout(const QRectF &r, double s, const HmiElement &e)
{
    IndicatorLayout l;
    // Ignoring case, just the text "true" keeps the caption; another value, such as "1", turns it
    // off.
    l.showText = text(e, "showText", "true").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const QString pos = text(e, "textPos", "right").toLower();
    const double cx = r.center().x(), cy = r.center().y();
    const QRectF centred(cx - s / 2, cy - s / 2, s, s);
    // Without a caption textPos has no effect and the mark is centred.
    if (!l.showText) {
        l.box = centred;
        return l;
    }
    if (pos == QLatin1String("center")) {
        // The caption gets 35% of the height, held between 14 and 28, and mark plus caption are
        // centred as one block. With height 60 and s 22 the caption is 21 high, the block 51, and
        // the gap above it 4.5. A block taller than the element starts at its top edge.
        const double cap = qMax(14.0, qMin(r.height() * 0.35, 28.0));
        const double gap = qMax((r.height() - (s + 8 + cap)) / 2, 0.0);
        l.box = QRectF(cx - s / 2, r.top() + gap, s, s);
        l.caption = QRectF(r.left(), l.box.bottom() + 8, r.width(), cap);
    } else if (pos == QLatin1String("left")) {
        l.box = QRectF(r.right() - 2 - s, cy - s / 2, s, s);
        // The caption gets what the mark leaves over. The clamp to zero, here and in the branches
        // below, avoids a rectangle of negative size when the element is smaller than mark plus
        // gap.
        l.caption = QRectF(r.left(), r.top(), qMax(l.box.left() - 8 - r.left(), 0.0), r.height());
    } else if (pos == QLatin1String("top")) {
        l.box = QRectF(cx - s / 2, r.bottom() - 2 - s, s, s);
        l.caption = QRectF(r.left(), r.top(), r.width(), qMax(l.box.top() - 8 - r.top(), 0.0));
    } else if (pos == QLatin1String("bottom")) {
        l.box = QRectF(cx - s / 2, r.top() + 2, s, s);
        l.caption = QRectF(r.left(), l.box.bottom() + 8, r.width(), qMax(r.bottom() - l.box.bottom() - 8, 0.0));
    } else {
        l.box = QRectF(r.left() + 2, cy - s / 2, s, s);
        // For a width of 100 and s 22 the mark spans 2 to 24, and the caption starts at 32 and is
        // 68 wide.
        l.caption = QRectF(l.box.right() + 8, r.top(), qMax(r.right() - l.box.right() - 8, 0.0), r.height());
    }
    return l;
}

// Pulls the caption towards the mark: a caption on the left is right-aligned, one above is
// bottom-aligned. "center" goes with "bottom" because indicatorLayout puts that caption under the
// mark too. A position added there needs a case here.
int textPosAlign(const QString &textPos)
{
    const QString pos = textPos.toLower();
    if (pos == QLatin1String("left"))
        return Qt::AlignRight | Qt::AlignVCenter;
    if (pos == QLatin1String("top"))
        return Qt::AlignHCenter | Qt::AlignBottom;
    if (pos == QLatin1String("bottom") || pos == QLatin1String("center"))
        return Qt::AlignHCenter | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Side of the mark: the shorter edge less 2, at most 22. A 100 by 20 element gets 18, a 200 by 40
// element gets 22.
double indicatorSize(const QRectF &r)
{
    return qMin(qMin(r.width(), r.height()) - 2, 22.0);
}

// Outline shared by check box and radio button. Active marks take the on colour, so the element's
// own stroke colour shows just while they are off. The width is at least 1, because Qt draws a
// zero-width pen as a one-pixel cosmetic line.
QPen indicatorPen(const HmiPaintCtx &c, bool active)
{
    QColor outline = active ? onOffColor(c, true) : propColor(c, "stroke", "border", kBorder);
    if (!c.enabled)
        outline = outline.darker(120);
    return QPen(outline, qMax(1.0, number(*c.element, "strokeWidth", 2)));
}

// Takes the layout the caller already computed but reads textPos again for the alignment, with the
// same default of "right" as indicatorLayout, so the two agree.
void drawCaption(const HmiPaintCtx &c, const IndicatorLayout &l, const QFont &font, const QString &caption)
{
    if (!l.showText)
        return;
    c.painter->setPen(literalColor(c, "color", "#334155"));
    c.painter->setFont(font);
    c.painter->drawText(l.caption, textPosAlign(text(*c.element, "textPos", "right")), caption);
}

// Rounded box with a caption; when active the box is filled and a white tick is laid over it. The
// box size feeds both the layout and the tick, so the tick scales with the box.
class CheckBoxRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const bool active = c.boundBool(QStringLiteral("active"), false);
        const double s = indicatorSize(c.rect);
        const IndicatorLayout l = indicatorLayout(c.rect, s, e);
        const QPen pen = indicatorPen(c, active);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(l.box, 4, 4);
        if (active) {
            p->setBrush(onOffColor(c, true));
            p->drawRoundedRect(l.box, 4, 4);
            p->setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->setBrush(Qt::NoBrush);
            QPainterPath tick;
            const QRectF b = l.box;
            // The tick's points are fractions of the box side. For a side of 20 it starts 4.4 from
            // the left at mid height, drops to 8.4 across and 15.6 down, and rises to 16 across
            // and 4.4 down.
            tick.moveTo(b.left() + 0.22 * s, b.center().y());
            tick.lineTo(b.left() + 0.42 * s, b.bottom() - 0.22 * s);
            tick.lineTo(b.right() - 0.2 * s, b.top() + 0.22 * s);
            p->drawPath(tick);
        }
        // A bound text wins; the text property and then "Check" are the fallbacks.
        drawCaption(c, l, hmiElementFont(c.theme, e, c.theme->fontSize, 1.0),
                    c.boundValue(QStringLiteral("text"), text(e, "text", "Check")));
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &) const override
    {
        return hmiPreviewToggleActive(host, e);
    }
    void seedNewElement(HmiElement *e) const override { appendToggleAction(e); }
    bool hasClickActions() const override { return true; }
    bool canEditText() const override { return true; }
};

// Ring with a dot when active. Nothing in paint looks at the group: exclusivity comes from
// previewInteract, which clears the variables of the other members.
class RadioRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const bool active = c.boundBool(QStringLiteral("active"), false);
        const double s = indicatorSize(c.rect);
        const IndicatorLayout l = indicatorLayout(c.rect, s, e);
        p->setPen(indicatorPen(c, active));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(l.box);
        if (active) {
            p->setPen(Qt::NoPen);
            p->setBrush(Qt::white);
            // Insetting by 28% on each side leaves a dot 44% as wide as the ring, about 9.7 for a
            // ring of 22.
            p->drawEllipse(l.box.adjusted(0.28 * s, 0.28 * s, -0.28 * s, -0.28 * s));
        }
        drawCaption(c, l, hmiElementFont(c.theme, e, c.theme->fontSize, c.scale),
                    c.localeText(text(e, "textKey"), c.boundValue(QStringLiteral("text"), text(e, "text", "Option"))));
    }
    // Selects and does not toggle, so pressing an active radio button leaves it active. The own
    // variable is set first, then the rest of the group is cleared, and the click actions run
    // last, when the group is already consistent. Without a bound variable the others are still
    // cleared.
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &) const override
    {
        const QString var = host.boundVar(e, QStringLiteral("active"));
        const QString group = text(e, "radioGroup");
        if (!var.isEmpty())
            host.setValue(var, QStringLiteral("1"));
        if (!group.isEmpty()) {
            QStringList others;
            host.visitElements([&](const HmiElement &other) {
                // Elements without a radioGroup cannot match, since the group is known to be
                // non-empty here.
                if (other.id == e.id || other.propString(QStringLiteral("radioGroup")) != group)
                    return;
                const QString v = host.boundVar(other, QStringLiteral("active"));
                // A member bound to the same variable as the pressed one is skipped; writing 0
                // there would undo the 1 just set.
                if (!v.isEmpty() && v != var)
                    others.append(v);
            });
            // Written after the visit, so the host's element list is not changed under it.
            for (const QString &v : others)
                host.setValue(v, QStringLiteral("0"));
        }
        host.runPressClick();
        return true;
    }
    bool hasClickActions() const override { return true; }
    bool canEditText() const override { return true; }
};

// A filled button or an image, with the caption drawn over either. State rows can supply colour,
// image and text independently, and each missing piece falls back to the element's on/off
// properties.
class ToggleButtonRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const bool active = c.boundBool(QStringLiteral("active"), false);
        QString stateColor, stateImage, stateText;
        const bool matched = hmiResolveStateAppearance(c, &stateColor, &stateImage, &stateText);
        // Unlike the lamp, an image does not end painting here: the caption code below runs for
        // both branches.
        const QString src = stateOrStateImage(e, active, matched, stateImage);
        if (!src.isEmpty()) {
            drawImage(c, src);
        } else {
            QColor color = onOffColor(c, active);
            if (matched && !stateColor.isEmpty())
                color = c.theme->color(stateColor, color);
            // Darkening follows the state colour so that it applies to whichever colour won. It
            // does not affect an image.
            if (!c.enabled)
                color = color.darker(140);
            const double radius = number(e, "cornerRadius", c.theme->radius);
            hmiApplyWidgetStroke(p, c.theme, e, 0, QStringLiteral("border"));
            p->setBrush(color);
            p->drawRoundedRect(c.rect, radius, radius);
        }
        const QString caption =
            matched && !stateText.isEmpty() ? stateText : text(e, active ? "textOn" : "textOff", active ? "On" : "Off");
        if (caption.isEmpty())
            return;
        p->setPen(Qt::white);
        QFont font = themeFont(c);
        font.setWeight(QFont::Bold);
        p->setFont(font);
        p->drawText(c.rect, Qt::AlignCenter, caption);
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &) const override
    {
        return hmiPreviewToggleActive(host, e);
    }
    void seedNewElement(HmiElement *e) const override { appendToggleAction(e); }
    bool hasClickActions() const override { return true; }
};

// ---------------------------------------------------------------- value displays

double boundValue0(const HmiPaintCtx &c)
{
    return c.boundNumber(QStringLiteral("value"), 0);
}

// The fill of a bar: from the bottom when vertical, from the left otherwise.
QRectF filled(const QRectF &inner, double fraction, bool vertical)
{
    // Screen y grows downwards, so a vertical fill has to move its top edge as well as its height.
    // For a quarter of a 100-high bar whose bottom is at 100, the fill starts at 75 and is 25
    // high. Fractions are expected between 0 and 1; nothing is clamped here.
    if (vertical)
        return QRectF(inner.left(), inner.bottom() - inner.height() * fraction, inner.width(),
                      inner.height() * fraction);
    return QRectF(inner.left(), inner.top(), inner.width() * fraction, inner.height());
}

// Uses the element's own size, not the painted rectangle, so that the slider's paint and
// previewDrag choose the same axis. A square counts as horizontal.
bool isVertical(const HmiElement &e)
{
    return e.w < e.h;
}

// A framed readout in a bold fixed-width face, which keeps digits from shifting as the value
// changes.
class LedRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        drawFrame(c, 0, 6);
        c.painter->setPen(literalColor(c, "color", "#4ADE80"));
        // Asking the font database for its families is slow, so the answer is kept for the life of
        // the process. A font installed later is not noticed until a restart.
        static const bool hasConsolas = QFontDatabase().families().contains(QStringLiteral("Consolas"));
        QFont font(hasConsolas ? QStringLiteral("Consolas") : QStringLiteral("Courier New"));
        // Qt rejects pixel sizes of zero or less, and a size below 1 would be cut to 0 by the
        // conversion, hence the floor.
        font.setPixelSize(qMax(1, int(number(*c.element, "fontSize", 22))));
        font.setWeight(QFont::Bold);
        c.painter->setFont(font);
        c.painter->drawText(c.rect.adjusted(6, 0, -6, 0), Qt::AlignCenter, valueText(*c.element, boundValue0(c), 0));
    }
};

// Frame and fill shared by bar and progress bar. It reads the value itself for the length but
// takes the colour from the caller, which is how the bar gets value bands while the progress bar
// keeps one colour.
void drawBarTrack(const HmiPaintCtx &c, const QColor &fill)
{
    drawFrame(c, 0, 4);
    // The inset of 1 keeps the fill from painting over the outermost pixel of the frame.
    const QRectF inner = filled(c.rect.adjusted(1, 1, -1, -1), valueFraction(*c.element, boundValue0(c)),
                                isVertical(*c.element));
    c.painter->setPen(Qt::NoPen);
    c.painter->setBrush(fill);
    c.painter->drawRoundedRect(inner, 4, 4);
}

class BarRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        drawBarTrack(c, hmiValueBandColor(c.theme, *c.element, boundValue0(c), literalColor(c, "color", "#22C55E")));
    }
};

// The shared bar track with a rounded percentage on top. The percentage is the position within the
// value range, not the raw value.
class ProgressBarRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        drawBarTrack(c, literalColor(c, "color", "#22C55E"));
        // The label is on by default: just an explicit "false", in any case, hides it. Other texts
        // that do not count as true still leave it visible.
        const bool hidden = !hmiPropIsTrue(e, QStringLiteral("showPercent"))
                            && text(e, "showPercent", "true").compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
        if (hidden)
            return;
        c.painter->setPen(QColor(0xF8, 0xFA, 0xFC));
        c.painter->setFont(familyFont(c, number(e, "fontSize", 12)));
        // Adding 0.5 before the cut rounds to the nearest whole: 0.994 gives 99 and 0.996 gives
        // 100.
        const int percent = int(valueFraction(e, boundValue0(c)) * 100 + 0.5);
        c.painter->drawText(c.rect, Qt::AlignCenter, QString::number(percent) + QLatin1Char('%'));
    }
};

// A column that fills from the bottom whatever the element's proportions, so isVertical is not
// consulted. It has value bands and an optional scale at its right.
class ValueStickRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const bool showScale = hmiPropIsTrue(e, QStringLiteral("showScale"));
        // The scale takes 10 pixels from the right, so turning it on narrows the stick. The marks
        // drawn below fit in that strip with 1 pixel free on either side.
        const QRectF stick = c.rect.adjusted(0, 2, showScale ? -10 : 0, -2);
        hmiApplyWidgetStroke(p, c.theme, e, 0, QStringLiteral("border"));
        p->setBrush(background(c));
        p->drawRoundedRect(stick, 3, 3);
        const double v = boundValue0(c);
        p->setPen(Qt::NoPen);
        p->setBrush(hmiValueBandColor(c.theme, e, v, literalColor(c, "color", "#22C55E")));
        p->drawRoundedRect(filled(stick.adjusted(1, 1, -1, -1), valueFraction(e, v), true), 3, 3);
        if (!showScale)
            return;
        p->setPen(QPen(themeToken(c, "textMuted", "#A3A3A3"), 1));
        for (int i = 0; i <= 4; ++i) {
            // Five marks at quarters of the height, from the bottom (i = 0) to the top (i = 4).
            // They are spaced on the whole stick, while the fill is inset by 1.
            const double y = stick.top() + stick.height() * (1 - 0.25 * i);
            p->drawLine(QPointF(stick.right() + 1, y), QPointF(c.rect.right() - 1, y));
        }
    }
};

// A 270 degree dial that runs clockwise from lower left (225 degrees) over the top to lower right
// (-45). Track, ticks, value arc and needle each use these two angles as literal numbers, so
// changing the sweep means changing all of them together.
class GaugeRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        // Inset by 8 because the arc is stroked 8 wide around this line, which reaches 4 pixels
        // outwards.
        const QRectF arc = c.rect.adjusted(8, 8, -8, -8);
        const QPointF m = c.rect.center();
        const double r = std::min(arc.width(), arc.height()) * 0.5;
        const double width = hmiApplyWidgetStroke(p, c.theme, e, 0, QStringLiteral("border"));
        if (width > 0) {
            p->setBrush(Qt::NoBrush);
            // Qt centres a stroke on its path, so insetting by half the width keeps the ring
            // inside the element.
            p->drawEllipse(c.rect.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        }
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(background(c), 8, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, and a negative span is clockwise: 3600
        // is 225 degrees and -4320 is -270.
        p->drawArc(arc, 3600, -4320);
        // Point on the dial from an angle in ordinary degrees, counter-clockwise from three
        // o'clock. The sine is subtracted because y grows downwards, so 90 degrees lands straight
        // above the centre.
        const auto at = [&](double degrees, double radius) {
            const double a = degrees * M_PI / 180;
            return QPointF(m.x() + std::cos(a) * radius, m.y() - std::sin(a) * radius);
        };
        for (int i = 0; i <= 10; ++i) {
            // Eleven ticks 27 degrees apart. Ticks 0, 5 and 10 are the long ones; tick 5 is at 225
            // - 135 = 90 degrees, the top.
            const double a = 225 - i / 10.0 * 270;
            const bool major = i % 5 == 0;
            p->setPen(QPen(QColor(0x0F, 0x17, 0x2A), major ? 2.0 : 1.2, Qt::SolidLine, Qt::RoundCap));
            p->drawLine(at(a, r - (major ? 12 : 7)), at(a, r - 1));
        }
        const double v = boundValue0(c);
        const double fraction = valueFraction(e, v);
        p->setPen(QPen(hmiValueBandColor(c.theme, e, v, literalColor(c, "color", "#22C55E")), 8, Qt::SolidLine,
                       Qt::RoundCap));
        // The same start as the track with a shortened span. A fraction of 0.5 spans -2160, or 135
        // degrees, and ends at the top, where the needle's 225 - 0.5 * 270 = 90 also points.
        p->drawArc(arc, 3600, int(fraction * -4320));
        p->setPen(QPen(kKnob, 2));
        p->drawLine(m, at(225 - fraction * 270, r - 4));
        p->setPen(Qt::NoPen);
        p->setBrush(kKnob);
        p->drawEllipse(m, 4, 4);
        p->setPen(themeToken(c, "text", "#F5F5F5"));
        p->setFont(familyFont(c, qMax(int(number(e, "fontSize", 14)), 10)));
        // The text starts 35% of the height below the top edge. It is drawn last, so the needle
        // cannot cover it.
        p->drawText(c.rect.adjusted(0, c.rect.height() * 0.35, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                    valueText(e, v, 0));
    }
};

// A rounded container that fills from the bottom, whatever its proportions. Its fill colour comes
// from hmiJarLevelColor and not from the bands used by bar, stick and gauge.
class JarRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        QPainterPath outline;
        outline.addRoundedRect(c.rect, 10, 10);
        const double v = boundValue0(c);
        p->save();
        // The clip trims the two plain rectangles to the rounded outline, so a low level follows
        // the bottom corners. It must be gone before the outline is stroked, or the outer half of
        // the line would be cut away; save and restore take care of that.
        p->setClipPath(outline);
        p->fillRect(c.rect, background(c));
        p->fillRect(filled(c.rect, valueFraction(e, v), true), hmiJarLevelColor(c.theme, e, v));
        p->restore();
        hmiApplyWidgetStroke(p, c.theme, e, 2, QStringLiteral("border"));
        p->setBrush(Qt::NoBrush);
        p->drawPath(outline);
        const QString title = text(e, "title");
        if (title.isEmpty())
            return;
        p->setPen(themeToken(c, "text", "#F5F5F5"));
        p->setFont(familyFont(c, qMax(int(number(e, "fontSize", 12)), 10)));
        p->drawText(c.rect.adjusted(4, 4, -4, -4), Qt::AlignHCenter | Qt::AlignTop, title);
    }
};

// ---------------------------------------------------------------- inputs

bool isPassword(const HmiElement &e)
{
    return text(e, "password").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Put before the current text in the prompt when freeText is set, as StringInputRenderer does. The
// other inputs pass their text bare.
const QChar kFreeTextMarker(0x0001);

// Asks for the bound variable's new value; a cancelled prompt changes nothing.
bool promptAndWrite(HmiPreviewHost &host, const HmiElement &e, bool password, bool freeText)
{
    // Each path returns true, including an unbound element and a cancelled prompt, so the result
    // does not tell whether a value was written.
    const QString var = host.boundVar(e, QStringLiteral("value"));
    if (var.isEmpty())
        return true;
    const QString current = host.valueOf(var);
    const QString answer = host.promptInput(freeText ? QString(kFreeTextMarker) + current : current, password);
    // Null means cancelled, while an empty but non-null answer is written. Testing isEmpty instead
    // would make it impossible to clear a field.
    if (answer.isNull())
        return true;
    host.writeValue(var, answer);
    // The enter event follows the write, so it is raised after the new value has been handed to
    // the host.
    host.runEvent(QStringLiteral("enter"), false);
    return true;
}

// One line of left-aligned text with 8 pixels of padding, for the two typed inputs.
void drawFieldText(const HmiPaintCtx &c, const QString &shown)
{
    c.painter->setPen(themeToken(c, "text", "#F5F5F5"));
    c.painter->setFont(themeFont(c));
    c.painter->drawText(c.rect.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// A field for numbers that also accepts other text. Numbers are shown with a fixed count of
// decimals, anything else as it stands, and passwords as asterisks without a unit.
class InputRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        drawFrame(c, 2, 6);
        const bool password = isPassword(e);
        // Clamped while still a double, since converting an out-of-range double to int is
        // undefined. A setting of 50 becomes 20 and -3 becomes 0.
        const int decimals = int(qBound(0.0, number(e, "decimals", 1), 20.0));
        const QString unit = text(e, "unit");
        QString shown = c.boundValue(QStringLiteral("value"), text(e, "value", "0"));
        if (!password || shown.isEmpty()) {
            double d = 0;
            // With one decimal, "3.14159" is shown as "3.1"; text that does not parse is left
            // unchanged. This affects the display, not the stored value.
            if (Hmi::parseCNumber(shown, &d))
                shown = QString::number(d, 'f', decimals);
        } else {
            // One asterisk for each character of the raw value, so the length stays visible.
            shown = QString(shown.size(), QLatin1Char('*'));
        }
        if (!unit.isEmpty() && !password)
            shown += QLatin1Char(' ') + unit;
        drawFieldText(c, shown);
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &) const override
    {
        return promptAndWrite(host, e, isPassword(e), false);
    }
};

// A free-text field. It shows the value or, when that is empty, the placeholder, and its prompt is
// marked as free text.
class StringInputRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        drawFrame(c, 2, 6);
        // The highlight is an extra outline over the normal frame, 1 pixel inside it so that the
        // 2-wide stroke stays within the element.
        if (text(e, "captureMode").compare(QLatin1String("armed"), Qt::CaseInsensitive) == 0) {
            c.painter->setPen(QPen(QColor(0x38, 0xBD, 0xF8), 2));
            c.painter->setBrush(Qt::NoBrush);
            c.painter->drawRoundedRect(c.rect.adjusted(1, 1, -1, -1), 6, 6);
        }
        const QString value = c.boundValue(QStringLiteral("value"), text(e, "value"));
        QString shown = text(e, "placeholder");
        // Masking applies to the value alone; the placeholder stays readable in a password field.
        if (!value.isEmpty())
            shown = isPassword(e) ? QString(value.size(), QChar(0x2022)) : value;
        drawFieldText(c, shown);
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &) const override
    {
        return promptAndWrite(host, e, isPassword(e), true);
    }
};

// A number field formatted by valueText. It has no password mode, so it prompts in plain text
// whatever the element's password property says.
class NumericRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        drawFrame(c, 1, 6);
        c.painter->setPen(themeToken(c, "text", "#F5F5F5"));
        c.painter->setFont(hmiElementFont(c.theme, e, c.theme->fontSize, 1.0));
        c.painter->drawText(c.rect.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                            valueText(e, boundValue0(c), 1));
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &) const override
    {
        return promptAndWrite(host, e, false, false);
    }
};

// Used by paint and previewInteract, so the drawn buttons and the areas that react keep the same
// width. A 120 by 32 stepper gets min(40, 30) = 30; a 60 by 20 one gets min(20, 18) = 18, raised
// to 22.
double stepperButtonWidth(double w, double h)
{
    return qMax(qMin(w / 3, h - 2), 22.0);
}

// Minus at the left, plus at the right and the value between them. A press is judged by its x
// position alone, and the middle does nothing.
class StepperRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        drawFrame(c, 1, 6);
        const double bw = stepperButtonWidth(r.width(), r.height());
        const QRectF minus(r.left() + 1, r.top() + 1, bw, r.height() - 2);
        const QRectF plus(r.right() - 1 - bw, r.top() + 1, bw, r.height() - 2);
        p->setPen(Qt::NoPen);
        p->setBrush(themeToken(c, "border", "#334155"));
        p->drawRoundedRect(minus, 4, 4);
        p->drawRoundedRect(plus, 4, 4);
        p->setPen(kKnob);
        QFont bold = familyFont(c, qMax(int(number(e, "fontSize", c.theme->fontSize)), 12));
        bold.setWeight(QFont::Bold);
        p->setFont(bold);
        p->drawText(minus, Qt::AlignCenter, QStringLiteral("-"));
        p->drawText(plus, Qt::AlignCenter, QStringLiteral("+"));
        p->setFont(hmiElementFont(c.theme, e, c.theme->fontSize, 1.0));
        // The value is centred between the buttons, kept 4 pixels clear of the button width on
        // both sides.
        p->drawText(r.adjusted(bw + 4, 0, -(bw + 4), 0), Qt::AlignCenter, valueText(e, boundValue0(c), 1));
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &position) const override
    {
        const QString var = host.boundVar(e, QStringLiteral("value"));
        if (var.isEmpty())
            return true;
        const double step = number(e, "step", 1), min = number(e, "min", 0), max = number(e, "max", 100);
        const double bw = stepperButtonWidth(e.w, e.h);
        double current = 0;
        // A variable that holds no number counts as 0, so the first press on plus with a step of 5
        // gives 5.
        if (!Hmi::parseCNumber(host.valueOf(var), &current))
            current = 0;
        double next = 0;
        // Positions are measured from the element's left edge. Minus is tested first, so it wins
        // where the two areas overlap on an element narrower than two buttons.
        if (position.x() <= bw)
            next = current - step;
        else if (position.x() >= e.w - bw)
            next = current + step;
        else
            return true;
        // Also pulls in a value that was already out of range: 250 with a maximum of 100 becomes
        // 100 on either button, given a step of 1. The minimum is applied last and wins if the
        // limits are crossed.
        next = qMax(qMin(next, max), min);
        // The shortest text that reads back as the same number: a six-digit
        // text would turn 1234568 into 1234570.
        host.writeValue(var, QString::number(next, 'g', QLocale::FloatingPointShortest));
        return true;
    }
};

// Gives an empty string for an empty option list, because QStringList::value returns a default
// there where at would assert.
QString firstKey(const QString &options)
{
    QStringList keys;
    Hmi::parseEnumOptions(options, &keys, nullptr);
    return keys.value(0);
}

// Shows the text of the selected option and a small arrow. The preview opens no list: each press
// moves to the next option and wraps around.
class ComboRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        drawFrame(c, 1, 6);
        p->setPen(themeToken(c, "text", "#F5F5F5"));
        p->setFont(themeFont(c));
        const QString options = text(e, "options");
        // The bound value comes first, then the element's value property, then the first option's
        // key, so an unbound box still shows a choice.
        const QString value =
            c.boundValue(QStringLiteral("value"), e.propString(QStringLiteral("value"), firstKey(options)));
        // The right inset of 22 keeps long texts clear of the arrow, which spans 17 to 7 pixels
        // from the right edge.
        p->drawText(r.adjusted(8, 0, -22, 0), Qt::AlignLeft | Qt::AlignVCenter, Hmi::lookupEnumText(options, value));
        p->setPen(Qt::NoPen);
        p->setBrush(themeToken(c, "textMuted", "#A3A3A3"));
        const double cy = r.center().y();
        p->drawPolygon(QPolygonF(QVector<QPointF>{
            {r.right() - 17, cy - 3}, {r.right() - 7, cy - 3}, {r.right() - 12, cy + 4}}));
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &) const override
    {
        const QString var = host.boundVar(e, QStringLiteral("value"));
        QStringList keys, labels;
        Hmi::parseEnumOptions(text(e, "options"), &keys, &labels);
        if (var.isEmpty() || keys.isEmpty())
            return true;
        const QString current = host.valueOf(var);
        // The variable may hold a key or a label. Keys are tried first, and what gets written back
        // is a key.
        int found = keys.indexOf(current);
        if (found < 0)
            found = labels.indexOf(current);
        // A value that matches neither starts at the first option. With three options, index 2
        // goes to (2 + 1) % 3 = 0.
        const int next = found < 0 ? 0 : (found + 1) % keys.size();
        host.setValue(var, keys.at(next));
        host.runEvent(QStringLiteral("select"), false);
        return true;
    }
};

// Shows three rows, with the selection highlighted in the middle and its neighbours above and
// below. Pressing the upper half goes one back and the lower half one on, stopping at the ends,
// unlike the combo box.
class RollerRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        QStringList keys, labels;
        Hmi::parseEnumOptions(text(e, "options"), &keys, &labels);
        // Guarantees at least one row, so the upper bound of the clamp further down is not
        // negative.
        if (labels.isEmpty())
            labels << QStringLiteral("-");
        const QString value = c.boundValue(QStringLiteral("value"), e.propString(QStringLiteral("value"), keys.value(0)));
        int index = keys.indexOf(value);
        if (index < 0) {
            bool ok = false;
            // A value that is not a key may still be a row number: "2" selects the third row.
            // Anything else selects the first.
            index = value.toInt(&ok, 10);
            if (!ok)
                index = 0;
        }
        index = qBound(0, index, labels.size() - 1);
        drawFrame(c, 1, 6);
        const QRectF r = c.rect;
        const double row = r.height() / 3;
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0x47, 0x55, 0x69));
        p->drawRect(QRectF(r.left(), r.top() + row, r.width(), row));
        p->setFont(familyFont(c, number(e, "fontSize", 14)));
        const QColor colors[] = {kSlate, QColor(0xF8, 0xFA, 0xFC), kSlate};
        for (int k = 0; k < 3; ++k) {
            // Row k shows the option k - 1 away from the selection. At index 0 the top row would
            // ask for -1 and is left blank, as the bottom row is at the last option.
            const int at = index - 1 + k;
            if (at < 0 || at >= labels.size())
                continue;
            p->setPen(colors[k]);
            p->drawText(QRectF(r.left(), r.top() + k * row, r.width(), row), Qt::AlignCenter, labels.at(at));
        }
    }
    bool previewInteract(HmiPreviewHost &host, const HmiElement &e, const QPointF &position) const override
    {
        const QString var = host.boundVar(e, QStringLiteral("value"));
        QStringList keys;
        Hmi::parseEnumOptions(text(e, "options"), &keys, nullptr);
        if (var.isEmpty() || keys.isEmpty())
            return true;
        const int i = keys.indexOf(host.valueOf(var));
        // An unknown value gives i = -1: the upper half then picks the first key and the lower
        // half the second, as if the first had been selected. From index 1 of three, up gives 0
        // and down gives 2. The outer qMin holds at the last key and also covers a list with a
        // single one.
        const int next = position.y() < e.h / 2.0 ? (i < 2 ? 0 : i - 1) : qMin(qMax(i, 0) + 1, keys.size() - 1);
        host.writeValue(var, keys.at(next));
        host.runEvent(QStringLiteral("select"), false);
        return true;
    }
};

// A track 8 thick along the longer axis, with the fill and a knob at its end. Dragging does not
// write through a host; previewDrag hands the variable and its new value back to the caller.
class SliderRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!ready(c))
            return;
        const HmiElement &e = *c.element;
        QPainter *p = c.painter;
        const QRectF r = c.rect;
        // The minimum is the default, so a slider without a value rests at its start even when 0
        // lies outside its range.
        const double fraction = valueFraction(e, c.boundNumber(QStringLiteral("value"), number(e, "min", 0)));
        hmiApplyWidgetStroke(p, c.theme, e, 0, QStringLiteral("border"));
        p->setBrush(background(c));
        const bool vertical = isVertical(e);
        const QRectF track = vertical ? QRectF(r.center().x() - 4, r.top(), 8, r.height())
                                      : QRectF(r.left(), r.center().y() - 4, r.width(), 8);
        p->drawRoundedRect(track, 4, 4);
        const QRectF fill = filled(track, fraction, vertical);
        // The knob sits at the moving end of the fill: its top when vertical, its right end
        // otherwise. A quarter of a 200-wide track puts it 50 from the left.
        const QPointF knob = vertical ? QPointF(track.center().x(), fill.top())
                                      : QPointF(track.left() + track.width() * fraction, track.center().y());
        p->setPen(Qt::NoPen);
        p->setBrush(literalColor(c, "color", "#22C55E"));
        p->drawRoundedRect(fill, 4, 4);
        p->setBrush(kKnob);
        p->drawEllipse(knob, 8, 8);
    }
    bool capturesPreviewDrag() const override { return true; }
    // Maps a position within the element to a value in its range. Returns false without touching
    // the outputs when there is no element or no variable bound to "value". Either output may be
    // null if the caller does not need it.
    bool previewDrag(const HmiPaintCtx &c, const QPointF &position, QString *var, QString *value) const override
    {
        if (!c.element)
            return false;
        const HmiElement &e = *c.element;
        QString bound;
        for (const HmiBinding &b : e.bindings) {
            // The first binding on "value" decides, even if its variable is empty; later ones are
            // not looked at.
            if (b.prop == QLatin1String("value")) {
                bound = b.var;
                break;
            }
        }
        if (bound.isEmpty())
            return false;
        const double min = number(e, "min", 0), max = number(e, "max", 100);
        double f = 0;
        if (isVertical(e))
            f = e.h > 0 ? 1 - position.y() / e.h : 0;
        else
            f = e.w > 0 ? position.x() / e.w : 0;
        // A drag may leave the element, so positions outside pin to the nearest end.
        f = qBound(0.0, f, 1.0);
        if (var)
            *var = bound;
        if (value)
            *value = QString::number(min + (max - min) * f, 'f', 1);
        return true;
    }
};

} // namespace

// Makes the controls above known to the registry under "builtin:" plus a short name. A new
// renderer needs both an instance and a table row here.
void hmiRegisterControlRenderers()
{
    // Static because the registry is given plain pointers, which must outlive this call. The
    // renderers have no data members and their methods are const, so one instance can serve many
    // elements.
    static const LampRenderer lamp;
    static const SwitchRenderer switchRenderer;
    static const CheckBoxRenderer checkBox;
    static const RadioRenderer radio;
    static const ToggleButtonRenderer toggleButton;
    static const InputRenderer input;
    static const StringInputRenderer stringInput;
    static const ComboRenderer combo;
    static const NumericRenderer numeric;
    static const StepperRenderer stepper;
    static const LedRenderer led;
    static const SliderRenderer slider;
    static const BarRenderer bar;
    static const ProgressBarRenderer progressBar;
    static const RollerRenderer roller;
    static const GaugeRenderer gauge;
    static const JarRenderer jar;
    static const ValueStickRenderer valueStick;
    // The table is only a local list to loop over; what gets registered are the static objects it
    // points to.
    const std::pair<const char *, const HmiRenderer *> table[] = {
        {"lamp", &lamp},         {"switch", &switchRenderer}, {"checkbox", &checkBox},
        {"radio", &radio},       {"togglebutton", &toggleButton}, {"input", &input},
        {"stringinput", &stringInput}, {"combo", &combo},     {"numeric", &numeric},
        {"stepper", &stepper},   {"led", &led},               {"slider", &slider},
        {"bar", &bar},           {"progressbar", &progressBar}, {"roller", &roller},
        {"gauge", &gauge},       {"jar", &jar},               {"valuestick", &valueStick}};
    for (const auto &entry : table)
        HmiRendererRegistry::add(QStringLiteral("builtin:") + QLatin1String(entry.first), entry.second);
}
