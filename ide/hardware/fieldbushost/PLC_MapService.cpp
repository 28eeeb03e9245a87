/*
 * Hands out and records PLC addresses from one in-memory table, m_table, for two groups of
 * callers: fieldbus requests and the hardware I/O map. Fieldbus requests enter through handle or
 * handleBatch, which lock m_mutex and let process pick the private method for the operation. The
 * hardware methods skip process and work on the table directly under the same lock. The mutex is
 * not recursive, so the private methods rely on the caller's lock and a public method that locks
 * must not call another one that does. Ranges are inclusive at both ends, while region lengths are
 * one past the last address.
 */
#include "PLC_MapService.h"

#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <plcmodel/PLC.h>

#include <QObject>

#include <algorithm>

using namespace FieldbusMapStatus;

namespace {

const QString kHardware = QStringLiteral("hardware");

// Blanks count as empty, so a binding key of one space is refused just like a missing one.
bool anyEmpty(const FieldbusMapRequest &request)
{
    return request.pluginId.trimmed().isEmpty() || request.instanceId.trimmed().isEmpty()
           || request.bindingKey.trimmed().isEmpty();
}

// Only ok, status and message are set; the address fields keep what they held, so callers pass in
// a fresh reply.
void refuse(FieldbusMapReply &reply, qint32 status, const QString &message)
{
    reply.ok = false;
    reply.status = status;
    reply.message = message;
}

} // namespace

// The return value says that the request was answered, not that it succeeded: a refused request
// also returns true and carries its reason in reply.status and reply.message.
bool PLC_MapService::handle(const FieldbusMapRequest &request, FieldbusMapReply &reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A caller may reuse its reply object, so old results are wiped first. The version is echoed
    // after that, since the reset would wipe it too.
    reply = FieldbusMapReply();
    reply.protocolVersion = request.protocolVersion;
    process(request, reply);
    return true;
}

// Requests run in order and each sees the bindings made by those before it. The first failure puts
// the whole table back and ends the batch, so replies then stops at the failed request. Earlier
// replies in it still say ok although their bindings are gone, so callers must go by the return
// value. An empty batch succeeds.
bool PLC_MapService::handleBatch(const QVector<FieldbusMapRequest> &requests, QVector<FieldbusMapReply> &replies)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The lock is held from this copy to the end of the batch. If it were dropped in between,
    // restoring the copy would also undo bindings made by other callers.
    const FieldbusMapTable kept = m_table;
    replies.clear();
    replies.reserve(requests.size());
    for (const FieldbusMapRequest &request : requests) {
        FieldbusMapReply reply;
        reply.protocolVersion = request.protocolVersion;
        process(request, reply);
        replies.append(reply);
        // Releasing a binding that does not exist leaves the table as the caller wants it, so it
        // does not undo the batch. Its reply still reads NotFound with ok false.
        const bool succeeded =
            reply.ok || (request.operation == FieldbusMapRequest::Release && reply.status == NotFound);
        if (!succeeded) {
            m_table = kept;
            return false;
        }
    }
    return true;
}

void PLC_MapService::process(const FieldbusMapRequest &request, FieldbusMapReply &reply)
{
    // The version is checked before the operation, so an unknown operation sent with version 2 is
    // answered with UnsupportedVersion.
    if (request.protocolVersion != 1) {
        refuse(reply, UnsupportedVersion, QObject::tr("unsupported protocolVersion"));
        return;
    }
    const QString key = fieldbusMapKey(request.pluginId, request.instanceId, request.bindingKey);
    switch (request.operation) {
    case FieldbusMapRequest::Allocate: allocate(request, key, reply); return;
    case FieldbusMapRequest::Validate: validate(request, reply); return;
    case FieldbusMapRequest::Query: query(reply); return;
    case FieldbusMapRequest::Release: release(request, key, reply); return;
    default: refuse(reply, UnsupportedOperation, QObject::tr("unsupported operation")); return;
    }
}

void PLC_MapService::answerWith(const FieldbusMapAllocatedBinding &binding, FieldbusMapReply &reply)
{
    reply.ok = true;
    reply.status = Success;
    reply.address = binding.address;
    reply.region = binding.region;
    reply.start = binding.start;
    reply.end = binding.end;
}

