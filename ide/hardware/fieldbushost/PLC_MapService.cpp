#include "PLC_MapService.h"

#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <plcmodel/PLC.h>

#include <QObject>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace {

enum Status : qint32 {
    Success = 0,
    UnsupportedVersion = 1,
    UnsupportedOperation = 2,
    InvalidRequest = 3,
    AllocationImpossible = 4,
    OutOfRange = 5,
    Overlap = 6,
    NotFound = 7,
    NoProject = 9,
};

const QString kHardware = QStringLiteral("hardware");

QString bindingKeyOf(const QString &pluginId, const QString &instanceId, const QString &bindingKey)
{
    return pluginId + QLatin1Char('|') + instanceId + QLatin1Char('|') + bindingKey;
}

bool anyEmpty(const FieldbusMapRequest &request)
{
    return request.pluginId.trimmed().isEmpty() || request.instanceId.trimmed().isEmpty()
           || request.bindingKey.trimmed().isEmpty();
}

void refuse(FieldbusMapReply &reply, qint32 status, const QString &message)
{
    reply.ok = false;
    reply.status = status;
    reply.message = message;
}

// B and D are one index space; M, X and Y each their own. Other codes never conflict.
int spaceOf(quint8 region)
{
    switch (region) {
    case FieldbusMapM: return 0;
    case FieldbusMapB:
    case FieldbusMapD: return 1;
    case FieldbusMapX: return 2;
    case FieldbusMapY: return 3;
    default: return -1;
    }
}

int clampedNumber(const QString &digits)
{
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return !ok || value > INT_MAX ? INT_MAX : int(value);
}

QString regionLetter(quint8 region)
{
    switch (region) {
    case FieldbusMapM: return QStringLiteral("M");
    case FieldbusMapB: return QStringLiteral("B");
    case FieldbusMapD: return QStringLiteral("D");
    case FieldbusMapX: return QStringLiteral("X");
    case FieldbusMapY: return QStringLiteral("Y");
    default: return QString();
    }
}

} // namespace

QString fieldbusMapAddressText(quint8 region, int start, int end)
{
    const QString letter = regionLetter(region);
    if (letter.isEmpty())
        return QString();
    const bool octal = region == FieldbusMapX || region == FieldbusMapY;
    auto operand = [&](int number) {
        return letter + (octal ? QStringLiteral("%1").arg(number, 3, 8, QLatin1Char('0')) : QString::number(number));
    };
    if (region == FieldbusMapM || start == end)
        return operand(start);
    return operand(start) + QStringLiteral("..") + operand(end);
}

bool PLC_MapService::handle(const FieldbusMapRequest &request, FieldbusMapReply &reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    reply = FieldbusMapReply();
    reply.protocolVersion = request.protocolVersion;
    process(request, reply);
    return true;
}

bool PLC_MapService::handleBatch(const QVector<FieldbusMapRequest> &requests, QVector<FieldbusMapReply> &replies)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Spans kept = m_spans;
    replies.clear();
    replies.reserve(requests.size());
    for (const FieldbusMapRequest &request : requests) {
        FieldbusMapReply reply;
        reply.protocolVersion = request.protocolVersion;
        process(request, reply);
        replies.append(reply);
        const bool succeeded =
            reply.ok || (request.operation == FieldbusMapRequest::Release && reply.status == NotFound);
        if (!succeeded) {
            m_spans = kept;
            return false;
        }
    }
    return true;
}

void PLC_MapService::process(const FieldbusMapRequest &request, FieldbusMapReply &reply)
{
    if (request.protocolVersion != 1) {
        refuse(reply, UnsupportedVersion, QObject::tr("unsupported protocolVersion"));
        return;
    }
    const QString key = bindingKeyOf(request.pluginId, request.instanceId, request.bindingKey);
    switch (request.operation) {
    case FieldbusMapRequest::Allocate: allocate(request, key, reply); return;
    case FieldbusMapRequest::Validate: validate(request, key, reply); return;
    case FieldbusMapRequest::Query: query(reply); return;
    case FieldbusMapRequest::Release: release(request, key, reply); return;
    default: refuse(reply, UnsupportedOperation, QObject::tr("unsupported operation")); return;
    }
}

