/*
 * Runs a caller's event loop while work goes on elsewhere, dropping the user's input and, once a
 * quiet period has passed, showing a progress box. exec() keeps the input dropper, the box and
 * both timers on its own stack, so they end with the wait. Progress crosses threads only through
 * two shared atomic counts, which the worker's function stores and a repeating timer reads on the
 * waiting thread.
 */
#include "WorkerWait.h"

#include "DroppedInput.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include <utility>

namespace {

// How long a wait goes on before its box shows: a short one does not flash it.
constexpr int kQuietMs = 400;
constexpr int kCountedEveryMs = 100;

} // namespace

WorkerWait::WorkerWait(QString title, QString text, QString countedText)
    : m_title(std::move(title)), m_text(std::move(text)), m_countedText(std::move(countedText))
{
}

std::function<void(int, int)> WorkerWait::counter() const
{
    // The lambda holds its own share of the counts, so a worker may still report after this object
    // is gone.
    return [counts = m_counts](int done, int total) {
        counts->total.store(total);
        counts->done.store(done);
    };
}

void WorkerWait::allowCancel(QString buttonText, std::function<void()> cancel)
{
    m_cancelText = std::move(buttonText);
    m_cancel = std::move(cancel);
}

void WorkerWait::exec(QEventLoop &loop) const
{
    DroppedInput dropped;
    std::unique_ptr<QProgressDialog> box;
    QTimer counted;
    const auto showCounts = [&] {
        const int total = m_counts->total.load();
        if (!box || total <= 0 || m_countedText.isEmpty())
            return;
        // The counts are loaded one after the other and may come from different reports; a total
        // of 5 with 7 done shows as 5 of 5.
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
        const bool cancels = !m_cancelText.isEmpty() && m_cancel;
        // A range of 0 to 0 shows a busy indicator until a positive total is reported; a null
        // button text leaves the button out.
        box = std::make_unique<QProgressDialog>(m_text, cancels ? m_cancelText : QString(), 0, 0, parent);
        box->setWindowTitle(m_title);
        box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        // Otherwise the box would reset and hide on reaching its maximum, though the loop may
        // still be waiting for the work to finish.
        box->setAutoClose(false);
        box->setAutoReset(false);
        box->setMinimumDuration(0);
        if (cancels)
            QObject::connect(box.get(), &QProgressDialog::canceled, [this] { m_cancel(); });
        else
            dropped.alsoDrop(box.get());
        showCounts();
        box->show();
        counted.start(kCountedEveryMs);
    });
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) && !m_text.isEmpty())
        quiet.start(kQuietMs);
    loop.exec();
}