// The checks run from the request's own data to the project's, and the table changes only at the
// very end, so a refusal leaves it as it was.
void PLC_MapService::allocate(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply)
{
    if (anyEmpty(request)) {
        refuse(reply, InvalidRequest, QObject::tr("Allocate needs pluginId, instanceId, bindingKey"));
        return;
    }
    // A holder keeps what it has, whatever type it now asks for: a key bound to D11..D12 gets
    // D11..D12 back even for BOOL. This makes repeated Allocate calls harmless, but a holder that
    // wants another size must release first.
    if (const FieldbusMapAllocatedBinding *existing = m_table.find(key)) {
        answerWith(*existing, reply);
        return;
    }
    const FieldbusMapTable::Resolved type =
        FieldbusMapTable::resolveType({request.plcType, request.bitWidth, request.region, request.spanUnits});
    if (!type.error.isEmpty()) {
        refuse(reply, InvalidRequest, type.error);
        return;
    }
    if (!m_plc) {
        refuse(reply, NoProject, QObject::tr("internal error: no project object"));
        return;
    }
    // The end is computed as start + span - 1, so a span of 0 at 100 would end at 99, before its
    // own start.
    if (type.span < 1) {
        refuse(reply, AllocationImpossible, QObject::tr("invalid allocation width"));
        return;
    }
    int first = 0;
    QString beyond, full;
    switch (type.region) {
    case FieldbusMapM:
        first = m_plc->mapMStart;
        beyond = QObject::tr("M allocation start is beyond M range");
        full = QObject::tr("M region has no continuous bits");
        break;
    case FieldbusMapB:
        // B has no start setting of its own and begins where D does. The two regions compete for
        // the same numbers: with D100..D102 held and a start of 100, the first free byte address
        // is B103.
        first = m_plc->mapDStart;
        beyond = QObject::tr("B allocation start is beyond B range");
        full = QObject::tr("B region has no continuous words");
        break;
    case FieldbusMapD:
        first = m_plc->mapDStart;
        beyond = QObject::tr("D allocation start is beyond D range");
        full = QObject::tr("D region has no continuous words");
        break;
    default:
        refuse(reply, AllocationImpossible, QObject::tr("unknown region"));
        return;
    }
    const int limit = fieldbusMapLength(m_plc, type.region);
    if (limit < first) {
        refuse(reply, AllocationImpossible, beyond);
        return;
    }
    // The key goes along with the range, and a negative result means that no gap of this span was
    // found from first up to limit.
    const int start = m_table.findFree(key, type.region, first, limit, type.span);
    if (start < 0) {
        refuse(reply, AllocationImpossible, full);
        return;
    }
    // The end is part of the range: start 10 with span 2 gives 11, and a span of 1 gives end equal
    // to start.
    const int end = start + type.span - 1;
    const FieldbusMapAllocatedBinding binding{type.region,      start,           end,
                                              fieldbusMapAddressText(type.region, start, end),
                                              request.pluginId, request.instanceId, request.bindingKey};
    m_table.store(key, binding);
    answerWith(binding, reply);
}

// Success does more than confirm the address: the table binds it to the holder, and a holder that
// validates a second address moves there. The range is then closed to others until it is released.
void PLC_MapService::validate(const FieldbusMapRequest &request, FieldbusMapReply &reply)
{
    if (request.proposedAddress.trimmed().isEmpty()) {
        refuse(reply, InvalidRequest, QObject::tr("Validate needs proposedAddress"));
        return;
    }
    if (anyEmpty(request)) {
        refuse(reply, InvalidRequest, QObject::tr("Validate needs consumer identifier"));
        return;
    }
    const FieldbusMapVerdict verdict = m_table.validate(
        {request.pluginId, request.instanceId, request.bindingKey,
         {request.plcType, request.bitWidth, request.region, request.spanUnits}, request.proposedAddress},
        m_plc);
    if (verdict.ok())
        answerWith(verdict.binding, reply);
    else
        refuse(reply, verdict.status, verdict.message);
}

void PLC_MapService::query(FieldbusMapReply &reply) const
{
    if (!m_plc) {
        refuse(reply, NoProject, QObject::tr("no project object"));
        return;
    }
    reply.ok = true;
    reply.status = Success;
    reply.mMax = m_plc->mLength();
    // B addresses share their numbers with D, so the shorter region sets the bound. With 10000 for
    // B and 8000 for D the answer would be 8000.
    reply.bMax = std::min(m_plc->bLength(), m_plc->dLength());
    reply.dMax = m_plc->dLength();
}

