#include "ChartRowReservations.h"

#include <QLayout>
#include <QVBoxLayout>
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
    const auto known = m_children.find(child);
    if (known == m_children.end())
        return;
    const QPointer<QWidget> row = known->row;
    const int height = known->height;
    m_children.erase(known);
    if (!row)
        return;
    bool othersStay = false;
    for (const Reservation &reservation : qAsConst(m_children))
        othersStay = othersStay || reservation.row == row;
    int total = m_rowTotals.value(row, 0) - height;
    if (othersStay) {
        const auto *box = qobject_cast<const QVBoxLayout *>(row->layout());
        total -= box ? box->spacing() : 4;
    }
    total = qMax(total, kMinRowHeight);
    if (total == m_rowTotals.value(row, 0))
        return;
    m_rowTotals.insert(row, total);
    emit rowTotalShrunk(row, total);
}

void ChartRowReservations::releaseChildrenUnder(QWidget *widget)
{
    if (!widget)
        return;
    QList<QObject *> under;
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        auto *child = qobject_cast<QWidget *>(it.key());
        if (child && (child == widget || widget->isAncestorOf(child)))
            under.append(it.key());
    }
    for (QObject *child : under)
        releaseChild(child);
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
