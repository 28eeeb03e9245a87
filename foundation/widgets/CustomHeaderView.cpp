#include "CustomHeaderView.h"

#include <QMouseEvent>

void CustomHeaderView::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void CustomHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}
