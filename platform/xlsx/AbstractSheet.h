/*
 * Base of a workbook's sheets, holding a name and a kind fixed at construction; Document tests the
 * kind before casting to Worksheet.
 */
#pragma once

#include <QString>

namespace QXlsx {

class AbstractSheet
{
public:
    enum SheetType { ST_WorkSheet, ST_ChartSheet, ST_DialogSheet, ST_MacroSheet };

    explicit AbstractSheet(const QString &name, SheetType type) : m_name(name), m_type(type) {}
    virtual ~AbstractSheet() = default;

    QString sheetName() const { return m_name; }
    SheetType sheetType() const { return m_type; }

private:
    QString m_name;
    SheetType m_type;
};

} // namespace QXlsx
