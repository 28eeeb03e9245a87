#pragma once

#include <QList>
#include <QString>

class PLC_Project;

// The host services a fieldbus plug-in receives for a configuration widget:
// addresses of the PLC for bus variables, and transactions over the PLC's
// link. Their requests and the service operations come with the Modbus and
// plug-in host part of the IDE.
class IFieldbusMapService
{
public:
    virtual ~IFieldbusMapService() = default;
};

class IPlcConnectService
{
public:
    virtual ~IPlcConnectService() = default;
};

// One address binding the map service handed out.
struct FieldbusMapAllocatedBinding
{
    QString ownerKey;
    QString address;
};

class PLC_MapService : public IFieldbusMapService
{
public:
    explicit PLC_MapService(PLC_Project *plc) : m_plc(plc) {}
    QList<FieldbusMapAllocatedBinding> allocations() const { return m_allocations; }
    PLC_Project *plc() const { return m_plc; }

private:
    PLC_Project *m_plc;
    QList<FieldbusMapAllocatedBinding> m_allocations;
};

class PLC_PlCConnectService : public IPlcConnectService
{
public:
    explicit PLC_PlCConnectService(PLC_Project *plc) : m_plc(plc) {}
    PLC_Project *plc() const { return m_plc; }

private:
    PLC_Project *m_plc;
};
