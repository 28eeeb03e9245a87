/*
 * Stores a sheet's cells in a map sorted by row, then column, where write() fills it and the
 * readers answer missing cells with defaults.
 */
#include "Worksheet.h"

namespace QXlsx {

bool Worksheet::write(int row, int column, const QVariant &value, const Format &format)
{
    if (row < 1 || column < 1 || row > 1048576 || column > 16384)
        return false;
    // Only an invalid value with a default format removes the cell; with another format an empty
    // cell stays, so its fill survives.
    if (!value.isValid() && format.isDefault()) {
        m_cells.remove({row, column});
        return true;
    }
    const QPair<int, int> key(row, column);
    // Cells usually come in order: appending with the end as hint saves the search.
    if (!m_cells.isEmpty() && m_cells.lastKey() < key)
        m_cells.insert(m_cells.cend(), key, Cell{value, format});
    else
        m_cells.insert(key, Cell{value, format});
    return true;
}

QVariant Worksheet::read(int row, int column) const
{
    const auto it = m_cells.constFind({row, column});
    return it == m_cells.constEnd() ? QVariant() : it->value;
}

Format Worksheet::cellFormat(int row, int column) const
{
    const auto it = m_cells.constFind({row, column});
    return it == m_cells.constEnd() ? Format() : it->format;
}

CellRange Worksheet::dimension() const
{
    if (m_cells.isEmpty())
        return CellRange();
    // Both start outside the valid columns 1 to 16384, so the first cell replaces them.
    int firstColumn = 16385;
    int lastColumn = 0;
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
        firstColumn = qMin(firstColumn, it.key().second);
        lastColumn = qMax(lastColumn, it.key().second);
    }
    // The key order gives the rows directly, while the columns needed the full pass.
    return CellRange(m_cells.firstKey().first, firstColumn, m_cells.lastKey().first, lastColumn);
}

} // namespace QXlsx
