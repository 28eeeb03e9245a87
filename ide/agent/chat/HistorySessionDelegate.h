#pragma once

#include <QStyledItemDelegate>

// The rows of the session list: the elided title and the "×" that deletes the row.
class HistorySessionDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The 20 x 20 box of the close mark in a row.
    static QRect closeBox(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
