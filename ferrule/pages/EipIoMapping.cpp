/*
 * Turns a device's connections into rows of PLC variables and assigns the rows PLC addresses: M
 * bits for BOOL, D words for other types. collectMappingRows derives the rows afresh from the
 * connection data, while the addresses live in the device's ioPlcMapping under the row key, so an
 * address survives only as long as its key does. Addresses come from the map service when
 * eipMapServiceFor finds one, otherwise from a local cursor that counts upwards. syncDeviceMapping
 * brings the map into line with the current rows, and releaseDeviceBindings gives addresses back
 * to the service.
 */
#include "EipIoMapping.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/util/EipUtils.h>

#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Binding key of the device state address in service requests. Row keys start with a connection
// index, as in 0:O:0, so the two cannot clash.
const QString kDeviceState = QStringLiteral("deviceState");

// Payload size of one direction in bytes. An override of 0 or more wins, so an explicit 0 leaves
// the direction without rows even if its size parameter has a value; a negative override lets the
// parameter decide.
int directionSize(const EipConnection &c, bool output)
{
    const int override = output ? c.o2tSize : c.t2oSize;
    if (override >= 0)
        return override;
    return EipEdsParam::effectiveValue(output ? c.o2tSizeParam.get() : c.t2oSizeParam.get());
}

// Appends the rows of one direction of one connection. Members come from the assembly's payload
// variables if there are any, otherwise from the comma lists of the resolved description, where
// entry i of the names, types, help texts and bit sizes belongs to the same member.
void appendDirectionRows(const EipDeviceItem *device, const EipConnection &c, int index, bool output,
                         QVector<EipIoMapRow> &rows)
{
    const int size = directionSize(c, output);
    const EipEdsParam *assembly = output ? c.o2tAssembly.get() : c.t2oAssembly.get();
    const EipEdsParam *sizeParam = output ? c.o2tSizeParam.get() : c.t2oSizeParam.get();
    // Handed to resolveAssemblyParam as storage, so it must stay in scope for as long as
    // description is read.
    EipEdsParam buffer;
    const EipEdsParam *description = EipUtils::resolveAssemblyParam(device, assembly, sizeParam, &buffer);
    if (size <= 0 || !description)
        return;
    // Keys read connection:direction:member, so the second output member of the first connection
    // is 0:O:1. Stored addresses hang on this format, and releaseDeviceBindings and the mapping
    // page match on its prefixes.
    const QString prefix = QStringLiteral("%1:%2:").arg(index).arg(output ? 'O' : 'I');
    const QVector<EipAssemblyVariable> vars = EipUtils::assemblyPayloadVariables(device, assembly, size);
    if (!vars.isEmpty()) {
        for (int i = 0; i < vars.size(); ++i)
            rows.append({prefix + QString::number(i), normalizeIecTypeName(vars.at(i).dataType),
                         QString::number(vars.at(i).bitLength), vars.at(i).name, vars.at(i).comment});
        return;
    }
    const QStringList names = splitCommaList(description->Name);
    const QStringList helps = description->HelpString.isEmpty() ? QStringList() : splitCommaList(description->HelpString);
    // The name list alone decides how many rows there are. An empty Name still splits into one
    // empty entry and so gives one row.
    const int n = names.size();
    const QStringList types = memberTypeTexts(*description, n);
    const QVector<int> memberBits = description->allMemberBits();
    for (int i = 0; i < n; ++i) {
        const QString type = normalizeIecTypeName(types.at(i));
        const int bits = memberBits.value(i, 0);
        QString width;
        // An explicit member size wins. A lone member without one spans the whole payload, so 4
        // bytes give 32 bits; with several members the share of each is unknown and the type's
        // usual width is used.
        if (bits >= 1)
            width = QString::number(bits);
        else if (n == 1)
            width = QString::number(size * 8);
        else
            width = bitWidthForType(type);
        const QString name = names.at(i).isEmpty() ? QStringLiteral("Input Data") : names.at(i);
        rows.append({prefix + QString::number(i), type, width, name, helps.value(i)});
    }
}

