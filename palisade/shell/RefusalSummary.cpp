/*
 * Keeps a table of recently refused keys, each with its start time, count and latest report. note
 * fills it and starts the timer; flush, called by the timer, by note or from outside, tells the
 * counts that are due and stops the timer once the table is empty.
 */
#include "RefusalSummary.h"

namespace Hmi {

RefusalSummary::RefusalSummary(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this]() { flush(false); });
    m_clock.start();
}

void RefusalSummary::note(const QString &key, const Report &report)
{
    const qint64 now = m_clock.elapsed();
    auto it = m_pending.find(key);
    if (it != m_pending.end() && now - it->since < m_intervalMs) {
        ++it->more;
        it->last = report;
        return;
    }
    if (it != m_pending.end() && it->more > 0)
        flush(false);
    report(0, 0);
    if (it == m_pending.end() && m_pending.size() >= kMaxKeys)
        return;
    m_pending.insert(key, Pending{now, 0, Report()});
    if (!m_timer.isActive())
        m_timer.start(m_intervalMs);
}

void RefusalSummary::flush(bool all)
{
    const qint64 now = m_clock.elapsed();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (!all && now - it->since < m_intervalMs) {
            ++it;
            continue;
        }
        // Nothing followed the first refusal, so the key is forgotten and its next refusal is
        // again reported at once.
        if (it->more == 0) {
            it = m_pending.erase(it);
            continue;
        }
        const Report report = it->last;
        const int more = it->more;
        // Rounds up: 60000 ms gives 60, 60001 ms gives 61.
        const int seconds = int((now - it->since + 999) / 1000);
        // A key that keeps on stays counted: one report per interval at most.
        it->since = now;
        it->more = 0;
        it->last = Report();
        ++it;
        report(more, seconds);
    }
    if (m_pending.isEmpty())
        m_timer.stop();
}

QString RefusalSummary::withCount(const QString &text, int more, int seconds)
{
    return QStringLiteral("%1 (%2 more in %3 s)").arg(text).arg(more).arg(seconds);
}

} // namespace Hmi
