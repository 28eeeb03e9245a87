#pragma once

#include <QStyledItemDelegate>

// The delegate of every column without one of its own: section rows on
// light grey, cell colours kept when selected.
class VarBaseDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
