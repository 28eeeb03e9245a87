#include "SlicedSteps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Long enough that a slice does real work, short enough that a machine busy elsewhere stretches it to no pause
// a user sees.
constexpr qint64 kSliceNanoseconds = 4'000'000;

// The input that acts on a window: a press, a key, a wheel, a drop, its closing; a hover does not.
bool actsOnTheWindow(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

SlicedSteps::SlicedSteps(QWidget *window) : QObject(window), m_window(window) {}

SlicedSteps::~SlicedSteps() { watchInput(false); }

void SlicedSteps::add(std::function<void()> step) { m_steps.push_back(std::move(step)); }

void SlicedSteps::start()
{
    watchInput(!m_steps.empty());
    if (m_sliceQueued || m_steps.empty())
        return;
    m_sliceQueued = true;
    QTimer::singleShot(0, this, [this] { runSlice(); });
}

void SlicedSteps::finish()
{
    if (m_inStep) {
        m_allNow = true;
        return;
    }
    runSteps(true);
}

void SlicedSteps::runSlice()
{
    m_sliceQueued = false;
    // A step's own event loop (a message box) takes the events: the step that runs it goes on when it ends.
    if (m_inStep)
        return;
    runSteps(false);
    start();
}

void SlicedSteps::runSteps(bool all)
{
    QElapsedTimer slice;
    slice.start();
    while (!m_steps.empty() && (all || m_allNow || slice.nsecsElapsed() < kSliceNanoseconds)) {
        const std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        m_inStep = true;
        step();
        m_inStep = false;
    }
    m_allNow = false;
    if (m_steps.empty())
        watchInput(false);
}

void SlicedSteps::watchInput(bool on)
{
    if (on == m_watching || !QCoreApplication::instance())
        return;
    m_watching = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool SlicedSteps::eventFilter(QObject *watched, QEvent *event)
{
    if (actsOnTheWindow(event->type()) && watched->isWidgetType() && m_window
        && static_cast<QWidget *>(watched)->window() == m_window)
        finish();
    return false;
}
