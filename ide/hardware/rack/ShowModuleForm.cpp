/*
 * Lays the frames of a rack out in one scrollable row and looks them up by name or by position.
 * Frames are children of the row widget, and a frame taken out is either deleted at once or,
 * during a hold, hidden and deleted later. Since hidden frames remain children, both lookups skip
 * whatever is not visible, and new frames are shown at once so that they can be found.
 */
#include "ShowModuleForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSpacerItem>

ShowModuleForm::ShowModuleForm(QWidget *parent) : moduleshowform(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ShowModuleForm"));
    resize(943, 300);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setLineWidth(0);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_rowWidget = new QWidget;
    m_rowWidget->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_rowWidget->setGeometry(0, 0, 941, 298);
    m_rowWidget->setStyleSheet(QStringLiteral("QWidget{border:1px solid #A6B5B8;border-radius:3px;}"));
    m_row = new QHBoxLayout(m_rowWidget);
    m_row->setObjectName(QStringLiteral("horizontalLayout"));
    m_row->setSpacing(0);
    m_row->setContentsMargins(20, 0, 0, 0);
    // This stretch stays last in the row. With three frames the count is 4, so addModuleFrame
    // inserts at 3, just before it.
    m_row->addItem(new QSpacerItem(920, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_scroll->setWidget(m_rowWidget);
    grid->addWidget(m_scroll, 0, 0);
    setWindowTitle(tr("Form"));
}

ShowModuleForm::~ShowModuleForm()
{
    // Runs before the base class destructor deletes the child widgets, so they find the flag
    // already set.
    m_dying = true;
}

void ShowModuleForm::addModuleFrame(QWidget *frame)
{
    if (!frame)
        return;
    m_row->insertWidget(qMax(0, m_row->count() - 1), frame);
    showNow(frame);
}

int ShowModuleForm::removeModuleFrame(QWidget *frame)
{
    // A widget that is not in the row is left alone and still belongs to the caller.
    const int position = frame ? m_row->indexOf(frame) : -1;
    if (position < 0)
        return -1;
    // Deletes only the layout item; the widget itself goes through dispose.
    delete m_row->takeAt(position);
    dispose(frame);
    return position;
}

void ShowModuleForm::replaceModuleFrameAt(int position, QWidget *frame)
{
    // When the position is refused, the new frame is not taken over.
    if (position < 0 || position > m_row->count() || !m_row->itemAt(position))
        return;
    QLayoutItem *item = m_row->takeAt(position);
    // Read before the item is deleted, as the item is the way to the old frame.
    QWidget *old = item->widget();
    delete item;
    dispose(old);
    m_row->insertWidget(position, frame);
    showNow(frame);
}

void ShowModuleForm::holdRemovedFrames(bool hold)
{
    m_holdRemoved = hold;
    if (hold)
        return;
    // Posted from inside the press: deleted once the event loop is back from delivering it.
    for (const QPointer<QWidget> &frame : qAsConst(m_removed)) {
        // The entry is null if the frame was deleted by other means during the hold.
        if (frame)
            frame->deleteLater();
    }
    m_removed.clear();
}

void ShowModuleForm::dispose(QWidget *frame)
{
    if (!m_holdRemoved) {
        delete frame;
        return;
    }
    if (frame) {
        // Hiding takes the frame out of both lookups while it is still a child of the row.
        frame->hide();
        m_removed.append(frame);
    }
}

// A layout shows a new child only on the next event loop turn; lookups by visibility need it at once.
void ShowModuleForm::showNow(QWidget *frame)
{
    if (frame && m_rowWidget->isVisible())
        frame->show();
}

QWidget *ShowModuleForm::findModuleFrame(const QString &name)
{
    for (QObject *child : m_rowWidget->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        // During a hold a replaced frame and its successor can carry the same name; the visibility
        // test picks the new one.
        if (widget && widget->isVisible() && widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

QWidget *ShowModuleForm::moduleFrameAt(const QPoint &point)
{
    // The point is in viewport coordinates. With the row scrolled right by 100, x = 30 in the
    // viewport is x = 130 in the row.
    const QPoint mapped = m_rowWidget->mapFrom(m_scroll->viewport(), point);
    for (QObject *child : m_rowWidget->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget->isVisible() && widget->geometry().contains(mapped)
            && widget->objectName().startsWith(QLatin1String("moduleFrame")))
            return widget;
    }
    return nullptr;
}
