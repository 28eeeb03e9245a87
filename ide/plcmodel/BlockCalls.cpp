/*
 * Collects the function block instances of a program into a list without repeats and reads arrays
 * of such instances. The text of an array type becomes bounds and an element type, and
 * instanceElementName() and instanceElementIndex() convert between an index and a name such as
 * T[2]. Instance names are compared without regard to case.
 */
#include "BlockCalls.h"

#include <ladder/cells/userFunInfo.h>
#include <plcmodel/userfunbase.h>

#include <QCoreApplication>
#include <QRegularExpression>

QString instanceLimitError(const QString &instance)
{
    return QCoreApplication::translate("BlockCalls",
                                       "Instance %1 is one too many: a block holds at most %2 function block instances")
        .arg(instance)
        .arg(kMostBlockInstances);
}

bool readInstanceArray(const QString &typeText, InstanceArray *array)
{
    // At most nine digits per bound keep both numbers and the element count well within 64 bits.
    static const QRegularExpression form(QStringLiteral("^\\s*ARRAY\\s*\\[\\s*(\\d{1,9})\\s*\\.\\.\\s*(\\d{1,9})\\s*\\]"
                                                        "\\s*OF\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(typeText);
    if (!match.hasMatch())
        return false;
    InstanceArray read;
    read.low = match.captured(1).toLongLong();
    read.high = match.captured(2).toLongLong();
    read.elementType = match.captured(3);
    if (read.high < read.low)
        return false;
    *array = read;
    // The caller's array is written only on success; a mismatch or reversed bounds such as [3..0]
    // leave it untouched.
    return true;
}

QString instanceElementName(const QString &arrayName, qint64 index)
{
    return QStringLiteral("%1[%2]").arg(arrayName).arg(index);
}

bool instanceElementIndex(const QString &instanceName, const QString &arrayName, qint64 *index)
{
    if (!instanceName.startsWith(arrayName + QLatin1Char('['), Qt::CaseInsensitive)
        || !instanceName.endsWith(QLatin1Char(']')))
        return false;
    bool ok = false;
    // Cuts out the text between the brackets. For "T[12]" and the array "T" that is 5 - 1 - 2 = 2
    // characters from position 2, "12".
    const qint64 value = instanceName.mid(arrayName.size() + 1, instanceName.size() - arrayName.size() - 2).toLongLong(&ok);
    if (ok)
        *index = value;
    return ok;
}

BlockCall makeBlockCall(const QString &instanceName, userfunbase *block, std::shared_ptr<userFunInfo> info)
{
    BlockCall call;
    call.instanceName = instanceName.trimmed();
    call.block = block;
    call.info = std::move(info);
    if (block)
        call.members = block->variables();
    // Without an instance record the number is 0, outside the valid numbers 1 to 255.
    call.instanceId = call.info ? call.info->callIndex : 0;
    return call;
}

void addBlockCall(QList<BlockCall> &calls, const BlockCall &call)
{
    if (!call.block || call.instanceName.isEmpty())
        return;
    for (BlockCall &known : calls) {
        if (known.instanceName.compare(call.instanceName, Qt::CaseInsensitive) == 0) {
            // The number comes from the record, so both are filled in together. A record already
            // present is kept.
            if (!known.info && call.info) {
                known.info = call.info;
                known.instanceId = call.instanceId;
            }
            return;
        }
    }
    calls.append(call);
}