PLC_MapService::Resolved PLC_MapService::resolveType(const FieldbusMapTypeSpec &spec)
{
    Resolved resolved;
    if (spec.region != FieldbusMapNone && spec.spanUnits > 0) {
        resolved.region = spec.region;
        resolved.span = spec.spanUnits;
        return resolved;
    }
    if (spec.bitWidth > 0) {
        resolved.region = spec.bitWidth == 1 ? FieldbusMapM : spec.bitWidth <= 8 ? FieldbusMapB : FieldbusMapD;
        resolved.span = spec.bitWidth <= 8 ? 1 : int((qint64(spec.bitWidth) + 15) / 16);
        return resolved;
    }
    const QString name = spec.plcType.trimmed().toUpper();
    if (name.isEmpty()) {
        resolved.error = QObject::tr("plcType, bitWidth and region/spanUnits are empty");
        return resolved;
    }
    struct Row
    {
        std::initializer_list<const char *> names;
        quint8 region;
        int span;
    };
    static const Row rows[] = {
        {{"BOOL", "BIT"}, FieldbusMapM, 1},
        {{"SINT", "USINT", "BYTE", "CHAR"}, FieldbusMapB, 1},
        {{"WORD", "INT", "UINT", "INT16", "UINT16", "BCD"}, FieldbusMapD, 1},
        {{"DWORD", "DINT", "UDINT", "REAL", "INT32", "UINT32", "FLOAT", "TIME", "DATE", "TOD", "DT", "KN"},
         FieldbusMapD, 2},
        {{"LWORD", "LINT", "ULINT", "LREAL", "INT64", "UINT64", "DOUBLE"}, FieldbusMapD, 4},
    };
    for (const Row &row : rows) {
        for (const char *candidate : row.names) {
            if (name == QLatin1String(candidate)) {
                resolved.region = row.region;
                resolved.span = row.span;
                return resolved;
            }
        }
    }
    resolved.error = QObject::tr("unsupported PLC type: %1").arg(spec.plcType);
    return resolved;
}

PLC_MapService::Range PLC_MapService::parseAddress(const QString &text)
{
    static const QRegularExpression span(QStringLiteral("^[Dd]\\s*(\\d+)\\s*\\.\\.\\s*[Dd]\\s*(\\d+)$"));
    static const QRegularExpression single(QStringLiteral("^([MBDmbd])\\s*(\\d+)$"));
    Range range;
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = span.match(trimmed);
    if (m.hasMatch()) {
        range.region = FieldbusMapD;
        range.start = clampedNumber(m.captured(1));
        range.end = clampedNumber(m.captured(2));
        if (range.end < range.start)
            range.error = QObject::tr("D region is invalid");
        return range;
    }
    m = single.match(trimmed);
    if (m.hasMatch()) {
        const QChar letter = m.captured(1).at(0).toUpper();
        range.region = letter == QLatin1Char('M') ? FieldbusMapM : letter == QLatin1Char('B') ? FieldbusMapB : FieldbusMapD;
        range.start = range.end = clampedNumber(m.captured(2));
        return range;
    }
    range.error = QObject::tr("address format is invalid, such as M0, B10, D100 or D10..D11");
    return range;
}

int PLC_MapService::lengthOf(quint8 region) const
{
    if (!m_plc)
        return 0;
    switch (region) {
    case FieldbusMapM: return m_plc->mLength();
    case FieldbusMapB: return std::min(m_plc->bLength(), m_plc->dLength());
    case FieldbusMapD: return m_plc->dLength();
    case FieldbusMapX: return m_plc->xLength();
    case FieldbusMapY: return m_plc->yLength();
    default: return 0;
    }
}

QString PLC_MapService::conflictingKey(const QString &key, quint8 region, int start, int end) const
{
    const int space = spaceOf(region);
    if (space < 0)
        return QString();
    const auto &spans = m_spans.byStart[size_t(space)];
    for (auto it = spans.cbegin(); it != spans.cend() && it->first <= end; ++it) {
        if (it->second.end >= start && it->second.key != key)
            return it->second.key;
    }
    return QString();
}

QString PLC_MapService::holderText(const QString &key) const
{
    const FieldbusMapAllocatedBinding holder = m_spans.table.value(key);
    return QObject::tr("%1 of %2").arg(holder.address, holderName(holder));
}

