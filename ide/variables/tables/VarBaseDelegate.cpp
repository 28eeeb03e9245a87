/*
 * Paints a table cell through the widget's style, after filling section rows with grey and
 * carrying the cell's own text colour into the palette.
 */
#include "VarBaseDelegate.h"

#include "VarTreeModel.h"

#include <QApplication>
#include <QPainter>

void VarBaseDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    auto *model = qobject_cast<const VarTreeModel *>(index.model());
    // The fill comes before drawControl, which would otherwise have its text covered.
    if (model && model->isSectionRow(index))
        painter->fillRect(opt.rect, QColor(240, 240, 240));
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QBrush>()) {
        const QColor color = foreground.value<QBrush>().color();
        opt.palette.setColor(QPalette::Text, color);
        // Selected cells draw with HighlightedText, so a red type stays red under the selection.
        opt.palette.setColor(QPalette::HighlightedText, color);
    }
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}
