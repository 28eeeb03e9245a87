/*
 * Holds the caller until a future finishes, while a nested event loop keeps paints and timers
 * running. An application-wide filter drops input for that time, and a single-shot timer opens a
 * progress box if the wait lasts. The worker writes its step counts to shared atomics, which a
 * second timer polls on the waiting thread, so counting needs no widget access from the worker.
 */
#include "WorkerWait.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <utility>

namespace {

// How long a wait goes on before its box shows: a short one does not flash it.
constexpr int kQuietMs = 400;
constexpr int kCountedEveryMs = 100;

// Drops the user's input to every object while it lives.
class DroppedInput : public QObject
{
public:
    // Installed on the application object, the filter sees events before their receivers do.
    DroppedInput() { QCoreApplication::instance()->installEventFilter(this); }
    ~DroppedInput() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken as the widget's own key, so that no shortcut runs; the key itself goes below.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

WorkerWait::WorkerWait(QString title, QString text, QString countedText)
    : m_title(std::move(title)), m_text(std::move(text)), m_countedText(std::move(countedText))
{
}

std::function<void(int, int)> WorkerWait::counter() const
{
    // Captures the shared pointer, not this, so the counters outlive the WorkerWait if the worker
    // still holds the function.
    return [counts = m_counts](int done, int total) {
        counts->total.store(total);
        counts->done.store(done);
    };
}

void WorkerWait::runUntilFinished(QFutureWatcherBase &watcher) const
{
    if (watcher.isFinished())
        return;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    const DroppedInput dropped;
    std::unique_ptr<QProgressDialog> box;
    QTimer counted;
    const auto showCounts = [&] {
        const int total = m_counts->total.load();
        // Without a total the box keeps its 0 to 0 range, which Qt draws as a busy indicator.
        if (!box || total <= 0 || m_countedText.isEmpty())
            return;
        // The two atomics are read separately and may not belong to the same step, so done is
        // capped: 7 of 5 shows as 5.
        const int done = qMin(m_counts->done.load(), total);
        box->setMaximum(total);
        box->setValue(done);
        box->setLabelText(m_countedText.arg(done).arg(total));
    };
    QObject::connect(&counted, &QTimer::timeout, showCounts);
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, [&] {
        QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
        box = std::make_unique<QProgressDialog>(m_text, QString(), 0, 0, parent);
        box->setWindowTitle(m_title);
        box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        // Otherwise reaching the maximum would reset and hide the box while the worker may still
        // be finishing.
        box->setAutoClose(false);
        box->setAutoReset(false);
        box->setMinimumDuration(0);
        showCounts();
        box->show();
        counted.start(kCountedEveryMs);
    });
    // Widgets need a QApplication; under a plain QCoreApplication the loop waits without a box.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        quiet.start(kQuietMs);
    loop.exec();
}
