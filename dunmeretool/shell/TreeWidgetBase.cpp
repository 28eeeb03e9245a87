#include "TreeWidgetBase.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidgetItemIterator>

TreeWidgetBase::TreeWidgetBase(QWidget *parent) : QTreeWidget(parent) {}

void TreeWidgetBase::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        painter.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const int columns = columnCount();
        for (QTreeWidgetItemIterator it(this); *it; ++it) {
            QRect row = visualItemRect(*it);
            if (row.isEmpty())
                continue;
            row.setLeft(0);
            row.setRight(header()->length() - 1);
            if (*it == topLevelItem(0))
                painter.drawLine(row.topLeft(), row.topRight());
            painter.drawLine(row.topRight(), row.bottomRight());
            painter.drawLine(row.bottomLeft(), row.bottomRight());
            painter.drawLine(row.topLeft(), row.bottomLeft());
            int x = row.right();
            for (int column = columns - 1; column >= 1; --column) {
                x -= columnWidth(column);
                painter.drawLine(x, row.top(), x, row.bottom());
            }
        }
    }
    QTreeWidget::paintEvent(event);
}
