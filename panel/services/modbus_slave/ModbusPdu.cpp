/*
 * Answers a Modbus request by decoding it, choosing a handler by function code and returning
 * either a response or an exception PDU. Reads find the entries through the index, fetch their
 * values in one call and pack them straight into the response. Writes first turn the whole request
 * into tag values and then pass them to the host's write hook. The handlers keep no state between
 * calls and depend on the checks made before them: the function is a served one and the wire layer
 * found no fault.
 */
#include "ModbusPdu.h"

#include "ModbusRegisterCodec.h"

#include <foundation/modbus/ModbusRequest.h>

#include <QVarLengthArray>

#include <algorithm>
#include <iterator>

namespace Hmi {

using ModbusWire::Exception;
using ModbusWire::Function;
using ModbusWire::ModbusRequest;
using ModbusWire::RequestFault;

namespace {

// The functions this slave answers; any other is an illegal function.
constexpr Function kServed[] = {Function::ReadCoils,          Function::ReadDiscreteInputs,
                                Function::ReadHoldingRegisters, Function::ReadInputRegisters,
                                Function::WriteSingleCoil,    Function::WriteSingleRegister,
                                Function::WriteMultipleCoils, Function::WriteMultipleRegisters};

bool served(quint8 function)
{
    return std::any_of(std::begin(kServed), std::end(kServed), [function](Function f) { return code(f) == function; });
}

// Gives a failed result whose text is for the slave's own use; the client sees just the function
// and the exception code.
ModbusPduResult refusal(quint8 function, Exception exception, const QString &error)
{
    return modbusException(function, ModbusWire::code(exception), error);
}

// Modbus sends the high byte first: 0x1234 goes out as 0x12, 0x34.
void appendWord(QByteArray *out, quint16 v)
{
    out->append(char(v >> 8));
    out->append(char(v & 0xFF));
}

// With any other setting the values are sent whatever their quality.
bool refusesBadQuality(const ModbusSlaveConfig &config)
{
    return config.badQuality == QLatin1String("exception");
}

// Matches by prefix after trimming, so " Bad_Timeout" and "BAD" both count, while an empty quality
// does not.
bool qualityIsBad(const QString &quality)
{
    return QStringView(quality).trimmed().startsWith(QLatin1String("bad"), Qt::CaseInsensitive);
}

// A value that is not a plain bool, read by its text or number: out of the packing loop, which meets it seldom.
Q_NEVER_INLINE bool bitOfOther(const QVariant &value)
{
    // Text is on for just these three words, in any case and with blanks around them. The text "2"
    // is therefore off, although the number 2 is on.
    if (value.userType() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("on");
    }
    return value.toDouble() != 0.0;
}

bool bitOf(const QVariant &value)
{
    // The variant's own type and value, read in place: a read of 2000 coils asks them of each.
    const QVariant::Private &d = value.data_ptr();
    // Reaches into QVariant's internal layout, which can change between major Qt versions; check
    // this line when moving to another one.
    return d.type == QMetaType::Bool ? d.data.b : bitOfOther(value);
}

// The values at places as bits, eight to a byte, the first in the lowest bit; a place of -1 gives 0. Each byte is
// gathered in a register and stored whole, everything the loop reads held in locals: a store through char may alias
// anything, and would make the compiler read each again for every bit.
void packBits(const int *places, int count, const QVariant *const *values, char *out)
{
    // With a count of 10 the first byte takes places 0 to 7 and the second takes 8 and 9 in its
    // two lowest bits, its upper six staying 0.
    for (int first = 0; first < count; first += 8) {
        const int end = std::min(first + 8, count);
        unsigned byte = 0;
        for (int i = first; i < end; ++i) {
            const int place = places[i];
            // The values are indexed by place, not by position in the request. The test for a
            // negative place must come first, as it keeps -1 from being used as an index.
            byte |= unsigned(place >= 0 && bitOf(*values[place])) << (i - first);
        }
        out[first / 8] = char(byte);
    }
}

bool anyQualityBad(const int *places, int count, const QString *const *qualities)
{
    return std::any_of(places, places + count, [qualities](int place) {
        return place >= 0 && qualityIsBad(*qualities[place]);
    });
}

// 0 written, else the exception: a value the tag does not take, busy, refused or failed.
int requestWrite(const ModbusSlaveConfig &config, const ServiceHooks &hooks, const ModbusMapEntry &entry,
                 const QVariant &value, const QString &client, bool checkOnly = false)
{
    // Stops before the host is asked at all: a slave set to read only and a host without a write
    // hook both give the same exception.
    if (config.readOnly || !hooks.requestWrite)
        return code(Exception::ServerDeviceFailure);
    ExternalWriteRequest request;
    request.tag = entry.tag;
    request.value = value;
    request.level = config.allowLevel;
    request.source = QStringLiteral("modbus");
    request.origin = client;
    // A TCP client is named by its address and port, the port last.
    if (client.contains(QLatin1Char(':')))
        request.peer = client.left(client.lastIndexOf(QLatin1Char(':')));
    request.checkOnly = checkOnly;
    // The host's error text is not passed on; the status alone decides the exception.
    QString ignored;
    switch (ExternalWriteStatus(hooks.requestWrite(request, &ignored))) {
    case ExternalWriteStatus::Written: return 0;
    case ExternalWriteStatus::NotAValue:
    case ExternalWriteStatus::OutOfRange: return code(Exception::IllegalDataValue);
    case ExternalWriteStatus::Busy: return code(Exception::ServerDeviceBusy);
    // Any status not named above ends here, so a new one added to the enum is answered as a device
    // failure until it gets its own case.
    default: return code(Exception::ServerDeviceFailure);
    }
}

// Turns the code from requestWrite back into a full result. A code other than the value and busy
// ones becomes a failed write.
ModbusPduResult writeRefusal(quint8 function, int exception)
{
    if (exception == code(Exception::IllegalDataValue))
        return refusal(function, Exception::IllegalDataValue, QStringLiteral("value"));
    return exception == code(Exception::ServerDeviceBusy)
               ? refusal(function, Exception::ServerDeviceBusy, QStringLiteral("busy"))
               : refusal(function, Exception::ServerDeviceFailure, QStringLiteral("write failed"));
}

ModbusPduResult ok(const QByteArray &response)
{
    return ModbusPduResult{0, response, QString()};
}

ModbusPduResult addressError(quint8 function)
{
    return refusal(function, Exception::IllegalDataAddress, QStringLiteral("address"));
}

ModbusPduResult readOnlyError(quint8 function)
{
    return refusal(function, Exception::ServerDeviceFailure, QStringLiteral("read only"));
}

ModbusPduResult valueError(quint8 function, const QString &what)
{
    return refusal(function, Exception::IllegalDataValue, what);
}

// A request of a served function that the wire layer refused, with the text the slave counts.
ModbusPduResult requestError(const ModbusRequest &r)
{
    // A request too short for its function is answered as a bad value, and so is any fault other
    // than an address one.
    switch (r.fault) {
    case RequestFault::Truncated: return valueError(r.function, QStringLiteral("short pdu"));
    case RequestFault::Address: return addressError(r.function);
    default: return valueError(r.function, QStringLiteral("quantity"));
    }
}

ModbusPduResult badQualityError(quint8 function)
{
    return refusal(function, Exception::ServerDeviceFailure, QStringLiteral("bad quality"));
}

// Requires just the first address to be mapped. Later addresses without an entry, whether gaps or
// past the end of the table, read as 0.
ModbusPduResult modbusReadBits(const ModbusSlaveConfig &config, const ModbusMapIndex &map, const ModbusRequest &r)
{
    const quint8 function = r.function;
    const int start = r.address;
    const int quantity = r.quantity;
    const ModbusArea area = r.is(Function::ReadCoils) ? ModbusArea::Coil : ModbusArea::Discrete;
    if (!map.entryAt(area, start))
        return addressError(function);
    // Every bit's entry, read at once.
    int mapped = quantity;
    // The first address is mapped, so the pointer is not null and at least one place remains.
    // Mapped may shrink below the quantity asked for.
    const int *places = map.placesAt(area, start, &mapped);
    // The bits are packed straight into the response, behind its two header bytes.
    const int bytes = (quantity + 7) / 8;
    // The zero fill matters, since packBits writes just the mapped part and the rest goes out as
    // it is here.
    QByteArray response(2 + bytes, '\0');
    response[0] = char(function);
    response[1] = char(bytes);
    char *const out = response.data() + 2;
    const bool refuseBadQuality = refusesBadQuality(config);
    bool badQuality = false;
    // The callback works on locals by reference, and its result is used right after this call, so
    // it has to run before read returns.
    map.read(places, mapped, [&](const ServiceTagReader::Values &read) {
        // Quality is checked before packing and for all mapped bits, as one bad tag refuses the
        // whole request.
        badQuality = refuseBadQuality && anyQualityBad(places, mapped, read.quality);
        if (!badQuality)
            packBits(places, mapped, read.value, out);
    });
    if (badQuality)
        return badQualityError(function);
    return ok(response);
}

// Encodes each value at its distance from the first register asked for. Registers without an
// entry, and those of types with no register form, stay 0 from the response's fill; just the first
// register has to be mapped.
ModbusPduResult modbusReadRegisters(const ModbusSlaveConfig &config, const ModbusMapIndex &map, const ModbusRequest &r)
{
    const quint8 function = r.function;
    const int start = r.address;
    const int quantity = r.quantity;
    const ModbusArea area = r.is(Function::ReadHoldingRegisters) ? ModbusArea::Holding : ModbusArea::Input;
    if (!map.entryAt(area, start))
        return addressError(function);
    // Each entry the registers lie in once, read at once.
    QVarLengthArray<int, ModbusWire::kMaxReadRegisters> places;
    // Kept in step with places: the same index gives an entry's place and the entry itself.
    QVarLengthArray<const ModbusMapEntry *, ModbusWire::kMaxReadRegisters> served;
    int lastServed = -1;
    for (int a = start; a < start + quantity; ++a) {
        const ModbusMapEntry *entry = map.entryAt(area, a);
        // Neighbouring registers of one value find the same entry, and the start address of the
        // last one taken keeps it from being added again.
        if (!entry || entry->address == lastServed)
            continue;
        lastServed = entry->address;
        places.append(map.placeOf(entry));
        served.append(entry);
    }
    // The registers are encoded straight into the response, behind its two header bytes.
    const int bytes = quantity * 2;
    QByteArray response(2 + bytes, '\0');
    char *const data = response.data() + 2;
    response[0] = char(function);
    response[1] = char(bytes);
    const bool refuseBadQuality = refusesBadQuality(config);
    bool badQuality = false;
    // Neighbouring registers are mostly of one type: its register count is found once for them.
    const ModbusWire::WordOrder order = modbusWordOrder(config.wordOrder);
    // Starts as the format of an unknown type, which has no registers. An entry of unknown type
    // thus matches it and writes nothing.
    ModbusRegisterFormat format = modbusRegisterFormat(nullptr, order);
    map.read(places.constData(), places.size(), [&](const ServiceTagReader::Values &read) {
        for (int at = 0; at < places.size(); ++at) {
            const int place = places[at];
            if (refuseBadQuality && qualityIsBad(*read.quality[place])) {
                badQuality = true;
                // Leaves the callback alone; the partly filled response is discarded below.
                return;
            }
            const ModbusMapEntry *entry = served[at];
            if (const TagTypeRow *type = map.typeOf(entry); type != format.type)
                format = modbusRegisterFormat(type, order);
            // Byte offset of the value in the response data, negative when the value begins before
            // the first register asked for.
            const int first = (entry->address - start) * 2;
            // The value fits entirely, so it is encoded in place without a scratch buffer.
            if (first >= 0 && first + format.registers * 2 <= bytes) {
                modbusEncodeRegisters(format, *read.value[place], data + first);
                continue;
            }
            // A value reaching past either end of the request: only its registers inside go out.
            QVarLengthArray<char, 16> image(format.registers * 2);
            modbusEncodeRegisters(format, *read.value[place], image.data());
            for (int k = 0; k < image.size(); ++k) {
                // With a start of 11 and a two-register value at 10, first is -2: bytes 0 and 1 of
                // the image are skipped, and bytes 2 and 3 land at data 0 and 1.
                if (first + k >= 0 && first + k < bytes)
                    data[first + k] = image[k];
            }
        }
    });
    if (badQuality)
        return badQualityError(function);
    return ok(response);
}

// Writes one coil or one register. The checks run in a fixed order, address, access, then value,
// and the first that fails decides the exception.
ModbusPduResult modbusWriteSingle(const ModbusSlaveConfig &config, const ModbusMapIndex &map, const ModbusRequest &r,
                                  const QByteArray &pdu, const ServiceHooks &hooks, const QString &client)
{
    const quint8 function = r.function;
    const int address = r.address;
    const bool coil = r.is(Function::WriteSingleCoil);
    const ModbusMapEntry *entry = map.entryAt(coil ? ModbusArea::Coil : ModbusArea::Holding, address);
    // An address inside a wider entry is refused, as a write has to begin where the entry does.
    if (!entry || entry->address != address)
        return addressError(function);
    if (entry->access != QLatin1String("rw"))
        return readOnlyError(function);
    QVariant value;
    if (coil) {
        if (!r.coilValueValid())
            return valueError(function, QStringLiteral("coil value"));
        // The value was found valid above, so anything other than the on pattern means off.
        value = r.value == ModbusWire::kCoilOn;
    } else {
        // One register cannot carry a wider value; such an entry has to be written whole with the
        // multiple-register function.
        if (entry->width != 1)
            return addressError(function);
        // The two value bytes follow the function code and the two address bytes, so they begin at
        // offset 3.
        value = modbusDecodeRegisters(entry->type, pdu.mid(3, 2), config.wordOrder);
        if (!value.isValid())
            return valueError(function, QStringLiteral("value"));
    }
    const int code = requestWrite(config, hooks, *entry, value, client);
    if (code != 0)
        return writeRefusal(function, code);
    // A successful write is answered with the request's own function, address and value.
    return ok(pdu.left(5));
}

// One decoded write waiting for the rest of its request. The entry belongs to the index, which
// must outlive it.
struct PendingWrite
{
    const ModbusMapEntry *entry;
    QVariant value;
};

// The writes of one request: all checked by the host before the first is made, so a refused value
// leaves every tag of the request as it was. 0 when all were written, else the exception.
int writeAll(const ModbusSlaveConfig &config, const ServiceHooks &hooks, const QVector<PendingWrite> &writes,
             const QString &client)
{
    // Pass 0 asks the host to check only and pass 1 writes. A single write begins at pass 1,
    // because its own refusal already leaves nothing half done.
    for (int pass = writes.size() > 1 ? 0 : 1; pass < 2; ++pass) {
        for (const PendingWrite &w : writes) {
            const int code = requestWrite(config, hooks, *w.entry, w.value, client, pass == 0);
            if (code != 0)
                return code;
        }
    }
    return 0;
}

// Collects a write for each coil before the host is called, so an unmapped or read-only coil
// anywhere in the range refuses the request with no tag touched.
ModbusPduResult modbusWriteCoils(const ModbusSlaveConfig &config, const ModbusMapIndex &map, const ModbusRequest &r,
                                 const QByteArray &pdu, const ServiceHooks &hooks, const QString &client)
{
    const quint8 function = r.function;
    const int start = r.address;
    QVector<PendingWrite> writes;
    for (int i = 0; i < r.quantity; ++i) {
        const ModbusMapEntry *entry = map.entryAt(ModbusArea::Coil, start + i);
        // Each coil needs an entry of its own, exactly one address wide; a gap in the range is an
        // address error, unlike in a read.
        if (!entry || entry->address != start + i || entry->width != 1)
            return addressError(function);
        if (entry->access != QLatin1String("rw"))
            return readOnlyError(function);
        writes.append({entry, r.bit(i)});
    }
    const int code = writeAll(config, hooks, writes, client);
    if (code != 0)
        return writeRefusal(function, code);
    // The reply is the function, start address and quantity, which are the first five bytes of the
    // request.
    return ok(pdu.left(5));
}

// Walks the range entry by entry instead of register by register, so the request must be made up
// of whole entries without gaps.
ModbusPduResult modbusWriteRegisters(const ModbusSlaveConfig &config, const ModbusMapIndex &map, const ModbusRequest &r,
                                     const ServiceHooks &hooks, const QString &client)
{
    const quint8 function = r.function;
    const int start = r.address;
    const int quantity = r.quantity;
    const QByteArray data(reinterpret_cast<const char *>(r.data), int(r.dataSize));
    QVector<PendingWrite> writes;
    int address = start;
    while (address < start + quantity) {
        const ModbusMapEntry *entry = map.entryAt(ModbusArea::Holding, address);
        // From 100 with 3 registers, a two-wide entry at 100 and a one-wide entry at 102 are
        // accepted. A two-wide entry at 102 would end at 104, past 103, and is refused.
        if (!entry || entry->address != address || entry->address + entry->width > start + quantity)
            return addressError(function);
        if (entry->access != QLatin1String("rw"))
            return readOnlyError(function);
        // Takes the entry's bytes by its distance from the start: with a start of 100, a one-wide
        // entry at 102 uses bytes 4 and 5.
        const QVariant value =
            modbusDecodeRegisters(entry->type, data.mid((entry->address - start) * 2, entry->width * 2), config.wordOrder);
        if (!value.isValid())
            return valueError(function, QStringLiteral("value"));
        writes.append({entry, value});
        // The width is at least 1 here, since the entry covers the address it starts at, so the
        // loop moves on each time.
        address += entry->width;
    }
    const int code = writeAll(config, hooks, writes, client);
    if (code != 0)
        return writeRefusal(function, code);
    QByteArray response;
    response.append(char(function));
    appendWord(&response, quint16(start));
    appendWord(&response, quint16(quantity));
    return ok(response);
}

ModbusPduResult answer(const ModbusSlaveConfig &config, const ModbusMapIndex &map, const ModbusRequest &r,
                       const QByteArray &pdu, const ServiceHooks &hooks, const QString &client)
{
    // Tested before the request's faults, so a function that is not served is answered as illegal
    // even if the rest of its PDU is malformed.
    if (!served(r.function))
        return refusal(r.function, Exception::IllegalFunction, QStringLiteral("function"));
    if (!r.ok())
        return requestError(r);
    switch (Function(r.function)) {
    case Function::ReadCoils:
    case Function::ReadDiscreteInputs: return modbusReadBits(config, map, r);
    case Function::ReadHoldingRegisters:
    case Function::ReadInputRegisters: return modbusReadRegisters(config, map, r);
    case Function::WriteMultipleCoils: return modbusWriteCoils(config, map, r, pdu, hooks, client);
    case Function::WriteMultipleRegisters: return modbusWriteRegisters(config, map, r, hooks, client);
    // Just the two single writes are left for this branch. A function added to kServed needs its
    // own case above, or it would be handled as a single write.
    default: return modbusWriteSingle(config, map, r, pdu, hooks, client);
    }
}

} // namespace

// Builds the two-byte exception PDU, the function code with its exception bit set and then the
// code: function 0x03 comes back as 0x83.
ModbusPduResult modbusException(quint8 function, quint8 code, const QString &error)
{
    QByteArray response;
    response.append(char(function | ModbusWire::kExceptionFlag));
    response.append(char(code));
    return ModbusPduResult{2, response, error};
}

ModbusPduResult modbusProcessPdu(const ModbusSlaveConfig &config, const ModbusMapIndex &map, const QByteArray &pdu,
                                 const ServiceHooks &hooks, const QString &client, bool broadcast)
{
    // Without a function code there is nothing to put in an exception, so the failure carries no
    // response.
    if (pdu.isEmpty())
        return ModbusPduResult{2, QByteArray(), QStringLiteral("empty pdu")};
    const ModbusRequest request =
        ModbusRequest::decode(reinterpret_cast<const uint8_t *>(pdu.constData()), size_t(pdu.size()));
    const bool write = request.is(Function::WriteSingleCoil) || request.is(Function::WriteSingleRegister)
                       || request.is(Function::WriteMultipleCoils) || request.is(Function::WriteMultipleRegisters);
    // Nobody receives the reply to a broadcast, so a broadcast of any function but the four writes
    // is dropped without reading a tag.
    if (broadcast && !write)
        return ModbusPduResult{1, QByteArray(), QString()};
    ModbusPduResult result = answer(config, map, request, pdu, hooks, client);
    if (broadcast) {
        result.response.clear();
        // A broadcast write is carried out but never answered. A failed one keeps status 2 and its
        // error text, so the caller can still tell it from a successful one.
        if (result.status != 2)
            result.status = 1;
    }
    return result;
}

} // namespace Hmi
