#pragma once

#include <QColor>

namespace QXlsx {

// The look of a cell: its fill and whether it is locked when the sheet is
// protected. A default format writes no style of its own.
class Format
{
public:
    enum FillPattern { PatternNone, PatternSolid };

    void setFillPattern(FillPattern pattern) { m_pattern = pattern; }
    FillPattern fillPattern() const { return m_pattern; }
    void setPatternBackgroundColor(const QColor &color) { m_background = color; }
    QColor patternBackgroundColor() const { return m_background; }
    void setLocked(bool locked) { m_locked = locked; m_lockedSet = true; }
    // Cells are locked unless a format says otherwise.
    bool locked() const { return m_lockedSet ? m_locked : true; }

    bool isDefault() const { return m_pattern == PatternNone && !m_lockedSet; }
    bool operator==(const Format &other) const;
    bool operator!=(const Format &other) const { return !(*this == other); }

private:
    FillPattern m_pattern = PatternNone;
    QColor m_background;
    bool m_locked = true;
    bool m_lockedSet = false;
};

} // namespace QXlsx