// Builds the request that each service operation in this code uses, so that one row is described
// the same way when it is validated, allocated and released.
FieldbusMapRequest makeRequest(const EipDeviceItem *device, quint8 operation, const QString &key,
                               const QString &type, const QString &bitWidth, const QString &address)
{
    FieldbusMapRequest r;
    r.operation = operation;
    // The unique id identifies the device when it is set (0 or more); otherwise the trimmed IP
    // address stands in.
    r.pluginId = QStringLiteral("Ethernetip %1")
                     .arg(device->uniqueId >= 0 ? QString::number(device->uniqueId) : device->ip.trimmed());
    r.instanceId = device->owner ? device->owner->configInstanceId : QString();
    r.bindingKey = key;
    r.plcType = type;
    bool ok = false;
    const int bits = bitWidth.trimmed().toInt(&ok, 10);
    // BOOL keeps its bit count, or 1 if the text is no positive number. Other types are rounded up
    // to whole 16-bit words: 12 becomes 16 and 17 becomes 32. Unusable text gives 0.
    if (type == QLatin1String("BOOL"))
        r.bitWidth = ok && bits > 0 ? bits : 1;
    else
        r.bitWidth = ok && bits > 0 ? (bits + 15) / 16 * 16 : 0;
    r.regionHint = type == QLatin1String("BOOL") ? 1 : 3;
    r.proposedAddress = address;
    return r;
}

bool send(IFieldbusMapService *service, const FieldbusMapRequest &request, FieldbusMapReply &reply)
{
    // Clears what an earlier request left in the reply, so callers never read an old address or
    // message.
    reply = FieldbusMapReply();
    return service->handle(request, reply) && reply.ok;
}

// Checks an address against the region, range and size rules without asking the service. Only the
// limits of the cursor are used, not its next positions, and clashes with other rows are not
// looked for.
bool locallyValid(const QString &address, const QString &type, const QString &bits, const EipAddressCursor &c)
{
    EipPlcAddress a;
    if (!parsePlcAddress(address, a))
        return false;
    if (type == QLatin1String("BOOL"))
        return a.region == EipPlcAddress::M && a.start >= c.mLow && a.start <= c.mHigh;
    if (a.region != EipPlcAddress::D)
        return false;
    // The span must match exactly: a DINT needs two words, so D0..D1 passes while D0 and D0..D2
    // fail.
    return a.end - a.start + 1 == wordsForType(type, bits) && a.start >= c.dLow && a.end <= c.dHigh;
}

// Leaves the row with an address the service has accepted, or with none. A current address is kept
// if it passes both the local rules and the service; otherwise it is released and dropped before a
// new one is requested. If that allocation fails, the row stays out of the map.
void bindRow(IFieldbusMapService *service, EipDeviceItem *device, const EipIoMapRow &row)
{
    const QString current = device->ioPlcMapping.value(row.key);
    FieldbusMapReply reply;
    if (!current.isEmpty()) {
        // The local check comes first, so an address that no longer fits the row's type is not
        // sent for validation.
        if (locallyValid(current, row.type, row.bitWidth, EipAddressCursor())
            && send(service, makeRequest(device, FieldbusMapRequest::Validate, row.key, row.type, row.bitWidth, current),
                    reply))
            return;
        send(service, makeRequest(device, FieldbusMapRequest::Release, row.key, row.type, row.bitWidth, current), reply);
        device->ioPlcMapping.remove(row.key);
    }
    if (send(service, makeRequest(device, FieldbusMapRequest::Allocate, row.key, row.type, row.bitWidth, QString()),
             reply)
        && !reply.address.isEmpty())
        device->ioPlcMapping.insert(row.key, reply.address);
}

// Checks the stored device state address again and clears it if it is no longer acceptable. It
// never allocates a replacement. An empty address or the --- placeholder is left as it is.
void checkDeviceState(IFieldbusMapService *service, EipDeviceItem *device)
{
    const QString state = device->deviceStateAddress.trimmed();
    if (state.isEmpty() || state == QLatin1String("---"))
        return;
    if (service) {
        FieldbusMapReply reply;
        if (!EipUtils::checkDeviceStateAddress(state, 5000)) {
            device->deviceStateAddress.clear();
        } else if (send(service, makeRequest(device, FieldbusMapRequest::Validate, kDeviceState,
                                             QStringLiteral("BOOL"), QStringLiteral("1"), state),
                        reply)) {
            // The service may answer with its own form of the address, which then replaces the
            // stored text.
            device->deviceStateAddress = reply.address.isEmpty() ? state : reply.address;
        } else {
            device->deviceStateAddress.clear();
        }
        return;
    }
    // Without a service the address must also parse as a single M bit no higher than 8191.
    EipPlcAddress a;
    if (!EipUtils::checkDeviceStateAddress(state, 5000) || !parsePlcAddress(state, a) || a.region != EipPlcAddress::M
        || a.start > 8191)
        device->deviceStateAddress.clear();
}

