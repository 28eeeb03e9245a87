#include "HmiPlaceShift.h"

namespace {

bool sameRuns(const HmiRowsChange &a, const HmiRowsChange &b)
{
    if (a.before != b.before || a.after != b.after || a.runs.size() != b.runs.size())
        return false;
    for (int i = 0; i < a.runs.size(); ++i) {
        const HmiRowsRun &x = a.runs.at(i);
        const HmiRowsRun &y = b.runs.at(i);
        if (x.at != y.at || x.before != y.before || x.after != y.after)
            return false;
    }
    return true;
}

// Whether the row stands as the anchor's row moved by (dx, dy) and written alike in all else: member by member
// first, which costs next to nothing for copies of one element.
bool movedFrom(const HmiElement &row, const HmiElement &anchor, qint64 dx, qint64 dy)
{
    if (qint64(row.x) != anchor.x + dx || qint64(row.y) != anchor.y + dy)
        return false;
    if (hmiSameButPlace(row, anchor))
        return true;
    HmiElement moved = anchor;
    moved.x = row.x;
    moved.y = row.y;
    return hmiWrittenAlike(row, moved);
}

bool allMovedFrom(const QVector<HmiElement> &rows, const QVector<HmiElement> &anchor, qint64 dx, qint64 dy)
{
    if (rows.size() != anchor.size())
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        if (!movedFrom(rows.at(i), anchor.at(i), dx, dy))
            return false;
    }
    return true;
}

} // namespace

bool hmiKeepPlaceShift(const QVector<HmiElement> &from, const QVector<HmiElement> &to, const HmiRowsChange &change,
                       const HmiPlaceShift *previousShift, const HmiRowsChange *previousChange, HmiPlaceShift *shift)
{
    if (change.runs.isEmpty() || change.before != change.after || from.isEmpty() || from.size() != to.size())
        return false;
    for (const HmiRowsRun &run : change.runs) {
        if (run.before != run.after)
            return false;
    }
    const qint64 dx = qint64(to.first().x) - from.first().x;
    const qint64 dy = qint64(to.first().y) - from.first().y;
    if (!allMovedFrom(to, from, dx, dy))
        return false;
    if (previousShift && previousChange && sameRuns(*previousChange, change)
        && allMovedFrom(from, previousShift->anchor, previousShift->afterX, previousShift->afterY)) {
        *shift = {previousShift->anchor, previousShift->afterX, previousShift->afterY, previousShift->afterX + dx,
                  previousShift->afterY + dy};
        return true;
    }
    *shift = {from, 0, 0, dx, dy};
    return true;
}

bool hmiTurnPlaceShift(QVector<HmiElement> *current, const HmiPlaceShift &shift, const HmiRowsChange &change, bool back)
{
    if (current->size() != change.before)
        return false;
    const qint64 heldX = back ? shift.afterX : shift.beforeX;
    const qint64 heldY = back ? shift.afterY : shift.beforeY;
    const qint64 putX = back ? shift.beforeX : shift.afterX;
    const qint64 putY = back ? shift.beforeY : shift.afterY;
    int kept = 0;
    for (const HmiRowsRun &run : change.runs) {
        if (run.at < 0 || run.at + run.before > current->size() || kept + run.before > shift.anchor.size())
            return false;
        for (int row = 0; row < run.before; ++row) {
            if (!movedFrom(current->at(run.at + row), shift.anchor.at(kept + row), heldX, heldY))
                return false;
        }
        kept += run.before;
    }
    if (kept != shift.anchor.size())
        return false;
    QVector<HmiElement> turned = *current;
    kept = 0;
    for (const HmiRowsRun &run : change.runs) {
        for (int row = 0; row < run.before; ++row, ++kept) {
            HmiElement &element = turned[run.at + row];
            element.x = int(shift.anchor.at(kept).x + putX);
            element.y = int(shift.anchor.at(kept).y + putY);
        }
    }
    *current = turned;
    return true;
}
