/*
 * Keeps the height reserved for each child widget of a chat row and derives the row's total from
 * it, including the margins and spacing of the layouts around the children. Reserving a height
 * records child, row and box and computes the total again; releasing one does the same and signals
 * a changed total. The maps are keyed by object address, so the destroyed signals of rows and
 * children have to clear their entries. A separate small counter at the end judges when a scroll
 * range has stopped changing.
 */
#include "ChartRowReservations.h"

#include <QLayout>
#include <QWidget>

namespace {

const int kMinRowHeight = 40;

} // namespace

// A widget that is null or has no layout gives a default Box. QLayout may report a spacing of -1,
// which is raised to 0 so that it cannot shorten a total.
ChartRowReservations::Box ChartRowReservations::boxOf(const QWidget *widget)
{
    Box box;
    if (const QLayout *layout = widget ? widget->layout() : nullptr) {
        box.margins = layout->contentsMargins().top() + layout->contentsMargins().bottom();
        box.spacing = qMax(layout->spacing(), 0);
    }
    return box;
}

// Returns true only when a reservation was added or changed. Null widgets, a height of zero or
// less and a repeated identical call give false.
bool ChartRowReservations::reserveChildHeight(QWidget *child, QWidget *row, int height)
{
    if (!child || !row || height <= 0)
        return false;
    const int h = qMax(height, 1);
    // A child of a box inside the row (the live reply wrap) is spaced by that box.
    QWidget *parent = child->parentWidget();
    const QObject *box = parent && parent != row && row->isAncestorOf(parent) ? parent : nullptr;
    if (!m_watchedRows.contains(row)) {
        // A row that goes leaves no total behind for a new widget at its address.
        m_watchedRows.insert(row);
        connect(row, &QObject::destroyed, this, [this, row] {
            m_watchedRows.remove(row);
            m_rowTotals.remove(row);
            m_boxes.remove(row);
        });
    }
    // Layout values are read again on each call, because computeTotal() works from m_boxes and
    // never asks the widgets.
    m_boxes.insert(row, boxOf(row));
    if (box)
        m_boxes.insert(box, boxOf(parent));
    auto known = m_children.find(child);
    if (known != m_children.end()) {
        if (known->height == h && known->row == row && known->box == box)
            return false;
        // Remembered before the entry is overwritten. The old row can be counted without this
        // child only after the entry points to the new one, and the guarded pointer is null if
        // that row is already gone.
        const QPointer<QWidget> before = known->row;
        known->height = h;
        known->row = row;
        known->rowKey = row;
        known->box = box;
        if (before && before != row)
            m_rowTotals.insert(before, computeTotal(before));
    } else {
        m_children.insert(child, {row, row, h, box});
        connect(child, &QObject::destroyed, this, &ChartRowReservations::releaseChild, Qt::UniqueConnection);
    }
    // Every row this child was part of is counted again.
    m_rowTotals.insert(row, computeTotal(row));
    return true;
}

// For example, a row with margins 10 and spacing 6 holds a child of 30 and a box with margins 4,
// spacing 2 and children of 20 and 25. The box counts as 4 + 45 + 2 = 51, the row as 10 + 81 + 6 =
// 97. Without reservations the result is the minimum of 40.
int ChartRowReservations::computeTotal(const QWidget *row) const
{
    // The row's own items: its direct children and, as one item each, the boxes inside it.
    int items = 0;
    int sum = 0;
    QHash<const QObject *, QPair<int, int>> boxes;  // box -> (children, their heights)
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        if (it->rowKey != row)
            continue;
        if (!it->box) {
            ++items;
            sum += it->height;
        } else {
            QPair<int, int> &counted = boxes[it->box];
            ++counted.first;
            counted.second += it->height;
        }
    }
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        const Box box = m_boxes.value(it.key());
        ++items;
        sum += box.margins + it->second + box.spacing * (it->first - 1);
    }
    if (items == 0)
        return kMinRowHeight;
    const Box own = m_boxes.value(row);
    // The floor is the row's, not its parts': a small first child does not lift the ones after it.
    return qMax(kMinRowHeight, own.margins + sum + own.spacing * (items - 1));
}

bool ChartRowReservations::hasReservations(const QWidget *row) const
{
    for (const Reservation &reservation : m_children) {
        if (reservation.rowKey == row)
            return true;
    }
    return false;
}

QList<QObject *> ChartRowReservations::childrenOf(const QWidget *row) const
{
    QList<QObject *> children;
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        if (it->rowKey == row)
            children.append(const_cast<QObject *>(it.key()));
    }
    return children;
}

// Runs both as a direct call and on the child's destroyed signal, when it is no longer a widget;
// it therefore serves only as a key and for the disconnect. An unknown child is ignored.
void ChartRowReservations::releaseChild(QObject *child)
{
    const auto known = m_children.find(child);
    if (known == m_children.end())
        return;
    // The row may be going away itself (its children die first): only the key is used then.
    const QPointer<QWidget> row = known->row;
    const QWidget *rowKey = known->rowKey;
    const QObject *box = known->box;
    m_children.erase(known);
    disconnect(child, &QObject::destroyed, this, &ChartRowReservations::releaseChild);
    bool boxUsed = false;
    for (const Reservation &reservation : qAsConst(m_children))
        boxUsed = boxUsed || (box && reservation.box == box);
    // The box values stay as long as another child is still counted in the same box.
    if (box && !boxUsed)
        m_boxes.remove(box);
    if (!row) {
        m_rowTotals.remove(rowKey);
        m_boxes.remove(rowKey);
        return;
    }
    const int total = computeTotal(row);
    // No signal when the total stays the same: parts of 10 and 20 without margins already stand at
    // the floor of 40, and so does the one that remains.
    if (total == m_rowTotals.value(row, 0))
        return;
    m_rowTotals.insert(row, total);
    emit rowTotalShrunk(row, total);
}

void ChartRowReservations::releaseChildrenUnder(QWidget *widget)
{
    if (!widget)
        return;
    // Gathered first, because releaseChild() erases from the map this loop walks through.
    QList<QObject *> under;
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        auto *child = qobject_cast<QWidget *>(const_cast<QObject *>(it.key()));
        if (child && (child == widget || widget->isAncestorOf(child)))
            under.append(child);
    }
    for (QObject *child : under)
        releaseChild(child);
}

// Drops all reservations without signalling any total. m_watchedRows is kept, since the rows' own
// destroyed connections remain and must not be made twice.
void ChartRowReservations::clear()
{
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
    m_children.clear();
    m_rowTotals.clear();
    m_boxes.clear();
}

// Returns -1 when observing can stop. With the counters at zero, 500 and 500 again give 120 and
// then -1; 500, 600, 700, 800 give 120, 200, 200 and -1, as the fourth attempt ends it in any
// case. A negative maximum never counts as stable.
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
