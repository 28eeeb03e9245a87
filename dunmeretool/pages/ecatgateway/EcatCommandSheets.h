#pragma once

#include <QString>

class EcatModbusConfig;

// The EtherCAT-Modbus gateway's command sheets: a blank workbook copied from
// the template of the interface language, and the import of a filled one.
namespace EcatCommandSheets {

// Copies the template to path; a message tells what failed.
bool createSheet(const EcatModbusConfig &page, const QString &path);
// Replaces the table by the commands of the first sheet, from row 2 on, at
// most the slot limit of sheet rows; texts of either interface language count.
// False, with the table kept, when the file is no readable workbook.
bool importSheet(EcatModbusConfig &page, const QString &path);

// The buttons' actions: ask for the file, then create or import.
void createWithDialog(EcatModbusConfig &page);
void importWithDialog(EcatModbusConfig &page);

} // namespace EcatCommandSheets
