/*
 * Keeps the sheets in one owned, ordered list and finds them by position or exact name. Returned
 * pointers still belong to the workbook and end with it.
 */
#include "Workbook.h"

#include "Worksheet.h"

#include <QStringList>

namespace QXlsx {

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

AbstractSheet *Workbook::sheet(int index) const
{
    if (index < 0 || index >= sheetCount())
        return nullptr;
    return m_sheets[size_t(index)].get();
}

// Of two sheets with the same name the first in order is returned, and null if none matches.
AbstractSheet *Workbook::sheetNamed(const QString &name) const
{
    for (const auto &sheet : m_sheets)
        if (sheet->sheetName() == name)
            return sheet.get();
    return nullptr;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const auto &sheet : m_sheets)
        names << sheet->sheetName();
    return names;
}

Worksheet *Workbook::addWorksheet(const QString &name)
{
    auto *sheet = new Worksheet(name);
    // No check for a name already in use is made here.
    m_sheets.emplace_back(sheet);
    return sheet;
}

void Workbook::addOtherSheet(const QString &name, AbstractSheet::SheetType type)
{
    m_sheets.emplace_back(new AbstractSheet(name, type));
}

} // namespace QXlsx