QString PLC_MapService::holderName(const FieldbusMapAllocatedBinding &holder)
{
    // The Modbus masters bind a command by its row's index: the user knows the row by its number.
    const bool tcpMaster = holder.pluginId == QLatin1String("modbus_tcp_master");
    bool isRow = false;
    const int row = holder.instanceId.toInt(&isRow);
    if ((tcpMaster || holder.pluginId == QLatin1String("modbus_com_master")) && isRow && row >= 0) {
        const QString master = tcpMaster ? QObject::tr("MB TCP Master") : QObject::tr("MB COM Master");
        const QString cell = holder.bindingKey == QLatin1String("status") ? QObject::tr("Status")
                                                                            : QObject::tr("Mapping Address");
        return QObject::tr("%1 row %2, %3").arg(master).arg(row + 1).arg(cell);
    }
    return QStringList{holder.pluginId, holder.instanceId, holder.bindingKey}.join(QLatin1Char(' ')).simplified();
}

int PLC_MapService::findFree(const QString &key, quint8 region, int first, int limit, int span) const
{
    const int space = spaceOf(region);
    if (space < 0)
        return -1;
    // The lowest start whose range overlaps nothing: a range in the way moves it past its end.
    qint64 candidate = std::max(first, 0);
    for (const auto &entry : m_spans.byStart[size_t(space)]) {
        if (entry.first > candidate + span - 1)
            break;
        if (entry.second.end >= candidate && entry.second.key != key)
            candidate = qint64(entry.second.end) + 1;
    }
    // An area of length n holds units 0 .. n - 1.
    return candidate + span - 1 < limit ? int(candidate) : -1;
}

void PLC_MapService::store(const QString &key, const FieldbusMapAllocatedBinding &binding, FieldbusMapReply *reply)
{
    take(key);
    m_spans.table.insert(key, binding);
    const int space = spaceOf(binding.region);
    if (space >= 0)
        m_spans.byStart[size_t(space)].emplace(binding.start, Span{binding.end, key});
    if (reply)
        answerWith(binding, *reply);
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

bool PLC_MapService::take(const QString &key)
{
    const auto found = m_spans.table.find(key);
    if (found == m_spans.table.end())
        return false;
    const int space = spaceOf(found->region);
    if (space >= 0) {
        auto &spans = m_spans.byStart[size_t(space)];
        const auto range = spans.equal_range(found->start);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.key == key) {
                spans.erase(it);
                break;
            }
        }
    }
    m_spans.table.erase(found);
    return true;
}

void PLC_MapService::allocate(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply)
{
    if (anyEmpty(request)) {
        refuse(reply, InvalidRequest, QObject::tr("Allocate needs pluginId, instanceId, bindingKey"));
        return;
    }
    const auto existing = m_spans.table.constFind(key);
    if (existing != m_spans.table.cend()) {
        answerWith(existing.value(), reply);
        return;
    }
    const Resolved type =
        resolveType({request.plcType, request.bitWidth, request.region, request.spanUnits});
    if (!type.error.isEmpty()) {
        refuse(reply, InvalidRequest, type.error);
        return;
    }
    if (!m_plc) {
        refuse(reply, NoProject, QObject::tr("internal error: no project object"));
        return;
    }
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
    const int limit = lengthOf(type.region);
    if (limit < first) {
        refuse(reply, AllocationImpossible, beyond);
        return;
    }
    const int start = findFree(key, type.region, first, limit, type.span);
    if (start < 0) {
        refuse(reply, AllocationImpossible, full);
        return;
    }
    const int end = start + type.span - 1;
    store(key,
          {type.region, start, end, fieldbusMapAddressText(type.region, start, end), request.pluginId,
           request.instanceId, request.bindingKey},
          &reply);
}

