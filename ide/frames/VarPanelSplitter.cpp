/*
 * Shows a small arrow on a splitter handle and turns its clicks into requests to open or close the
 * variable panel. A click travels from the button through the handle's toggleRequested to the
 * splitter's varPanelToggleRequested, and nothing changes here until the owner calls
 * setPanelExpanded. That call stores the state and passes it to the handle, which updates arrow
 * and tooltip. The stored state outlives the request, so a handle made later starts with the right
 * arrow.
 */
#include "VarPanelSplitter.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

VarPanelToggleButton::VarPanelToggleButton(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("varPanelToggleBtn"));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFixedSize(28, 8);
    // Without focus, a click on the arrow leaves the keyboard with the editor in use.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Collapse variable table"));
}

void VarPanelToggleButton::enterEvent(QEvent *event)
{
    // The fill colour depends on underMouse(), so entering and leaving must each ask for a
    // repaint.
    QToolButton::enterEvent(event);
    update();
}

void VarPanelToggleButton::leaveEvent(QEvent *event)
{
    QToolButton::leaveEvent(event);
    update();
}

void VarPanelToggleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // One pixel less on the right and bottom keeps the outline inside the widget.
    const QRect box = rect().adjusted(0, 0, -1, -1);
    painter.setPen(QColor(170, 170, 170));
    painter.setBrush(underMouse() ? QColor(232, 232, 232) : QColor(245, 245, 245));
    painter.drawRoundedRect(box, 2, 2, Qt::AbsoluteSize);
    // At 28 by 8 pixels, cx is 14, top 2 and bottom 6, so the arrow spans x 7 to 21.
    const int cx = width() / 2;
    const int top = height() / 2 - 2;
    const int bottom = height() / 2 + 2;
    QPolygon arrow;
    if (expanded)
        arrow << QPoint(cx, top) << QPoint(cx - 7, bottom) << QPoint(cx + 7, bottom);
    else
        arrow << QPoint(cx, bottom) << QPoint(cx - 7, top) << QPoint(cx + 7, top);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(68, 68, 68));
    painter.drawPolygon(arrow);
}

VarPanelSplitterHandle::VarPanelSplitterHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
    setObjectName(QStringLiteral("varPanelSplitterHandle"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("VarPanelSplitterHandle { background-color: #ffffff; }"));
    setCursor(orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    toggleButton = new VarPanelToggleButton(this);
    connect(toggleButton, &QToolButton::clicked, this, &VarPanelSplitterHandle::onToggleButtonClicked);
}

void VarPanelSplitterHandle::setExpanded(bool on)
{
    // A new button starts expanded with the matching tooltip, so skipping an equal state leaves
    // both in step.
    if (toggleButton && toggleButton->expanded != on) {
        toggleButton->expanded = on;
        toggleButton->setToolTip(on ? VarPanelToggleButton::tr("Collapse variable table")
                                    : VarPanelToggleButton::tr("Expand variable table"));
        toggleButton->update();
    }
    QToolTip::hideText();
}

void VarPanelSplitterHandle::onToggleButtonClicked() { emit toggleRequested(); }

void VarPanelSplitterHandle::resizeEvent(QResizeEvent *event)
{
    QSplitterHandle::resizeEvent(event);
    if (!toggleButton)
        return;
    // Centres the button: a handle 300 by 10 puts it at (136, 1). A handle narrower than the
    // button would give a negative offset, which is clamped to 0.
    const int x = std::max(0, (width() - toggleButton->width()) / 2);
    const int y = std::max(0, (height() - toggleButton->height()) / 2);
    toggleButton->move(x, y);
}

VarPanelSplitter::VarPanelSplitter(QWidget *parent)
    : QSplitter(Qt::Vertical, parent)
{
    setHandleWidth(10);
    // Dragging may shrink a pane to nothing; panelExpanded keeps its value until setPanelExpanded
    // is called.
    setChildrenCollapsible(true);
    setStyleSheet(QStringLiteral(
        "QSplitter::handle { background-color: #ffffff; }QSplitter::handle:hover { background-color: #ffffff; }"));
}

QSplitterHandle *VarPanelSplitter::addPanelWidget(QWidget *widget, int role)
{
    // QSplitter calls createHandle() without arguments while it adds the widget, so the role goes
    // in and the handle comes out through members. Clearing lastHandle first makes the result null
    // when no handle is made, as for a widget already in the splitter.
    lastHandle = nullptr;
    pendingHandleRole = role;
    addWidget(widget);
    // Back to 0, so that a later plain addWidget() gets an ordinary handle.
    pendingHandleRole = 0;
    return lastHandle;
}

void VarPanelSplitter::setPanelExpanded(bool expanded)
{
    panelExpanded = expanded;
    if (toggleHandle)
        toggleHandle->setExpanded(expanded);
}

QSplitterHandle *VarPanelSplitter::createHandle()
{
    if (pendingHandleRole == 1) {
        auto *handle = new VarPanelSplitterHandle(orientation(), this);
        handle->setExpanded(panelExpanded);
        connect(handle, &VarPanelSplitterHandle::toggleRequested, this, &VarPanelSplitter::varPanelToggleRequested);
        toggleHandle = handle;
        lastHandle = handle;
        return handle;
    }
    lastHandle = new QSplitterHandle(orientation(), this);
    return lastHandle;
}

void VarPanelSplitter::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    raiseToggleHandle();
}

void VarPanelSplitter::showEvent(QShowEvent *event)
{
    QSplitter::showEvent(event);
    raiseToggleHandle();
}

void VarPanelSplitter::raiseToggleHandle()
{
    if (!toggleHandle)
        return;
    toggleHandle->show();
    // Both panes go below the handle in the stacking order, so neither can cover the button or
    // take its clicks.
    if (count() > 1) {
        for (int i = 0; i < 2; ++i)
            if (QWidget *w = widget(i))
                w->stackUnder(toggleHandle);
    }
    toggleHandle->raise();
    toggleHandle->setExpanded(panelExpanded);
}
