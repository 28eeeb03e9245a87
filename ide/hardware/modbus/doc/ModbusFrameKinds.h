#pragma once

#include <QDomElement>
#include <QString>

#include <utility>
#include <vector>

// The four Modbus frames a PLC may have, each with the element the project file keeps it in, the frame's name
// and the section it sends, by kind: TCP master, TCP slave, COM master, COM slave.
struct ModbusFrameKind
{
    const char *element;
    const char *frameName;
    const char *section;
};
inline constexpr ModbusFrameKind kModbusFrameKinds[] = {
    {"Modbus_Tcp", "MB TCP Master", "MTMASTER"},
    {"Modbus_Tcp_Slave", "MB TCP Slave", "MTSLAVE"},
    {"Modbus_COM", "MB COM Master", "MBMASTER"},
    {"Modbus_COM_Slave", "MB COM Slave", "MBSLAVE"},
};
inline constexpr bool isModbusMasterKind(int kind) { return kind == 0 || kind == 2; }
inline constexpr bool isModbusTcpKind(int kind) { return kind == 0 || kind == 1; }

// The kinds one side of a PLC's saved "Modbus" element holds ("Modbus_Master" or "Modbus_Slave"), each with its
// element, in the order they are saved and opened: TCP master, COM master, TCP slave, COM slave.
std::vector<std::pair<int, QDomElement>> savedModbusKinds(const QDomElement &side);
// The sides of a PLC's saved "Modbus" element, masters first; a side the element lacks is null.
std::vector<QDomElement> savedModbusSides(const QDomElement &modbus);