void PLC_MapService::release(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply)
{
    if (anyEmpty(request)) {
        refuse(reply, InvalidRequest, QObject::tr("Release needs pluginId, instanceId, bindingKey"));
        return;
    }
    if (m_table.take(key)) {
        reply.ok = true;
        reply.status = Success;
        return;
    }
    refuse(reply, NotFound, QObject::tr("the binding is not found"));
}

// The list is built under the lock and returned by value, so the caller can walk it while other
// threads change the table.
QList<FieldbusMapAllocatedBinding> PLC_MapService::bindings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.bindings();
}

// Binds a range the caller has already chosen, with start and end both included. On failure the
// table stays as it was and the reason goes to error, which may be null; on success error is not
// touched.
bool PLC_MapService::bindHardware(const QString &pluginId, const QString &instanceId, const QString &bindingKey,
                                  int area, int start, int end, QString *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_plc)
        return fail(QObject::tr("internal error: no project object"));
    if (bindingKey.trimmed().isEmpty())
        return fail(QObject::tr("hardware bind needs bindingKey"));
    if (start < 0 || end < start)
        return fail(QObject::tr("invalid hardware address range"));
    // An unknown area maps to FieldbusMapNone and is turned away by the length check below, with
    // the same message as a reversed range.
    const quint8 region = area == 0 ? FieldbusMapX : area == 1 ? FieldbusMapY : area == 2 ? FieldbusMapD : FieldbusMapNone;
    const int length = fieldbusMapLength(m_plc, region);
    if (length <= 0)
        return fail(QObject::tr("invalid hardware address range"));
    // The end is included, so an end equal to the length is already one too far. With 1024 X
    // points, 1020..1024 is reported as X1774..X2000 against X000..X1777, because X and Y are
    // written in octal.
    if (end >= length) {
        const QString taken = start == end ? hardwareOperandText(area, start)
                                           : hardwareOperandText(area, start) + QStringLiteral("..")
                                                 + hardwareOperandText(area, end);
        return fail(QObject::tr("hardware address out of range: %1 takes %2, the PLC has %3..%4")
                        .arg(bindingKey.trimmed(), taken, hardwareOperandText(area, 0), hardwareOperandText(area, length - 1)));
    }
    // The owner default and the trimming must stay the same in bindHardware, releaseHardware and
    // allocateHardware. Otherwise they would build different keys for one holder, and a release
    // would miss its binding.
    const QString owner = pluginId.trimmed().isEmpty() ? kHardware : pluginId.trimmed();
    const QString key = fieldbusMapKey(owner, instanceId.trimmed(), bindingKey.trimmed());
    const FieldbusMapAllocatedBinding *current = m_table.find(key);
    // Binding the same range again succeeds without touching the table.
    if (current && current->region == region && current->start == start && current->end == end)
        return true;
    const QString holder = m_table.conflictingKey(key, region, start, end);
    if (!holder.isEmpty())
        return fail(QObject::tr("the address is already bound (%1)").arg(m_table.holderText(holder)));
    m_table.store(key, {region, start, end, fieldbusMapAddressText(region, start, end), owner, instanceId.trimmed(),
                        bindingKey.trimmed()});
    return true;
}

// Returns false when nothing was bound under the key. No project is needed, since only the table
// is involved.
bool PLC_MapService::releaseHardware(const QString &pluginId, const QString &instanceId, const QString &bindingKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString owner = pluginId.trimmed().isEmpty() ? kHardware : pluginId.trimmed();
    return m_table.take(fieldbusMapKey(owner, instanceId.trimmed(), bindingKey.trimmed()));
}

// An empty instanceId matches every slot; any other is compared exactly, without trimming.
// Bindings made by the hardware methods under a plug-in's own id do not match kHardware and stay.
void PLC_MapService::releaseHardwareBindings(const QString &instanceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Keys are collected first because take changes the table, and removing entries during the
    // walk could invalidate the iterator.
    QStringList keys;
    for (auto it = m_table.table().cbegin(); it != m_table.table().cend(); ++it) {
        if (it->pluginId == kHardware && (instanceId.isEmpty() || it->instanceId == instanceId))
            keys.append(it.key());
    }
    for (const QString &key : qAsConst(keys))
        m_table.take(key);
}

