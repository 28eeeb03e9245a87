#include "InstanceModules.h"

#include "ModbusTrace.h"

#include <firmware/ConfigLoader.h>
#include <modbus/ModbusSlave.h>

InstanceModules::InstanceModules(const ModuleBinding &binding)
    : m_binding(binding), m_tcpSlave(std::make_unique<PLC_MODULE::plc_modbusTcpSlave>(binding)),
      m_rtuSlave(std::make_unique<PLC_MODULE::plc_modbusRtuSlave>(binding))
{
}

InstanceModules::~InstanceModules()
{
    stopAll();
}

void InstanceModules::attach(ConfigLoader &loader)
{
    loader.modbusTcpSlave = m_tcpSlave.get();
    loader.modbusRtuSlave = m_rtuSlave.get();
}

void InstanceModules::setModbusMonitorEnabled(int type, bool on)
{
    switch (type) {
    case ModbusMonitor::TcpSlave:
        m_tcpSlave->setMonitor(on ? 1 : 0);
        break;
    case ModbusMonitor::RtuSlave:
        m_rtuSlave->setMonitor(on ? 1 : 0);
        break;
    default:
        break;
    }
}

void InstanceModules::applyPortMapping()
{
    if (m_rtuSlave->portName()[0])
        m_rtuSlave->applyPortMapping();
}

QStringList InstanceModules::serialPortNames() const
{
    QStringList names;
    if (m_rtuSlave->portName()[0])
        names.append(QString::fromUtf8(m_rtuSlave->portName()));
    return names;
}

void InstanceModules::stopAll()
{
    m_tcpSlave->stop();
    m_rtuSlave->stop();
}
