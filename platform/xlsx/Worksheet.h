#pragma once

#include "AbstractSheet.h"
#include "CellRange.h"
#include "Format.h"

#include <QMap>
#include <QVariant>

namespace QXlsx {

class Worksheet : public AbstractSheet
{
public:
    explicit Worksheet(const QString &name) : AbstractSheet(name, ST_WorkSheet) {}

    // Texts are kept as strings, numbers and booleans as such; an empty
    // value clears the cell. Rows and columns count from 1.
    bool write(int row, int column, const QVariant &value, const Format &format = Format());
    QVariant read(int row, int column) const;
    Format cellFormat(int row, int column) const;
    // The used range: from the first to the last row and column holding a cell.
    CellRange dimension() const;

    struct Cell
    {
        QVariant value;
        Format format;
    };
    const QMap<QPair<int, int>, Cell> &cells() const { return m_cells; }

private:
    QMap<QPair<int, int>, Cell> m_cells; // (row, column)
};

} // namespace QXlsx