// Sends a release only for text that parses as an address, so placeholders and malformed entries
// never reach the service. The outcome is not reported; callers carry on either way.
void releaseAddress(IFieldbusMapService *service, EipDeviceItem *device, const QString &key, const QString &type,
                    const QString &bits, const QString &address)
{
    EipPlcAddress a;
    if (!parsePlcAddress(address, a))
        return;
    FieldbusMapReply reply;
    send(service, makeRequest(device, FieldbusMapRequest::Release, key, type, bits, address), reply);
}

} // namespace

bool sendMapRequest(IFieldbusMapService *service, const EipDeviceItem *device, quint8 operation, const QString &key,
                    const QString &type, const QString &bitWidth, const QString &address, FieldbusMapReply &reply)
{
    // Reset before the null checks, so a caller that reads reply.message after a false result
    // finds an empty reply and not an old one.
    reply = FieldbusMapReply();
    if (!service || !device)
        return false;
    return send(service, makeRequest(device, operation, key, type, bitWidth, address), reply);
}

// A null result is an ordinary case: syncDeviceMapping and allocateRowAddress then use local
// allocation, and releaseDeviceBindings has nothing to do.
IFieldbusMapService *eipMapServiceFor(Fieldbusplugins *plugin, const EipDeviceItem *device)
{
    if (!device)
        return nullptr;
    if (plugin && device->owner)
        return plugin->mapService(device->owner);
    return device->owner ? device->owner->mapService : nullptr;
}