void PLC_MapService::validate(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply)
{
    if (request.proposedAddress.trimmed().isEmpty()) {
        refuse(reply, InvalidRequest, QObject::tr("Validate needs proposedAddress"));
        return;
    }
    if (anyEmpty(request)) {
        refuse(reply, InvalidRequest, QObject::tr("Validate needs consumer identifier"));
        return;
    }
    const Resolved type =
        resolveType({request.plcType, request.bitWidth, request.region, request.spanUnits});
    if (!type.error.isEmpty()) {
        refuse(reply, InvalidRequest, type.error);
        return;
    }
    Range range = parseAddress(request.proposedAddress);
    if (!range.error.isEmpty()) {
        refuse(reply, InvalidRequest, range.error);
        return;
    }
    if (range.region != type.region) {
        refuse(reply, InvalidRequest, QObject::tr("the address region does not match the data type required for M/B/D"));
        return;
    }
    if (type.span > 1 && range.start == range.end)
        range.end = int(std::min<qint64>(INT_MAX, qint64(range.start) + type.span - 1));
    if (qint64(range.end) - range.start + 1 != type.span) {
        refuse(reply, InvalidRequest, QObject::tr("the address span does not match the length required for the type"));
        return;
    }
    if (!m_plc) {
        refuse(reply, NoProject, QObject::tr("no project object"));
        return;
    }
    if (range.start < 0 || range.end >= lengthOf(range.region)) {
        const QString text = range.region == FieldbusMapM   ? QObject::tr("M address out of range")
                             : range.region == FieldbusMapB ? QObject::tr("B address out of range")
                                                            : QObject::tr("D address out of range");
        refuse(reply, OutOfRange, text);
        return;
    }
    const auto current = m_spans.table.constFind(key);
    if (current != m_spans.table.cend() && current->region == range.region && current->start == range.start
        && current->end == range.end) {
        answerWith(current.value(), reply);
        return;
    }
    const QString holder = conflictingKey(key, range.region, range.start, range.end);
    if (!holder.isEmpty()) {
        refuse(reply, Overlap,
               QObject::tr("the address is already bound to other address (%1)").arg(holderText(holder)));
        return;
    }
    store(key,
          {range.region, range.start, range.end, fieldbusMapAddressText(range.region, range.start, range.end),
           request.pluginId, request.instanceId, request.bindingKey},
          &reply);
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
    reply.bMax = std::min(m_plc->bLength(), m_plc->dLength());
    reply.dMax = m_plc->dLength();
}

void PLC_MapService::release(const FieldbusMapRequest &request, const QString &key, FieldbusMapReply &reply)
{
    if (anyEmpty(request)) {
        refuse(reply, InvalidRequest, QObject::tr("Release needs pluginId, instanceId, bindingKey"));
        return;
    }
    if (take(key)) {
        reply.ok = true;
        reply.status = Success;
        return;
    }
    refuse(reply, NotFound, QObject::tr("the binding is not found"));
}

QList<FieldbusMapAllocatedBinding> PLC_MapService::bindings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<FieldbusMapAllocatedBinding> list = m_spans.table.values();
    std::sort(list.begin(), list.end(), [](const FieldbusMapAllocatedBinding &a, const FieldbusMapAllocatedBinding &b) {
        if (a.region != b.region)
            return a.region < b.region;
        if (a.start != b.start)
            return a.start < b.start;
        return a.bindingKey < b.bindingKey;
    });
    return list;
}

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
    const quint8 region = area == 0 ? FieldbusMapX : area == 1 ? FieldbusMapY : area == 2 ? FieldbusMapD : FieldbusMapNone;
    const int length = lengthOf(region);
    if (length <= 0)
        return fail(QObject::tr("invalid hardware address range"));
    if (end >= length) {
        const QString taken = start == end ? hardwareOperandText(area, start)
                                           : hardwareOperandText(area, start) + QStringLiteral("..")
                                                 + hardwareOperandText(area, end);
        return fail(QObject::tr("hardware address out of range: %1 takes %2, the PLC has %3..%4")
                        .arg(bindingKey.trimmed(), taken, hardwareOperandText(area, 0), hardwareOperandText(area, length - 1)));
    }
    const QString owner = pluginId.trimmed().isEmpty() ? kHardware : pluginId.trimmed();
    const QString key = bindingKeyOf(owner, instanceId.trimmed(), bindingKey.trimmed());
    const auto current = m_spans.table.constFind(key);
    if (current != m_spans.table.cend() && current->region == region && current->start == start && current->end == end)
        return true;
    const QString holder = conflictingKey(key, region, start, end);
    if (!holder.isEmpty())
        return fail(QObject::tr("the address is already bound (%1)").arg(holderText(holder)));
    store(key,
          {region, start, end, fieldbusMapAddressText(region, start, end), owner, instanceId.trimmed(),
           bindingKey.trimmed()},
          nullptr);
    return true;
}

bool PLC_MapService::releaseHardware(const QString &pluginId, const QString &instanceId, const QString &bindingKey)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString owner = pluginId.trimmed().isEmpty() ? kHardware : pluginId.trimmed();
    return take(bindingKeyOf(owner, instanceId.trimmed(), bindingKey.trimmed()));
}

