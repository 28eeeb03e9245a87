#include "HmiPlaceShift.h"

namespace {

const QString kAngle = QStringLiteral("angle");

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

// The side reached from one side by a step's own shift.
HmiShiftSide followed(const HmiShiftSide &from, const HmiShiftSide &step)
{
    return {from.x + step.x, from.y + step.y, from.turned || step.turned, (from.degrees + step.degrees) % 360};
}

// The row the base stands as at the side.
HmiElement shifted(const HmiElement &base, const HmiShiftSide &side)
{
    HmiElement row = base;
    row.x = int(base.x + side.x);
    row.y = int(base.y + side.y);
    if (side.turned)
        hmiTurnElement(&row, side.degrees);
    return row;
}

// Whether two props hold the same but for the angle: walked side by side, as both are in the order of their keys.
bool sameButAngle(const QJsonObject &a, const QJsonObject &b)
{
    auto x = a.constBegin();
    auto y = b.constBegin();
    for (;;) {
        if (x != a.constEnd() && x.key() == kAngle)
            ++x;
        if (y != b.constEnd() && y.key() == kAngle)
            ++y;
        if (x == a.constEnd() || y == b.constEnd())
            return x == a.constEnd() && y == b.constEnd();
        if (x.key() != y.key() || x.value() != y.value())
            return false;
        ++x;
        ++y;
    }
}

// Whether the row stands as the base at the side and is written alike in all else: member by member first,
// which costs next to nothing for copies of one element.
bool standsAs(const HmiElement &row, const HmiElement &base, const HmiShiftSide &side)
{
    if (qint64(row.x) != base.x + side.x || qint64(row.y) != base.y + side.y)
        return false;
    if (!side.turned) {
        if (hmiSameButPlace(row, base))
            return true;
    } else if (hmiSameButPlaceAndProps(row, base)
               && row.props.value(kAngle) == QJsonValue(hmiTurnedAngle(base, side.degrees))
               && sameButAngle(row.props, base.props)) {
        return true;
    }
    return hmiWrittenAlike(row, shifted(base, side));
}

bool allStandAs(const QVector<HmiElement> &rows, const QVector<HmiElement> &bases, const HmiShiftSide &side)
{
    if (rows.size() != bases.size())
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        if (!standsAs(rows.at(i), bases.at(i), side))
            return false;
    }
    return true;
}

// The shift the first row was given: its offset, and a turn when its angle changed (the turn that leads from its
// angle to the one it holds; whether that is a rotation's angle is for the check of every row to tell).
HmiShiftSide firstRowsShift(const HmiElement &from, const HmiElement &to)
{
    HmiShiftSide step{qint64(to.x) - from.x, qint64(to.y) - from.y, false, 0};
    const QJsonValue angle = to.props.value(kAngle);
    if (angle != from.props.value(kAngle)) {
        step.turned = true;
        const double degrees = angle.toDouble(0);
        if (degrees >= 0 && degrees < 360)
            step.degrees = (int(degrees) - hmiTurnedAngle(from, 0) + 360) % 360;
    }
    return step;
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
    const HmiShiftSide step = firstRowsShift(from.first(), to.first());
    if (!allStandAs(to, from, step))
        return false;
    if (previousShift && previousChange && sameRuns(*previousChange, change)
        && allStandAs(from, previousShift->anchor, previousShift->after)) {
        *shift = {previousShift->anchor, previousShift->after, followed(previousShift->after, step)};
        return true;
    }
    *shift = {from, HmiShiftSide(), step};
    return true;
}

bool hmiTurnPlaceShift(QVector<HmiElement> *current, const HmiPlaceShift &shift, const HmiRowsChange &change, bool back)
{
    if (current->size() != change.before)
        return false;
    const HmiShiftSide &held = back ? shift.after : shift.before;
    const HmiShiftSide &put = back ? shift.before : shift.after;
    int kept = 0;
    for (const HmiRowsRun &run : change.runs) {
        if (run.at < 0 || run.at + run.before > current->size() || kept + run.before > shift.anchor.size())
            return false;
        for (int row = 0; row < run.before; ++row) {
            if (!standsAs(current->at(run.at + row), shift.anchor.at(kept + row), held))
                return false;
        }
        kept += run.before;
    }
    if (kept != shift.anchor.size())
        return false;
    // Each row is the anchor's at the held side, written alike: its place and angle are put, the rest kept.
    QVector<HmiElement> turned = *current;
    kept = 0;
    for (const HmiRowsRun &run : change.runs) {
        for (int row = 0; row < run.before; ++row, ++kept) {
            const HmiElement &anchor = shift.anchor.at(kept);
            HmiElement &element = turned[run.at + row];
            element.x = int(anchor.x + put.x);
            element.y = int(anchor.y + put.y);
            if (held.turned || put.turned)
                element.props = anchor.props;
            if (put.turned)
                hmiTurnElement(&element, put.degrees);
        }
    }
    *current = turned;
    return true;
}
