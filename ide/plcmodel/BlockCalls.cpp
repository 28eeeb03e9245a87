#include "BlockCalls.h"

#include <ladder/cells/userFunInfo.h>
#include <plcmodel/userfunbase.h>

#include <QCoreApplication>

QString instanceLimitError(const QString &instance)
{
    return QCoreApplication::translate("BlockCalls",
                                       "Instance %1 is one too many: a block holds at most %2 function block instances")
        .arg(instance)
        .arg(kMostBlockInstances);
}

BlockCall makeBlockCall(const QString &instanceName, userfunbase *block, std::shared_ptr<userFunInfo> info)
{
    BlockCall call;
    call.instanceName = instanceName.trimmed();
    call.block = block;
    call.info = std::move(info);
    if (block)
        call.members = block->variables();
    call.instanceId = call.info ? call.info->callIndex : 0;
    return call;
}

void addBlockCall(QList<BlockCall> &calls, const BlockCall &call)
{
    if (!call.block || call.instanceName.isEmpty())
        return;
    for (BlockCall &known : calls) {
        if (known.instanceName.compare(call.instanceName, Qt::CaseInsensitive) == 0) {
            if (!known.info && call.info) {
                known.info = call.info;
                known.instanceId = call.instanceId;
            }
            return;
        }
    }
    calls.append(call);
}