// Blanks around the text and lower case are accepted. X017 gives area 0 and 15, D0100 gives area 2
// and 100, and X8 fails because 8 is not an octal digit. The outputs are written only on success,
// so callers can preset them; both pointers must be valid.
bool parseHardwareOperand(const QString &text, int *area, int *number)
{
    const QString operand = text.trimmed().toUpper();
    if (operand.size() < 2)
        return false;
    const QChar letter = operand.at(0);
    const int found = letter == QLatin1Char('X') ? 0 : letter == QLatin1Char('Y') ? 1 : letter == QLatin1Char('D') ? 2 : -1;
    if (found < 0)
        return false;
    bool ok = false;
    const int value = operand.midRef(1).toInt(&ok, found == 2 ? 10 : 8);
    // The test on the first character keeps out what toInt would accept, such as the plus sign in
    // D+5 or a blank after the letter.
    if (!ok || value < 0 || !operand.at(1).isDigit())
        return false;
    *area = found;
    *number = value;
    return true;
}

// Padding sets a minimum width, and longer numbers are written in full: 16 in area 0 gives X020,
// 1024 in area 1 gives Y2000, 5 in area 2 gives D0005. An area other than 0 or 2 is written as Y,
// so callers check it beforehand.
QString hardwareOperandText(int area, int number)
{
    if (area == 2)
        return QStringLiteral("D%1").arg(number, 4, 10, QLatin1Char('0'));
    return (area == 0 ? QStringLiteral("X") : QStringLiteral("Y")) + QStringLiteral("%1").arg(number, 3, 8, QLatin1Char('0'));
}

