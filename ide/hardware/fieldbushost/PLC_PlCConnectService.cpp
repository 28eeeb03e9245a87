/*
 * Carries one plug-in request over the PLC link after checking, in this order, the project, the
 * link, the operation and the command class. Nothing is sent unless all four pass. The link's
 * result then becomes the reply's status, and the return value equals reply.ok.
 */
#include "PLC_PlCConnectService.h"

#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <online/link/PLCConnect.h>

#include <climits>

namespace {

// 3 and 9 fall within the 0..10 that execute passes on from the link; the others lie above it and
// cannot be mistaken for a link result.
constexpr quint32 StatusNoConnection = 3;
constexpr quint32 StatusRefused = 9;
constexpr quint32 StatusUnsupported = 11;
constexpr quint32 StatusNoProject = 12;
constexpr quint32 StatusOther = 255;

// The plug-ins are asked on each call, so loading or unloading one takes effect with the next
// exchange.
bool isLoadedPluginCommand(quint8 frameClass)
{
    FieldbusPluginManager &manager = FieldbusPluginManager::instance();
    for (const QString &key : manager.pluginKeys()) {
        Fieldbusplugins *plugin = manager.plugin(key);
        if (plugin && plugin->connectCommand() == frameClass)
            return true;
    }
    return false;
}

bool fail(PlcConnectReply &reply, quint32 status, const QString &message)
{
    reply.status = status;
    reply.message = message;
    return false;
}

} // namespace

bool PLC_PlCConnectService::isReservedClass(quint8 frameClass)
{
    // 255 is how a plug-in says that it uses no link frames.
    return frameClass == 1 || frameClass == 2 || frameClass == 16 || frameClass == 17 || frameClass == 128
           || frameClass == 255;
}

bool PLC_PlCConnectService::execute(const PlcConnectRequest &request, PlcConnectReply &reply)
{
    reply = PlcConnectReply();
    reply.version = request.version;
    if (!m_chooseLink)
        return fail(reply, StatusNoProject, QStringLiteral("PLC project service is unavailable."));
    PLCConnect *link = m_chooseLink();
    if (!link)
        return fail(reply, StatusNoConnection, QStringLiteral("PLC connection is not configured."));
    // This relies on Write being the highest operation value; a new operation needs its own branch
    // below.
    if (request.operation > PlcConnectRequest::Write)
        return fail(reply, StatusUnsupported, QStringLiteral("Unsupported PLC connect operation."));
    if (isReservedClass(request.command) || !isLoadedPluginCommand(request.command))
        return fail(reply, StatusRefused, PLCConnect::resultText(int(StatusRefused)));

    int result = 0;
    // The link takes an int, so a timeout of 4294967295 is cut to 2147483647 instead of turning
    // negative.
    if (request.operation == PlcConnectRequest::Request)
        result = link->pluginRequest(request.command, request.subCommand, reply.data, int(qMin<quint32>(request.timeoutMs, INT_MAX)));
    else
        result = link->pluginWrite(request.command, request.subCommand, request.payload);
    // Results outside 0..10 become 255, for instance -1, but the message is still looked up from
    // the original result.
    reply.status = result >= 0 && result <= 10 ? quint32(result) : StatusOther;
    reply.ok = result == 0;
    if (!reply.ok)
        reply.message = PLCConnect::resultText(result);
    return reply.ok;
}