void PLC_MapService::releaseHardwareBindings(const QString &instanceId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList keys;
    for (auto it = m_spans.table.cbegin(); it != m_spans.table.cend(); ++it) {
        if (it->pluginId == kHardware && (instanceId.isEmpty() || it->instanceId == instanceId))
            keys.append(it.key());
    }
    for (const QString &key : qAsConst(keys))
        take(key);
}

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
    if (!ok || value < 0 || !operand.at(1).isDigit())
        return false;
    *area = found;
    *number = value;
    return true;
}

QString hardwareOperandText(int area, int number)
{
    if (area == 2)
        return QStringLiteral("D%1").arg(number, 4, 10, QLatin1Char('0'));
    return (area == 0 ? QStringLiteral("X") : QStringLiteral("Y")) + QStringLiteral("%1").arg(number, 3, 8, QLatin1Char('0'));
}

namespace {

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
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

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
    const QString key = bindingKeyOf(owner, request.instanceId.trimmed(), request.bindingKey.trimmed());
    const quint8 region = hardwareRegion(request.area);
    const int limit = lengthOf(region);
    const int first = request.area == 0 ? m_plc->mapXStart : request.area == 1 ? m_plc->mapYStart : m_plc->mapDStart;
    const auto current = m_spans.table.constFind(key);
    if (current != m_spans.table.cend() && current->region == region && current->end - current->start + 1 == request.width) {
        reply.ok = true;
        reply.start = current->start;
        reply.end = current->end;
        reply.address = current->address;
        return true;
    }
    take(key);
    if (region == FieldbusMapNone)
        return fail(QObject::tr("hardware I/O map region has no continuous address"));
    const QList<int> own = rackOperands(request.module, request.area);
    for (qint64 start = std::max(first, 0); start + request.width - 1 < limit;) {
        const int end = int(start + request.width - 1);
        const auto inside = std::lower_bound(own.cbegin(), own.cend(), int(start));
        if (inside != own.cend() && *inside <= end) {
            start = *inside + 1;
            continue;
        }
        const int free = findFree(key, region, int(start), limit, request.width);
        if (free < 0)
            break;
        if (free != start) {
            start = free;
            continue;
        }
        const QString address = request.width == 1 ? hardwareOperandText(request.area, int(start))
                                : hardwareOperandText(request.area, int(start)) + QStringLiteral("..")
                                      + hardwareOperandText(request.area, end);
        store(key, {region, int(start), end, address, owner, request.instanceId.trimmed(), request.bindingKey.trimmed()},
              nullptr);
        reply.ok = true;
        reply.start = int(start);
        reply.end = end;
        reply.address = hardwareOperandText(request.area, int(start));
        return true;
    }
    return fail(QObject::tr("hardware I/O map region has no continuous address"));
}

void PLC_MapService::rebuildHardwareBindings(const ModuleFrame *frame)
{
    if (!frame)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList keys;
    for (auto it = m_spans.table.cbegin(); it != m_spans.table.cend(); ++it) {
        if (it->pluginId == kHardware)
            keys.append(it.key());
    }
    for (const QString &key : qAsConst(keys))
        take(key);
    QList<const ModuleFrame *> frames{frame};
    if (auto *module = qobject_cast<const Module *>(frame)) {
        for (const SubModule *sub : module->rightSubModules())
            frames.append(sub);
    }
    for (const ModuleFrame *each : qAsConst(frames)) {
        const QString instance = QString::number(each->slotNumber());
        auto bind = [&](const QString &bindingKey, int area, int start, int end) {
            const quint8 region = hardwareRegion(area);
            store(bindingKeyOf(kHardware, instance, bindingKey),
                  {region, start, end, fieldbusMapAddressText(region, start, end), kHardware, instance, bindingKey},
                  nullptr);
        };
        for (const ModuleDataPtr &variable : each->ioVariables) {
            if (variable->mapList.isEmpty())
                continue;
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
            for (int i = 0; i < variable->mapList.size(); ++i) {
                int area = -1;
                int number = -1;
                if (parseHardwareOperand(variable->mapList.at(i), &area, &number))
                    bind(QStringLiteral("%1_ch%2").arg(variable->name).arg(i + 1), area, number, number);
            }
        }
    }
}
