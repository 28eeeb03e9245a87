#include "ModbusPdu.h"

#include "ModbusRegisterCodec.h"

namespace Hmi {

namespace {

quint16 word(const QByteArray &pdu, int at)
{
    return quint16((quint8(pdu[at]) << 8) | quint8(pdu[at + 1]));
}

void appendWord(QByteArray *out, quint16 v)
{
    out->append(char(v >> 8));
    out->append(char(v & 0xFF));
}

const ModbusMapEntry *entryFor(const ModbusSlaveConfig &config, const QString &area, int address)
{
    for (const ModbusMapEntry &e : config.maps) {
        if (e.area == area && e.address <= address && address < e.address + e.width)
            return &e;
    }
    return nullptr;
}

ServiceTagValue readValue(const ServiceHooks &hooks, const QString &tag)
{
    return hooks.readTag ? hooks.readTag(tag) : ServiceTagValue();
}

bool badQualityRefused(const ModbusSlaveConfig &config, const ServiceTagValue &value)
{
    return config.badQuality == QLatin1String("exception")
           && value.quality.trimmed().startsWith(QLatin1String("bad"), Qt::CaseInsensitive);
}

bool bitOf(const QVariant &value)
{
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    if (value.userType() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("on");
    }
    return value.toDouble() != 0.0;
}

// 0 written, 4 refused or failed, 6 busy.
int requestWrite(const ModbusSlaveConfig &config, const ServiceHooks &hooks, const ModbusMapEntry &entry,
                 const QVariant &value, const QString &client)
{
    if (config.readOnly || !hooks.requestWrite)
        return 4;
    ExternalWriteRequest request;
    request.tag = entry.tag;
    request.value = value;
    request.level = config.allowLevel;
    request.source = QStringLiteral("modbus");
    request.origin = client;
    QString ignored;
    const int result = hooks.requestWrite(request, &ignored);
    if (result == 0)
        return 0;
    return result == 3 ? 6 : 4;
}

ModbusPduResult writeRefusal(quint8 function, int code)
{
    return code == 6 ? modbusException(function, 6, QStringLiteral("busy"))
                     : modbusException(function, 4, QStringLiteral("write failed"));
}

ModbusPduResult ok(const QByteArray &response)
{
    return ModbusPduResult{0, response, QString()};
}

ModbusPduResult quantityError(quint8 function)
{
    return modbusException(function, 3, QStringLiteral("quantity"));
}

ModbusPduResult modbusReadBits(const ModbusSlaveConfig &config, const QByteArray &pdu, const ServiceHooks &hooks)
{
    const quint8 function = quint8(pdu[0]);
    if (pdu.size() < 5)
        return modbusException(function, 3, QStringLiteral("short pdu"));
    const int start = word(pdu, 1);
    const int quantity = word(pdu, 3);
    if (quantity < 1 || quantity > 2000 || start + quantity > 65536)
        return quantityError(function);
    const QString area = function == 1 ? QStringLiteral("coil") : QStringLiteral("discrete");
    if (!entryFor(config, area, start))
        return modbusException(function, 2, QStringLiteral("address"));
    QByteArray bits((quantity + 7) / 8, '\0');
    for (int i = 0; i < quantity; ++i) {
        const ModbusMapEntry *entry = entryFor(config, area, start + i);
        if (!entry)
            continue;
        const ServiceTagValue value = readValue(hooks, entry->tag);
        if (badQualityRefused(config, value))
            return modbusException(function, 4, QStringLiteral("bad quality"));
        if (bitOf(value.value))
            bits[i / 8] = char(quint8(bits[i / 8]) | (1 << (i % 8)));
    }
    QByteArray response;
    response.append(char(function));
    response.append(char(bits.size()));
    response.append(bits);
    return ok(response);
}

ModbusPduResult modbusReadRegisters(const ModbusSlaveConfig &config, const QByteArray &pdu, const ServiceHooks &hooks)
{
    const quint8 function = quint8(pdu[0]);
    if (pdu.size() < 5)
        return modbusException(function, 3, QStringLiteral("short pdu"));
    const int start = word(pdu, 1);
    const int quantity = word(pdu, 3);
    if (quantity < 1 || quantity > 125 || start + quantity > 65536)
        return quantityError(function);
    const QString area = function == 3 ? QStringLiteral("holding") : QStringLiteral("input");
    if (!entryFor(config, area, start))
        return modbusException(function, 2, QStringLiteral("address"));
    QByteArray data(quantity * 2, '\0');
    int lastServed = -1;
    for (int a = start; a < start + quantity; ++a) {
        const ModbusMapEntry *entry = entryFor(config, area, a);
        if (!entry || entry->address == lastServed)
            continue;
        lastServed = entry->address;
        const ServiceTagValue value = readValue(hooks, entry->tag);
        if (badQualityRefused(config, value))
            return modbusException(function, 4, QStringLiteral("bad quality"));
        const QByteArray image = modbusEncodeRegisters(entry->type, value.value, config.wordOrder);
        for (int k = 0; k < image.size(); ++k) {
            const int at = (entry->address - start) * 2 + k;
            if (at >= 0 && at < data.size())
                data[at] = image[k];
        }
    }
    QByteArray response;
    response.append(char(function));
    response.append(char(data.size()));
    response.append(data);
    return ok(response);
}

ModbusPduResult modbusWriteSingle(const ModbusSlaveConfig &config, const QByteArray &pdu, const ServiceHooks &hooks,
                                  const QString &client)
{
    const quint8 function = quint8(pdu[0]);
    if (pdu.size() < 5)
        return modbusException(function, 3, QStringLiteral("short pdu"));
    const int address = word(pdu, 1);
    const ModbusMapEntry *entry =
        entryFor(config, function == 5 ? QStringLiteral("coil") : QStringLiteral("holding"), address);
    if (!entry || entry->address != address)
        return modbusException(function, 2, QStringLiteral("address"));
    if (entry->access != QLatin1String("rw"))
        return modbusException(function, 4, QStringLiteral("read only"));
    QVariant value;
    if (function == 5) {
        const quint16 raw = word(pdu, 3);
        if (raw != 0xFF00 && raw != 0x0000)
            return modbusException(function, 3, QStringLiteral("coil value"));
        value = raw == 0xFF00;
    } else {
        if (entry->width != 1)
            return modbusException(function, 2, QStringLiteral("address"));
        value = modbusDecodeRegisters(entry->type, pdu.mid(3, 2), config.wordOrder);
        if (!value.isValid())
            return modbusException(function, 3, QStringLiteral("value"));
    }
    const int code = requestWrite(config, hooks, *entry, value, client);
    if (code != 0)
        return writeRefusal(function, code);
    return ok(pdu.left(5));
}

ModbusPduResult modbusWriteCoils(const ModbusSlaveConfig &config, const QByteArray &pdu, const ServiceHooks &hooks,
                                 const QString &client)
{
    const quint8 function = quint8(pdu[0]);
    if (pdu.size() < 6)
        return modbusException(function, 3, QStringLiteral("short pdu"));
    const int start = word(pdu, 1);
    const int quantity = word(pdu, 3);
    const int bytes = quint8(pdu[5]);
    if (quantity < 1 || quantity > 1968 || bytes != (quantity + 7) / 8 || pdu.size() < 6 + bytes
        || start + quantity > 65536)
        return quantityError(function);
    for (int i = 0; i < quantity; ++i) {
        const ModbusMapEntry *entry = entryFor(config, QStringLiteral("coil"), start + i);
        if (!entry || entry->address != start + i || entry->width != 1)
            return modbusException(function, 2, QStringLiteral("address"));
        if (entry->access != QLatin1String("rw"))
            return modbusException(function, 4, QStringLiteral("read only"));
        const bool bit = (quint8(pdu[6 + i / 8]) >> (i % 8)) & 1;
        const int code = requestWrite(config, hooks, *entry, bit, client);
        if (code != 0)
            return writeRefusal(function, code);
    }
    return ok(pdu.left(5));
}

ModbusPduResult modbusWriteRegisters(const ModbusSlaveConfig &config, const QByteArray &pdu, const ServiceHooks &hooks,
                                     const QString &client)
{
    const quint8 function = quint8(pdu[0]);
    if (pdu.size() < 6)
        return modbusException(function, 3, QStringLiteral("short pdu"));
    const int start = word(pdu, 1);
    const int quantity = word(pdu, 3);
    const int bytes = quint8(pdu[5]);
    if (quantity < 1 || quantity > 123 || bytes != 2 * quantity || pdu.size() < 6 + bytes || start + quantity > 65536)
        return quantityError(function);
    const QByteArray data = pdu.mid(6, bytes);
    int address = start;
    while (address < start + quantity) {
        const ModbusMapEntry *entry = entryFor(config, QStringLiteral("holding"), address);
        if (!entry || entry->address != address || entry->address + entry->width > start + quantity)
            return modbusException(function, 2, QStringLiteral("address"));
        if (entry->access != QLatin1String("rw"))
            return modbusException(function, 4, QStringLiteral("read only"));
        const QVariant value =
            modbusDecodeRegisters(entry->type, data.mid((entry->address - start) * 2, entry->width * 2), config.wordOrder);
        if (!value.isValid())
            return modbusException(function, 3, QStringLiteral("value"));
        const int code = requestWrite(config, hooks, *entry, value, client);
        if (code != 0)
            return writeRefusal(function, code);
        address += entry->width;
    }
    QByteArray response;
    response.append(char(function));
    appendWord(&response, quint16(start));
    appendWord(&response, quint16(quantity));
    return ok(response);
}

} // namespace

ModbusPduResult modbusException(quint8 function, quint8 code, const QString &error)
{
    QByteArray response;
    response.append(char(function | 0x80));
    response.append(char(code));
    return ModbusPduResult{2, response, error};
}

ModbusPduResult modbusProcessPdu(const ModbusSlaveConfig &config, const QByteArray &pdu, const ServiceHooks &hooks,
                                 const QString &client, bool broadcast)
{
    if (pdu.isEmpty())
        return ModbusPduResult{2, QByteArray(), QStringLiteral("empty pdu")};
    const quint8 function = quint8(pdu[0]);
    const bool write = function == 5 || function == 6 || function == 15 || function == 16;
    if (broadcast && !write)
        return ModbusPduResult{1, QByteArray(), QString()};
    ModbusPduResult result;
    switch (function) {
    case 1:
    case 2:
        result = modbusReadBits(config, pdu, hooks);
        break;
    case 3:
    case 4:
        result = modbusReadRegisters(config, pdu, hooks);
        break;
    case 5:
    case 6:
        result = modbusWriteSingle(config, pdu, hooks, client);
        break;
    case 15:
        result = modbusWriteCoils(config, pdu, hooks, client);
        break;
    case 16:
        result = modbusWriteRegisters(config, pdu, hooks, client);
        break;
    default:
        result = modbusException(function, 1, QStringLiteral("function"));
        break;
    }
    if (broadcast) {
        result.response.clear();
        if (result.status != 2)
            result.status = 1;
    }
    return result;
}

} // namespace Hmi
