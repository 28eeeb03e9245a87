#include "ChartRowReservations.h"

#include <QLayout>
#include <QWidget>

namespace {

const int kMinRowHeight = 40;

} // namespace

bool ChartRowReservations::reserveChildHeight(QWidget *child, QWidget *row, int height)
{
    if (!child || !row || height <= 0)
        return false;
    const int h = qMax(height, 1);
    auto known = m_children.find(child);
    if (known != m_children.end()) {
        if (known->height == h && known->row == row)
            return false;
        const int delta = h - known->height;
        known->height = h;
        known->row = row;
        const int base = m_rowTotals.contains(row) ? m_rowTotals.value(row) : h;
        m_rowTotals.insert(row, qMax(kMinRowHeight, base + delta));
        return true;
    }
    m_children.insert(child, {row, h});
    connect(child, &QObject::destroyed, this, &ChartRowReservations::releaseChild);
    int count = 0;
    for (const Reservation &reservation : qAsConst(m_children))
        count += reservation.row == row ? 1 : 0;
    const QLayout *layout = row->layout();
    int total = m_rowTotals.value(row, 0) + h;
    if (count > 1)
        total += layout ? layout->spacing() : 4;
    else if (layout)
        total += layout->contentsMargins().top() + layout->contentsMargins().bottom();
    m_rowTotals.insert(row, qMax(total, kMinRowHeight));
    return true;
}

void ChartRowReservations::releaseChild(QObject *child)
{
    m_children.remove(child);
}

void ChartRowReservations::clear()
{
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    m_children.clear();
    m_rowTotals.clear();
}

int ChartHistorySettle::observe(int scrollMaximum)
{
    if (scrollMaximum >= 0 && scrollMaximum == m_lastMaximum) {
        ++m_stable;
        ++m_attempts;
        if (m_stable >= 1 && m_attempts >= 2)
            return -1;
    } else {
        m_stable = 0;
        ++m_attempts;
        m_lastMaximum = scrollMaximum;
    }
    if (m_attempts >= 4)
        return -1;
    return m_attempts <= 1 ? 120 : 200;
}
