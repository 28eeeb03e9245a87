#pragma once

#include "ModuleBinding.h"

#include <QStringList>

#include <memory>

class ConfigLoader;
class PsRuntime;
namespace eipScanner {
class EipScanRuntime;
}
namespace PLC_MODULE {
class plc_modbusTcpSlave;
class plc_modbusRtuSlave;
class plc_modbusTcpMaster;
class plc_modbusRtuMaster;
} // namespace PLC_MODULE

// The communication modules of one simulated PLC: created with the PLC's
// binding, handed to every configuration load and stopped with the PLC.
class InstanceModules
{
public:
    explicit InstanceModules(const ModuleBinding &binding);
    ~InstanceModules();

    const ModuleBinding &binding() const { return m_binding; }
    // Gives the loader the modules and their state-change routines.
    void attach(ConfigLoader &loader);
    void setModbusMonitorEnabled(int type, bool on);
    void applyPortMapping();
    // Serial port names the modules use, for the COM-port map dialog.
    QStringList serialPortNames() const;
    void stopAll();
    // The PLC link data port, where the other instances' peer messages arrive.
    void setCommPort(quint16 port);
    // Around each run step on the instance thread: received peer data goes in
    // before a scan, published data is taken after it, and nothing is
    // published while the PLC does not run.
    void beforeStep(quint32 state);
    void afterStep(quint32 state);

    PLC_MODULE::plc_modbusTcpSlave *tcpSlave() const { return m_tcpSlave.get(); }
    PLC_MODULE::plc_modbusRtuSlave *rtuSlave() const { return m_rtuSlave.get(); }
    PLC_MODULE::plc_modbusTcpMaster *tcpMaster() const { return m_tcpMaster.get(); }
    PLC_MODULE::plc_modbusRtuMaster *rtuMaster() const { return m_rtuMaster.get(); }
    PsRuntime *peer() const { return m_peer.get(); }
    eipScanner::EipScanRuntime *eipScanner() const { return m_eip.get(); }

private:
    // State-change routines: each finds its module through the calling thread's instance.
    static void tcpMasterStateChanged(quint32 state);
    static void rtuMasterStateChanged(quint32 state);
    static void eipStateChanged(quint32 state);

    ModuleBinding m_binding;
    std::unique_ptr<PLC_MODULE::plc_modbusTcpMaster> m_tcpMaster;
    std::unique_ptr<PLC_MODULE::plc_modbusRtuMaster> m_rtuMaster;
    std::unique_ptr<PLC_MODULE::plc_modbusTcpSlave> m_tcpSlave;
    std::unique_ptr<PLC_MODULE::plc_modbusRtuSlave> m_rtuSlave;
    std::unique_ptr<PsRuntime> m_peer;
    std::unique_ptr<eipScanner::EipScanRuntime> m_eip;
};