namespace {

// bindHardware spells out the same choice itself, and parseHardwareOperand and hardwareOperandText
// know the same numbers, so a new area has to be added in all four.
quint8 hardwareRegion(int area)
{
    return area == 0 ? FieldbusMapX : area == 1 ? FieldbusMapY : area == 2 ? FieldbusMapD : FieldbusMapNone;
}

// Every operand of one area in the maps of a module and of the modules in its right slots.
QList<int> rackOperands(const ModuleFrame *frame, int area)
{
    QList<int> numbers;
    if (!frame)
        return numbers;
    QList<const ModuleFrame *> frames{frame};
    // Only a Module has right slots; for another frame just its own maps count. Modules in left
    // slots are not gathered.
    if (auto *module = qobject_cast<const Module *>(frame)) {
        for (const SubModule *sub : module->rightSubModules())
            frames.append(sub);
    }
    for (const ModuleFrame *each : qAsConst(frames)) {
        for (const ModuleDataPtr &variable : each->ioVariables) {
            for (const QString &text : qAsConst(variable->mapList)) {
                int operandArea = -1;
                int number = -1;
                if (parseHardwareOperand(text, &operandArea, &number) && operandArea == area)
                    numbers.append(number);
            }
        }
    }
    // allocateHardware searches this list with std::lower_bound, which needs ascending order.
    // Duplicates do not disturb it.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

// A range must be free in two places: the rack's own maps, listed in own, and the table. The loop
// moves start past an obstacle in either one until both agree. With X000..X007 and X020 in the
// maps and 8..9 bound, width 8 from 0 goes to 8, is sent to 10 by the table, meets 16 in 10..17,
// and settles on 17..24, which is X021..X030.
bool PLC_MapService::allocateHardware(const FieldbusHardwareRequest &request, FieldbusHardwareReply &reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    reply = FieldbusHardwareReply();
    auto fail = [&reply](const QString &text) {
        reply.message = text;
        return false;
    };
    if (!m_plc)
        return fail(QObject::tr("internal error: no project object"));
    if (request.width < 1)
        return fail(QObject::tr("invalid allocation width"));
    if (request.bindingKey.trimmed().isEmpty())
        return fail(QObject::tr("hardware allocate needs bindingKey"));
    const QString owner = request.pluginId.trimmed().isEmpty() ? kHardware : request.pluginId.trimmed();
    const QString key = fieldbusMapKey(owner, request.instanceId.trimmed(), request.bindingKey.trimmed());
    const quint8 region = hardwareRegion(request.area);
    const int limit = fieldbusMapLength(m_plc, region);
    const int first = request.area == 0 ? m_plc->mapXStart : request.area == 1 ? m_plc->mapYStart : m_plc->mapDStart;
    const FieldbusMapAllocatedBinding *current = m_table.find(key);
    // The same area and width return the stored binding, so asking again does not move it. The
    // address here is the whole stored text, such as X021..X030, while a new allocation answers
    // with its first operand only; start and end mean the same in both cases.
    if (current && current->region == region && current->end - current->start + 1 == request.width) {
        reply.ok = true;
        reply.start = current->start;
        reply.end = current->end;
        reply.address = current->address;
        return true;
    }
    // The old range is given up before the search, so the new one may reuse it. It stays given up
    // when the search fails. The entry behind current may be gone after this, so current must not
    // be used below.
    m_table.take(key);
    if (region == FieldbusMapNone)
        return fail(QObject::tr("hardware I/O map region has no continuous address"));
    const QList<int> own = rackOperands(request.module, request.area);
    // The 64-bit start keeps start + width - 1 from overflowing with a very large width. The casts
    // to int in the body are covered by the loop condition, which holds the end below limit.
    for (qint64 start = std::max(first, 0); start + request.width - 1 < limit;) {
        const int end = int(start + request.width - 1);
        const auto inside = std::lower_bound(own.cbegin(), own.cend(), int(start));
        // The first mapped operand at or after start lies inside the range. Each start up to that
        // operand would still include it, so the search goes on just behind it.
        if (inside != own.cend() && *inside <= end) {
            start = *inside + 1;
            continue;
        }
        const int free = m_table.findFree(key, region, int(start), limit, request.width);
        if (free < 0)
            break;
        // The table offers a later start, which has not been compared with the rack's maps yet, so
        // the loop runs again from there.
        if (free != start) {
            start = free;
            continue;
        }
        const QString address = request.width == 1 ? hardwareOperandText(request.area, int(start))
                                : hardwareOperandText(request.area, int(start)) + QStringLiteral("..")
                                      + hardwareOperandText(request.area, end);
        m_table.store(key,
                      {region, int(start), end, address, owner, request.instanceId.trimmed(), request.bindingKey.trimmed()});
        reply.ok = true;
        reply.start = int(start);
        reply.end = end;
        reply.address = hardwareOperandText(request.area, int(start));
        return true;
    }
    return fail(QObject::tr("hardware I/O map region has no continuous address"));
}

// Entries are stored without a conflict check, because the configuration is taken as it stands:
// two channels mapped to X000 both appear. A null frame returns before anything is cleared, so it
// cannot be used to empty the table. Bindings of other plug-in ids are kept.
void PLC_MapService::rebuildHardwareBindings(const ModuleFrame *frame)
{
    if (!frame)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList keys;
    for (auto it = m_table.table().cbegin(); it != m_table.table().cend(); ++it) {
        if (it->pluginId == kHardware)
            keys.append(it.key());
    }
    for (const QString &key : qAsConst(keys))
        m_table.take(key);
    QList<const ModuleFrame *> frames{frame};
    if (auto *module = qobject_cast<const Module *>(frame)) {
        for (const SubModule *sub : module->rightSubModules())
            frames.append(sub);
    }
    for (const ModuleFrame *each : qAsConst(frames)) {
        // The slot number as text is the instance id, which is also what releaseHardwareBindings
        // compares with.
        const QString instance = QString::number(each->slotNumber());
        auto bind = [&](const QString &bindingKey, int area, int start, int end) {
            const quint8 region = hardwareRegion(area);
            m_table.store(fieldbusMapKey(kHardware, instance, bindingKey),
                          {region, start, end, fieldbusMapAddressText(region, start, end), kHardware, instance, bindingKey});
        };
        for (const ModuleDataPtr &variable : each->ioVariables) {
            if (variable->mapList.isEmpty())
                continue;
            // A variable with fewer than two channels becomes one binding from its first to its
            // last operand, such as D0010 and D0013 giving 10..13. If the last one cannot be read,
            // is in another area or lies lower, only the first is bound. Without a name there is
            // no binding key, so the variable is skipped.
            if (variable->channelCount < 2) {
                int area = -1;
                int start = -1;
                if (variable->name.isEmpty() || !parseHardwareOperand(variable->mapList.first(), &area, &start))
                    continue;
                int lastArea = -1;
                int end = -1;
                if (!parseHardwareOperand(variable->mapList.last(), &lastArea, &end) || lastArea != area || end < start)
                    end = start;
                bind(variable->name, area, start, end);
                continue;
            }
            // The channel number comes from the position in the list, also past unreadable
            // entries: D0100, bad, D0102 give _ch1 and _ch3.
            for (int i = 0; i < variable->mapList.size(); ++i) {
                int area = -1;
                int number = -1;
                if (parseHardwareOperand(variable->mapList.at(i), &area, &number))
                    bind(QStringLiteral("%1_ch%2").arg(variable->name).arg(i + 1), area, number, number);
            }
        }
    }
}
