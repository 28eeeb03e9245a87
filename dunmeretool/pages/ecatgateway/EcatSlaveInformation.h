#pragma once

#include <QString>

class EcatModbusConfig;

// The EtherCAT slave information file of the gateway: the installation's
// template with the product identity and one PDO per table row.
namespace EcatSlaveInformation {

// Writes the file; an existing file at path is replaced only once the new
// one is complete. False, with a message for a missing or broken template.
bool exportEsi(const EcatModbusConfig &page, const QString &path);
// The button's action: asks for the file, then exports.
void exportWithDialog(EcatModbusConfig &page);

} // namespace EcatSlaveInformation
