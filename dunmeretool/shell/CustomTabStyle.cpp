#include "CustomTabStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionTab>

CustomTabStyle::CustomTabStyle() : QProxyStyle(static_cast<QStyle *>(nullptr)) {}

CustomTabStyle::~CustomTabStyle() = default;

QSize CustomTabStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    const QSize proxied = QProxyStyle::sizeFromContents(type, option, size, widget);
    return type == CT_TabBarTab ? QSize(100, 30) : proxied;
}

void CustomTabStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element == CE_TabBarTab || element == CE_TabBarTabLabel) {
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
            drawTabLabel(tab, painter, painter ? painter->font() : QFont());
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void drawTabLabel(const QStyleOptionTab *tab, QPainter *painter, const QFont &font)
{
    if (!tab || !painter)
        return;
    const bool selected = tab->state & QStyle::State_Selected;
    const bool hovered = tab->state & QStyle::State_MouseOver;
    painter->save();
    painter->setPen(QColor(QStringLiteral("#B0C4DE")));
    painter->setBrush(QColor(selected ? QStringLiteral("#2F7CF6") : hovered ? QStringLiteral("#E4E9F2") : QStringLiteral("#004098")));
    painter->drawRoundedRect(tab->rect, 3, 3);
    painter->restore();
    painter->save();
    // Every tab has the same size: a longer text is drawn smaller rather than cut.
    QFont fitted = font;
    const int room = tab->rect.width() - 6;
    const int wide = QFontMetrics(fitted).horizontalAdvance(tab->text);
    if (wide > room && room > 0 && fitted.pointSizeF() > 0)
        fitted.setPointSizeF(qMax(6.0, fitted.pointSizeF() * room / wide));
    else if (wide > room && room > 0 && fitted.pixelSize() > 0)
        fitted.setPixelSize(qMax(8, fitted.pixelSize() * room / wide));
    painter->setFont(fitted);
    painter->setPen(selected || !hovered ? QColor(Qt::white) : QColor(QStringLiteral("#004098")));
    painter->drawText(tab->rect, Qt::AlignCenter,
                      QFontMetrics(fitted).elidedText(tab->text, Qt::ElideRight, qMax(room, 1)));
    painter->restore();
}
