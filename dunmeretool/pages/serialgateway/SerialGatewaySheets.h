#pragma once

#include <QString>

class mscomm_config;

// The serial gateway's table as an xlsx workbook: a heading row, then one row
// per command in the table's column order.
namespace SerialGatewaySheets {

bool exportTable(const mscomm_config &page, const QString &path);
// Rebuilds the table from the first sheet, reading texts of either interface
// language; false, with the table kept, when the file is no readable workbook.
bool importTable(mscomm_config &page, const QString &path);

// The buttons' actions: ask for the file, then export or import.
void exportWithDialog(mscomm_config &page);
void importWithDialog(mscomm_config &page);

} // namespace SerialGatewaySheets
