#include "CustomTabStyle.h"

#include <QPainter>
#include <QStyleOptionTab>

QSize CustomTabStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_TabBarTab) {
        result.transpose();
        result.setWidth(150);
        result.setHeight(40);
    }
    return result;
}

void CustomTabStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element == CE_TabBarTab) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    if (element != CE_TabBarTabLabel)
        return;
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (!tab || tab->version < 3)
        return;
    const QRect rect = tab->rect;
    const QBrush entryBrush = painter->brush();
    painter->save();
    painter->setPen(QColor(QStringLiteral("#dadbdc")));
    if (tab->state & State_Selected) {
        painter->setBrush(QColor(178, 171, 255));
        painter->drawRoundedRect(rect, 3, 3, Qt::AbsoluteSize);
        painter->setPen(Qt::white);
        painter->drawText(rect, Qt::AlignCenter, tab->text);
        painter->setBrush(entryBrush);
        painter->drawRoundedRect(rect, 3, 3, Qt::AbsoluteSize);
    } else if (tab->state & State_MouseOver) {
        painter->setBrush(QColor(QStringLiteral("#f2f2f2")));
        painter->drawRoundedRect(rect, 3, 3, Qt::AbsoluteSize);
        painter->setPen(QColor(QStringLiteral("#006ab1")));
        painter->drawText(rect, Qt::AlignCenter, tab->text);
    } else {
        painter->setBrush(QColor(14, 106, 175));
        painter->drawRoundedRect(rect, 3, 3, Qt::AbsoluteSize);
        painter->setPen(Qt::white);
        painter->drawText(rect, Qt::AlignCenter, tab->text);
    }
    painter->restore();
}
