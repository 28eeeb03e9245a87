// The button renderer (Button, NavButton, BackButton, ImageButton) and the
// renderer of SVG symbols.

#include "HmiRenderers.h"

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiPaintHelpers.h>
#include <tavrel/paint/HmiRenderer.h>

#include <QPainter>

namespace {

// Paints the button types and SVG symbols and supplies the click behaviour that new buttons start
// with. A button's look is settled in steps: a matching state first, then an image, then an image
// placeholder or a coloured rectangle, with the caption on top. When an element is created,
// seedNewElement() asks defaultClickCmd() for a command and stores it as a click action. Symbols
// draw their catalogue resource and lay a tint over it while active. Both renderers are stateless
// and are registered at the end.
class ButtonRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!c.painter || !c.element || !c.theme)
            return;
        QPainter *p = c.painter;
        const HmiElement &e = *c.element;
        const HmiTheme &t = *c.theme;
        const QRectF r = c.rect;
        const double radius = e.propNumber(QStringLiteral("cornerRadius"), t.radius);
        // Pressing counts as active, so a held button shows imageOn even when nothing is bound to
        // it.
        const bool active = c.pressed || c.boundBool(QStringLiteral("active"), false);
        QString stateColor, stateImage, stateText;
        const bool found = hmiResolveStateAppearance(c, &stateColor, &stateImage, &stateText);
        // A state's own image wins; otherwise the on or off image is used. Any image found hides
        // the fill, so a state with only a colour has no visible fill on a button that has an
        // image.
        QString image = found && !stateImage.isEmpty() ? stateImage
                                                       : e.propString(active ? QStringLiteral("imageOn")
                                                                             : QStringLiteral("imageOff"));
        p->save();
        if (!image.isEmpty()) {
            hmiDrawSvgOrPlaceholder(p, r, QString(), c.assetLookup, image,
                                    hmiPropIsTrue(e, QStringLiteral("keepAspect")));
        } else if (e.type == QLatin1String("ImageButton") && !found) {
            // The glyph marks an image button that has no picture yet. Once a state matches, the
            // coloured rectangle below is drawn instead.
            drawEmptyImageGlyph(p, r, radius);
        } else {
            QColor fill = found && !stateColor.isEmpty()
                              ? t.color(stateColor, QColor(0x64, 0x74, 0x8B))
                              : t.color(c.boundValue(QStringLiteral("background"),
                                                     e.propString(QStringLiteral("background"),
                                                                  QStringLiteral("primary"))),
                                        QColor(0x64, 0x74, 0x8B));
            // The two darkenings add up when a disabled button is pressed: a brightness of 140
            // drops to 100 and then to about 85. They affect the fill only, not images.
            if (!c.enabled)
                fill = fill.darker(140);
            if (c.pressed)
                fill = fill.darker(118);
            const double w = e.propNumber(QStringLiteral("strokeWidth"), 0);
            if (w > 0)
                p->setPen(QPen(t.color(e.propString(QStringLiteral("stroke"), QStringLiteral("border")),
                                       QColor(0x33, 0x41, 0x55)),
                               w, hmiElementPenStyle(e), Qt::SquareCap, Qt::BevelJoin));
            else
                p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(r, radius, radius);
        }
        // A state text replaces the caption directly, without going through localeText(). If the
        // final caption is empty, no text is drawn.
        const QString caption =
            found && !stateText.isEmpty()
                ? stateText
                : c.localeText(e.propString(QStringLiteral("textKey")),
                               c.boundValue(QStringLiteral("text"),
                                            e.propString(QStringLiteral("text"), QStringLiteral("Button"))));
        if (!caption.isEmpty()) {
            p->setPen(e.type == QLatin1String("ImageButton") ? t.color(QStringLiteral("ink"), QColor(0x11, 0x18, 0x27))
                                                             : t.color(QStringLiteral("text"), QColor(0xF5, 0xF5, 0xF5)));
            QFont font = hmiElementFont(&t, e, t.fontSize, c.scale);
            // Buttons are bold unless told otherwise. Once the bold prop exists, whatever its
            // value, the weight from hmiElementFont() stands.
            if (!e.props.contains(QLatin1String("bold")))
                font.setWeight(QFont::Bold);
            p->setFont(font);
            p->drawText(r, Qt::AlignCenter, caption);
        }
        p->restore();
    }

    void seedNewElement(HmiElement *e) const override
    {
        // A null element gives an empty command, so the early return also guards the access to
        // e->actions below.
        const QString cmd = e ? defaultClickCmd(*e) : QString();
        if (cmd.isEmpty())
            return;
        HmiAction action;
        action.event = QStringLiteral("click");
        action.cmd = cmd;
        e->actions.append(action);
    }

    bool hasClickActions() const override { return true; }

    // An empty result means that the type has no default command, and seedNewElement() then adds
    // no action.
    QString defaultClickCmd(const HmiElement &e) const override
    {
        if (e.type == QLatin1String("NavButton"))
            return QStringLiteral("gotoScreen");
        if (e.type == QLatin1String("BackButton"))
            return QStringLiteral("prevScreen");
        return QString();
    }

    bool canEditText() const override { return true; }

private:
    static void drawEmptyImageGlyph(QPainter *p, const QRectF &r, double radius)
    {
        p->setPen(QPen(QColor(0x47, 0x55, 0x69), 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        p->setBrush(QColor(0xE2, 0xE8, 0xF0));
        p->drawRoundedRect(r, radius, radius);
        const QRectF q = r.adjusted(0.2 * r.width(), 0.2 * r.height(), -0.2 * r.width(), -0.28 * r.height());
        p->setPen(QPen(QColor(0x64, 0x74, 0x8B), 1.4, Qt::SolidLine));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(q, 3, 3);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0x94, 0xA3, 0xB8));
        // The radius follows the inner frame's width: a button 100 wide has a frame of 60 and a
        // dot with radius 10.8.
        const double cr = 0.18 * q.width();
        p->drawEllipse(q.center(), cr, cr);
    }
};

class SvgRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &c) const override
    {
        if (!c.painter || !c.element || !c.theme)
            return;
        hmiDrawSvgOrPlaceholder(c.painter, c.rect, c.info ? c.info->resource : QString(), c.assetLookup, QString(),
                                true);
        const bool active = c.boundBool(QStringLiteral("active"), false);
        QColor overlay = hmiStateColor(c.theme, *c.element, active, QStringLiteral("#22C55E"),
                                       QStringLiteral("#64748B"));
        // Replaces whatever alpha the state colour had. An inactive symbol gets 0 and returns just
        // below, so its inactive colour is never painted and the drawing shows untinted.
        overlay.setAlpha(active ? 70 : 0);
        if (overlay.alpha() == 0)
            return;
        c.painter->save();
        c.painter->setPen(Qt::NoPen);
        c.painter->setBrush(overlay);
        c.painter->drawRoundedRect(c.rect, 6, 6);
        c.painter->restore();
    }

    bool hasClickActions() const override { return true; }
};

} // namespace

void hmiRegisterButtonRenderers()
{
    // Static because the registry keeps only the pointers. Note that the symbol renderer's id has
    // no "builtin:" prefix.
    static const ButtonRenderer button;
    static const SvgRenderer svg;
    HmiRendererRegistry::add(QStringLiteral("builtin:button"), &button);
    HmiRendererRegistry::add(QStringLiteral("svg"), &svg);
}