// Empty entries are kept so that positions in parallel lists still line up: "A,,B" gives three
// entries. Empty text gives one empty entry, not an empty list.
QStringList splitCommaList(const QString &text)
{
    QStringList parts = text.split(',');
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

// Row order is also allocation order: connections by index, and outputs before inputs within each.
// Changing it changes which addresses a fresh mapping hands out.
QVector<EipIoMapRow> collectMappingRows(const EipDeviceItem *device)
{
    QVector<EipIoMapRow> rows;
    if (!device)
        return rows;
    for (int i = 0; i < device->userConnections.size(); ++i) {
        appendDirectionRows(device, device->userConnections.at(i), i, true, rows);
        appendDirectionRows(device, device->userConnections.at(i), i, false, rows);
    }
    return rows;
}

QVector<QPair<QString, QString>> mappingRowPairs(const EipDeviceItem *device)
{
    QVector<QPair<QString, QString>> pairs;
    for (const EipIoMapRow &row : collectMappingRows(device))
        pairs.append({row.key, row.type});
    return pairs;
}

static QString memberTypeText(const EipEdsParam &description, const QStringList &types,
                              const QStringList &descriptors, int index, int count);

// Splits the lists for all members on each call, so loops should use memberTypeTexts instead. An
// index outside 0 to count - 1 gives empty text.
QString memberTypeText(const EipEdsParam &description, int index, int count)
{
    return memberTypeTexts(description, count).value(index);
}

QStringList memberTypeTexts(const EipEdsParam &description, int count)
{
    const QStringList types = splitCommaList(description.DataType);
    const QStringList descriptors = splitCommaList(description.Descriptor);
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(memberTypeText(description, types, descriptors, i, count));
    return texts;
}

// Picks the type text of one member: its own DataType entry first, then its Descriptor entry if
// that is a number from 192 to 223. The text is returned as written, not the parsed number. Empty
// text means unknown, which normalizeIecTypeName later turns into UINT.
static QString memberTypeText(const EipEdsParam &description, const QStringList &types,
                              const QStringList &descriptors, int index, int count)
{
    if (index >= 0 && index < types.size() && !types.at(index).isEmpty())
        return types.at(index);
    auto elementary = [](const QString &t) {
        quint64 v = 0;
        return !t.isEmpty() && eipParseCNumber(t, &v) && v >= 192 && v <= 223;
    };
    if (index >= 0 && index < descriptors.size() && elementary(descriptors.at(index)))
        return descriptors.at(index);
    const int typeCount = description.DataType.isEmpty() ? 0 : types.size();
    if (count == 1 && typeCount <= 1 && elementary(description.Descriptor.trimmed()))
        return description.Descriptor.trimmed();
    return QString();
}

// Maps type aliases to one spelling, ignoring case and outer spaces: " word " becomes UINT and
// Byte becomes USINT. A name that is not in the table comes back trimmed but otherwise unchanged,
// so LWORD stays LWORD.
QString normalizeIecTypeName(const QString &text)
{
    const QString t = text.trimmed();
    const QString u = t.toUpper();
    static const QHash<QString, QString> table{
        {"BIT", "BOOL"},   {"BOOL", "BOOL"},   {"SINT", "SINT"},   {"INT8", "SINT"},   {"USINT", "USINT"},
        {"BYTE", "USINT"}, {"UINT8", "USINT"}, {"INT", "INT"},     {"INT16", "INT"},   {"UINT", "UINT"},
        {"WORD", "UINT"},  {"UINT16", "UINT"}, {"DINT", "DINT"},   {"INT32", "DINT"},  {"UDINT", "UDINT"},
        {"DWORD", "UDINT"}, {"UINT32", "UDINT"}, {"REAL", "REAL"}, {"FLOAT", "REAL"}, {"LREAL", "LREAL"},
        {"DOUBLE", "LREAL"}};
    if (u.isEmpty())
        return QStringLiteral("UINT");
    return table.value(u, t);
}

// Rounds a bit count up to 16-bit words: 16 gives 1 and 17 gives 2. Text that is no positive
// number counts as one word.
int wordsForBits(const QString &bitWidth)
{
    bool ok = false;
    const int n = bitWidth.trimmed().toInt(&ok, 10);
    return ok && n > 0 ? (n + 15) / 16 : 1;
}

// Number of D words a value takes. BOOL gives 0 because it lives in the M region, so callers
// handle it before they do word arithmetic.
int wordsForType(const QString &type, const QString &bitWidth)
{
    if (type == QLatin1String("BOOL"))
        return 0;
    static const QHash<QString, int> own{{"SINT", 1}, {"USINT", 1}, {"BYTE", 1}, {"INT", 1},   {"UINT", 1},
                                         {"WORD", 1}, {"DINT", 2},  {"UDINT", 2}, {"REAL", 2}, {"DWORD", 2},
                                         {"LREAL", 4}, {"LWORD", 4}, {"LINT", 4}, {"ULINT", 4}};
    const int bits = wordsForBits(bitWidth);
    // The larger of the type's own size and the stated width wins: DINT with 16 bits still takes 2
    // words, and UINT with 64 bits takes 4. An unknown type goes by its width alone.
    return qMax(own.value(type, bits), bits);
}

// The fallback of 16 bits agrees with UINT, the type assumed for members that state none.
QString bitWidthForType(const QString &type)
{
    static const QHash<QString, QString> widths{
        {"BOOL", "1"},  {"SINT", "8"},  {"USINT", "8"},  {"BYTE", "8"},  {"INT", "16"},   {"UINT", "16"},
        {"WORD", "16"}, {"DINT", "32"}, {"UDINT", "32"}, {"REAL", "32"}, {"DWORD", "32"}, {"LREAL", "64"},
        {"LWORD", "64"}, {"LINT", "64"}, {"ULINT", "64"}};
    return widths.value(type, QStringLiteral("16"));
}

// Accepts M5, D5 and D0..D3, in either case and with spaces around the numbers. A single address
// gives start equal to end, and M has no range form. Upper limits are left to the callers. The
// output is written only on success.
bool parsePlcAddress(const QString &text, EipPlcAddress &out)
{
    static const QRegularExpression range(QStringLiteral("^D\\s*(\\d+)\\s*\\.\\.\\s*D\\s*(\\d+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression word(QStringLiteral("^D\\s*(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bit(QStringLiteral("^M\\s*(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    QRegularExpressionMatch m = range.match(t);
    bool ok1 = false, ok2 = false;
    if (m.hasMatch()) {
        const int a = m.captured(1).toInt(&ok1), b = m.captured(2).toInt(&ok2);
        // Rejects numbers too large for an int and ranges that run backwards, such as D3..D0;
        // D3..D3 is a valid range of one word.
        if (!ok1 || !ok2 || b < a)
            return false;
        out = {EipPlcAddress::D, a, b};
        return true;
    }
    for (const auto &pair : {qMakePair(&word, EipPlcAddress::D), qMakePair(&bit, EipPlcAddress::M)}) {
        m = pair.first->match(t);
        if (m.hasMatch()) {
            const int a = m.captured(1).toInt(&ok1);
            if (!ok1)
                return false;
            out = {pair.second, a, a};
            return true;
        }
    }
    return false;
}

// Stores an address for a row. Empty text removes the entry, so a row without an address is
// missing from the map rather than present with an empty value.
void setMappingAddress(EipDeviceItem *device, const QString &key, const QString &address)
{
    if (!device)
        return;
    if (address.isEmpty())
        device->ioPlcMapping.remove(key);
    else
        device->ioPlcMapping.insert(key, address);
}

// Places the cursor just past the highest address in use by this device, the device state address
// included. Gaps are not filled: with D0..D1 and D7 taken, nextD becomes 8. Other devices are not
// considered.
EipAddressCursor scanAddressCursor(const EipDeviceItem *device)
{
    EipAddressCursor c;
    if (!device)
        return c;
    QStringList texts{device->deviceStateAddress};
    for (auto it = device->ioPlcMapping.cbegin(); it != device->ioPlcMapping.cend(); ++it)
        texts.append(it.value());
    for (const QString &t : texts) {
        EipPlcAddress a;
        if (t.trimmed().isEmpty() || t.trimmed() == QLatin1String("---") || !parsePlcAddress(t, a))
            continue;
        if (a.region == EipPlcAddress::M)
            c.nextM = qMax(c.nextM, a.start + 1);
        else
            c.nextD = qMax(c.nextD, a.end + 1);
    }
    return c;
}

// Takes the next free address from the cursor and moves it on. Empty text means that the region is
// full.
QString allocateLocalAddress(const QString &type, const QString &bitWidth, EipAddressCursor &cursor)
{
    if (type == QLatin1String("BOOL")) {
        if (cursor.nextM > cursor.mHigh)
            return QString();
        return QStringLiteral("M%1").arg(cursor.nextM++);
    }
    const int words = wordsForType(type, bitWidth);
    // On failure the cursor stays put, so a smaller value can still fit: at D8190 a four-word
    // LREAL is refused, yet a DINT after it gets D8190..D8191.
    if (cursor.nextD + words - 1 > cursor.dHigh)
        return QString();
    const int first = cursor.nextD;
    cursor.nextD += words;
    return words == 1 ? QStringLiteral("D%1").arg(first) : QStringLiteral("D%1..D%2").arg(first).arg(first + words - 1);
}

// Finds an address for one row but does not store it; the caller has to commit it. When a service
// exists its refusal is final, with no local fallback.
bool allocateRowAddress(Fieldbusplugins *plugin, EipDeviceItem *device, const QString &key, const QString &type,
                        const QString &bitWidth, QString &address)
{
    if (!device)
        return false;
    if (IFieldbusMapService *service = eipMapServiceFor(plugin, device)) {
        FieldbusMapReply reply;
        if (send(service, makeRequest(device, FieldbusMapRequest::Allocate, key, type, bitWidth, QString()), reply)
            && !reply.address.isEmpty()) {
            address = reply.address;
            return true;
        }
        return false;
    }
    // The cursor is rebuilt on each call, so a second call made before the first address is stored
    // would return the same address.
    EipAddressCursor cursor = scanAddressCursor(device);
    address = allocateLocalAddress(type, bitWidth, cursor);
    return !address.isEmpty();
}

// Rows are collected once, before the map is touched. Mode 1 releases and rebuilds everything;
// otherwise entries without a row go first, valid addresses stay and the gaps are filled. Rows
// that get no address are left out of the map.
void syncDeviceMapping(Fieldbusplugins *plugin, EipDeviceItem *device, int mode)
{
    if (!device)
        return;
    IFieldbusMapService *service = eipMapServiceFor(plugin, device);
    const QVector<EipIoMapRow> rows = collectMappingRows(device);
    if (mode == 1) {
        if (service) {
            // Old entries are released with the type and width of their current row. A key with no
            // row left has neither, so UINT with 16 bits stands in.
            QHash<QString, EipIoMapRow> byKey;
            for (const EipIoMapRow &row : rows)
                byKey.insert(row.key, row);
            for (auto it = device->ioPlcMapping.cbegin(); it != device->ioPlcMapping.cend(); ++it) {
                const auto row = byKey.constFind(it.key());
                releaseAddress(service, device, it.key(), row == byKey.cend() ? QStringLiteral("UINT") : row->type,
                               row == byKey.cend() ? QStringLiteral("16") : row->bitWidth, it.value());
            }
        }
        // Cleared only after the releases, which read the old addresses from the map. With nothing
        // stored, bindRow goes straight to allocation.
        device->ioPlcMapping.clear();
        EipAddressCursor cursor;
        for (const EipIoMapRow &row : rows) {
            if (service) {
                bindRow(service, device, row);
            } else {
                const QString a = allocateLocalAddress(row.type, row.bitWidth, cursor);
                if (!a.isEmpty())
                    device->ioPlcMapping.insert(row.key, a);
            }
        }
    } else {
        // Entries whose connection or member no longer exists are removed before any allocation,
        // so their addresses do not push the local cursor upwards.
        QSet<QString> keys;
        for (const EipIoMapRow &row : rows)
            keys.insert(row.key);
        for (auto it = device->ioPlcMapping.begin(); it != device->ioPlcMapping.end();) {
            if (keys.contains(it.key())) {
                ++it;
                continue;
            }
            if (service)
                releaseAddress(service, device, it.key(), QStringLiteral("UINT"), QStringLiteral("16"), it.value());
            it = device->ioPlcMapping.erase(it);
        }
        if (service) {
            for (const EipIoMapRow &row : rows)
                bindRow(service, device, row);
        } else {
            // Unfit addresses must go before the scan. With UINT on D5 and a DINT left on the
            // single word D6, D6 is dropped, the scan gives nextD 6, and the DINT receives D6..D7.
            for (const EipIoMapRow &row : rows) {
                const auto it = device->ioPlcMapping.find(row.key);
                if (it != device->ioPlcMapping.end() && !locallyValid(it.value(), row.type, row.bitWidth, EipAddressCursor()))
                    device->ioPlcMapping.erase(it);
            }
            EipAddressCursor cursor = scanAddressCursor(device);
            for (const EipIoMapRow &row : rows) {
                if (device->ioPlcMapping.contains(row.key))
                    continue;
                const QString a = allocateLocalAddress(row.type, row.bitWidth, cursor);
                if (!a.isEmpty())
                    device->ioPlcMapping.insert(row.key, a);
            }
        }
    }
    checkDeviceState(service, device);
}

// Returns the device's addresses to the service. For a direction that still has a size, the
// entries stay in the map, where a later sync in a mode other than 1 can validate them again.
void releaseDeviceBindings(Fieldbusplugins *plugin, EipDeviceItem *device)
{
    // A null device also ends here, because eipMapServiceFor gives no service for one.
    IFieldbusMapService *service = eipMapServiceFor(plugin, device);
    if (!service)
        return;
    EipPlcAddress state;
    if (parsePlcAddress(device->deviceStateAddress, state))
        releaseAddress(service, device, kDeviceState, QStringLiteral("BOOL"), QStringLiteral("1"),
                       device->deviceStateAddress);
    for (int i = 0; i < device->userConnections.size(); ++i) {
        const EipConnection &c = device->userConnections.at(i);
        for (bool output : {true, false}) {
            // A direction of size 0 yields no rows, so its leftover entries are found by key
            // prefix, released as plain 16-bit UINT and erased. The closing colon of the prefix
            // keeps connection 1 from matching 11.
            if (directionSize(c, output) <= 0) {
                const QString prefix = QStringLiteral("%1:%2:").arg(i).arg(output ? 'O' : 'I');
                for (auto it = device->ioPlcMapping.begin(); it != device->ioPlcMapping.end();) {
                    EipPlcAddress a;
                    if (it.key().startsWith(prefix) && parsePlcAddress(it.value(), a)) {
                        releaseAddress(service, device, it.key(), QStringLiteral("UINT"), QStringLiteral("16"),
                                       it.value());
                        it = device->ioPlcMapping.erase(it);
                    } else {
                        ++it;
                    }
                }
                continue;
            }
            QVector<EipIoMapRow> rows;
            appendDirectionRows(device, c, i, output, rows);
            for (const EipIoMapRow &row : rows) {
                const QString address = device->ioPlcMapping.value(row.key);
                if (!address.isEmpty())
                    releaseAddress(service, device, row.key, row.type, row.bitWidth, address);
            }
        }
    }
}
