#pragma once

#include "AbstractSheet.h"
#include "CellRange.h"
#include "Format.h"

#include <QList>
#include <QMap>
#include <QStringList>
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

    // A drop-down list offered on a block of cells; written, not read back.
    struct ListValidation
    {
        CellRange range;
        QStringList entries;
    };
    void addListValidation(const CellRange &range, const QStringList &entries) { m_validations.append({range, entries}); }
    const QList<ListValidation> &listValidations() const { return m_validations; }

private:
    QMap<QPair<int, int>, Cell> m_cells; // (row, column)
    QList<ListValidation> m_validations;
};

} // namespace QXlsx
