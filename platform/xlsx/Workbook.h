#pragma once

#include "AbstractSheet.h"

#include <QList>
#include <memory>
#include <vector>

namespace QXlsx {

class Worksheet;

class Workbook
{
public:
    Workbook();
    ~Workbook();

    int sheetCount() const { return int(m_sheets.size()); }
    // Null for an index outside the workbook.
    AbstractSheet *sheet(int index) const;
    AbstractSheet *sheetNamed(const QString &name) const;
    QStringList sheetNames() const;
    Worksheet *addWorksheet(const QString &name);
    // A chart, dialog or macro sheet read from a file: listed, without cells.
    void addOtherSheet(const QString &name, AbstractSheet::SheetType type);

private:
    std::vector<std::unique_ptr<AbstractSheet>> m_sheets;
};

} // namespace QXlsx
