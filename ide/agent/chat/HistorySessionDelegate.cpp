/*
 * Paints a list row as an elided title with a close mark at its right end. paint and closeBox
 * share one geometry, so the mark is drawn exactly where closeBox reports it.
 */
#include "HistorySessionDelegate.h"

#include <QPainter>

QRect HistorySessionDelegate::closeBox(const QRect &row)
{
    // QRect::right() is left + width - 1: a row 200 wide starting at 0 gives a box from 172 to
    // 191, with 8 pixels free after it.
    return QRect(row.right() - 27, row.center().y() - 10, 20, 20);
}

void HistorySessionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    painter->save();
    if (opt.state & QStyle::State_Selected)
        painter->fillRect(opt.rect, QColor(0xf0, 0xf0, 0xf0));
    else if (opt.state & QStyle::State_MouseOver)
        painter->fillRect(opt.rect, QColor(0xf5, 0xf5, 0xf5));
    const QRect close = closeBox(opt.rect);
    // In that row the title spans 10 to 167, ending 4 pixels before the box; the floor of 8 keeps
    // the width positive in very narrow rows.
    const QRect title(opt.rect.left() + 10, opt.rect.top(), qMax(close.left() - opt.rect.left() - 14, 8),
                      opt.rect.height());
    painter->setPen(QColor(0x33, 0x33, 0x33));
    painter->setFont(opt.font);
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter, opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, title.width()));
    QFont mark = painter->font();
    mark.setPixelSize(16);
    painter->setFont(mark);
    painter->setPen(QColor(0x66, 0x66, 0x66));
    painter->drawText(close, Qt::AlignCenter, QStringLiteral("\u00D7"));
    painter->restore();
}

QSize HistorySessionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : 160, 40);
}
