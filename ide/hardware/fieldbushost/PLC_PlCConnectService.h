#pragma once

#include <hardware/pluginapi/FieldbusServices.h>

#include <functional>

class PLCConnect;

// Runs a plug-in's link exchanges on its PLC's current link: the online
// link while one is set, else the configured connection. Only the connect
// command of a loaded plug-in goes out as the class byte, so a plug-in can
// never send run/stop, axis, monitor or file-transfer frames.
class PLC_PlCConnectService : public IPlcConnectService
{
public:
    using LinkChooser = std::function<PLCConnect *()>;

    // Without a chooser there is no PLC project to serve.
    explicit PLC_PlCConnectService(LinkChooser chooseLink) : m_chooseLink(std::move(chooseLink)) {}

    bool execute(const PlcConnectRequest &request, PlcConnectReply &reply) override;

    // Class bytes of the link's own services, never a plug-in's.
    static bool isReservedClass(quint8 frameClass);

private:
    LinkChooser m_chooseLink;
};
