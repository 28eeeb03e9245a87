/*
 * Owns the six communication modules of one PLC, all built on the same binding, and lends them to
 * the configuration loader as plain pointers. The loader's state-change listeners are static
 * functions without an object, so they reach the right modules through the instance of the calling
 * thread. Peer data is moved only around a scan, by beforeStep and afterStep. The destructor stops
 * the modules while all of them still exist.
 */
#include "InstanceModules.h"

#include "ModbusTrace.h"
#include "PLCInstance.h"

#include <firmware/ConfigLoader.h>
#include <eip/EipScanRuntime.h>
#include <firmware/PlcLinkHandler.h>
#include <modbus/ModbusMaster.h>
#include <modbus/ModbusSlave.h>
#include <peer/PsRuntime.h>
#include <vm/core/VmContext.h>

namespace {

InstanceModules *currentModules()
{
    // A thread without an instance, or with one of another class, gives null, and the state-change
    // routines then do nothing.
    auto *plc = qobject_cast<PLCInstance *>(currentInstance());
    return plc ? plc->modules() : nullptr;
}

} // namespace

InstanceModules::InstanceModules(const ModuleBinding &binding)
    : m_binding(binding), m_tcpMaster(std::make_unique<PLC_MODULE::plc_modbusTcpMaster>(binding)),
      m_rtuMaster(std::make_unique<PLC_MODULE::plc_modbusRtuMaster>(binding)), m_tcpSlave(std::make_unique<PLC_MODULE::plc_modbusTcpSlave>(binding)),
      m_rtuSlave(std::make_unique<PLC_MODULE::plc_modbusRtuSlave>(binding)),
      m_peer(std::make_unique<PsRuntime>(binding)),
      m_eip(std::make_unique<eipScanner::EipScanRuntime>(binding))
{
}

InstanceModules::~InstanceModules()
{
    stopAll();
}

void InstanceModules::attach(ConfigLoader &loader)
{
    // Ownership stays with the unique_ptr members, so the loader must not use these pointers after
    // this object is gone.
    loader.modbusTcpMaster = m_tcpMaster.get();
    loader.modbusRtuMaster = m_rtuMaster.get();
    loader.tcpMasterListener = &InstanceModules::tcpMasterStateChanged;
    loader.rtuMasterListener = &InstanceModules::rtuMasterStateChanged;
    loader.peerExchange = m_peer.get();
    loader.eipScanner = m_eip.get();
    loader.eipListener = &InstanceModules::eipStateChanged;
    loader.modbusTcpSlave = m_tcpSlave.get();
    loader.modbusRtuSlave = m_rtuSlave.get();
}

void InstanceModules::setModbusMonitorEnabled(int type, bool on)
{
    switch (type) {
    case ModbusMonitor::TcpMaster:
        m_tcpMaster->setMonitor(on ? 1 : 0);
        break;
    case ModbusMonitor::RtuMaster:
        m_rtuMaster->setMonitor(on ? 1 : 0);
        break;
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
    // The slave is remapped only when it has a port name; an empty name means there is no port to
    // map.
    if (m_rtuSlave->portName()[0])
        m_rtuSlave->applyPortMapping();
    m_rtuMaster->applyPortMapping();
}

QStringList InstanceModules::serialPortNames() const
{
    QStringList names;
    if (m_rtuSlave->portName()[0])
        names.append(QString::fromUtf8(m_rtuSlave->portName()));
    // Names are added as found, so a port used by both the slave and a master appears twice.
    for (const auto &port : m_rtuMaster->ports()) {
        if (port->portName[0])
            names.append(QString::fromUtf8(port->portName));
    }
    return names;
}

void InstanceModules::tcpMasterStateChanged(quint32 state)
{
    if (InstanceModules *modules = currentModules())
        modules->m_tcpMaster->onPlcStateChange(int(state));
}

void InstanceModules::rtuMasterStateChanged(quint32 state)
{
    if (InstanceModules *modules = currentModules())
        modules->m_rtuMaster->onPlcStateChange(int(state));
}

void InstanceModules::setCommPort(quint16 port)
{
    m_peer->setCommPort(port);
}

void InstanceModules::beforeStep(quint32 state)
{
    // Received data is applied only ahead of a running scan, so the program does not see it change
    // through this path in mid-scan.
    if (state == PlcRun)
        m_peer->applyReceived();
}

void InstanceModules::afterStep(quint32 state)
{
    // Every state other than PlcRun clears the published data, so values of the last scan do not
    // linger after a stop or pause.
    if (state == PlcRun)
        m_peer->capturePublished();
    else
        m_peer->clearPublished();
}

void InstanceModules::eipStateChanged(quint32 state)
{
    if (InstanceModules *modules = currentModules())
        modules->m_eip->onPlcStateChange(int(state));
}

void InstanceModules::stopAll()
{
    // The destructor calls this again after an explicit stop, so each of these calls has to accept
    // being repeated.
    m_eip->unloadModules();
    m_peer->stop();
    m_tcpMaster->stop();
    m_rtuMaster->stop();
    m_tcpSlave->stop();
    m_rtuSlave->stop();
}
