// One Modbus request PDU (function code first) as the servers read it: the
// wire layer's decoder, whose fields must lie inside the PDU and within the
// protocol's limits; then the simulated PLC's slave over its device memory,
// behind an MBAP header and in an RTU frame, and the panel's slave over a
// small tag map. Every reply must fit a frame.
#include "FuzzSupport.h"

#include <foundation/modbus/MbapHeader.h>
#include <foundation/modbus/ModbusChecksum.h>
#include <foundation/modbus/ModbusRequest.h>
#include <modbus/ModbusContext.h>
#include <modbus/ModbusSlave.h>
#include <services/modbus_slave/ModbusPdu.h>
#include <vm/core/PlcInstanceContext.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using ModbusWire::ModbusRequest;

// Made once in the initializer and not reset between inputs, so whatever a slave keeps from one
// request is still there for the next.
ModbusContext *g_tcp = nullptr;
ModbusContext *g_serial = nullptr;
Hmi::ModbusSlaveConfig *g_config = nullptr;
Hmi::ModbusMapIndex *g_map = nullptr;

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void checkDecoded(const uint8_t *pdu, size_t size)
{
    const ModbusRequest r = ModbusRequest::decode(pdu, size);
    if (!r.ok())
        return;
    // The decoded values are a pointer into the caller's PDU, so both ends of the run are held
    // against it; a request without values skips the test.
    if (r.dataSize > 0 && (r.data < pdu || r.data + r.dataSize > pdu + size))
        fail("the values lie outside the request");
    if (r.quantity < 1 || r.quantity > ModbusWire::kMaxReadBits)
        fail("a quantity outside the limits");
    // The sum may equal the address space, as in a run that ends on the last address; one more
    // fails.
    if (int(r.address) + r.quantity > ModbusWire::kAddressSpace
        || int(r.writeAddress) + r.writeQuantity > ModbusWire::kAddressSpace)
        fail("a run past the last address");
}

void askSimulatedSlave(const uint8_t *pdu, size_t size)
{
    // The panel's slave gets PDUs of other sizes too; here an empty or oversized one is left out
    // because it could not be framed.
    if (size == 0 || size > size_t(ModbusWire::kMaxPdu))
        return;
    std::vector<uint8_t> frame(ModbusWire::kMbapSize);
    ModbusWire::MbapHeader::forPdu(7, 1, size).write(frame.data());
    frame.insert(frame.end(), pdu, pdu + size);
    // Eight bytes beyond the largest frame, so a reply slightly too long still fits the array and
    // is caught by its returned length.
    quint8 reply[ModbusWire::kMaxTcpAdu + 8];
    if (plcModbusProcessRequest(g_tcp, frame.data(), int(frame.size()), 0, reply) > ModbusWire::kMaxTcpAdu)
        fail("a TCP reply longer than a frame");

    // Unit address 1 matches the one set on the serial context. The CRC covers address and PDU and
    // goes low byte first: 0x1234 is sent as 34 12.
    std::vector<uint8_t> rtu{1};
    rtu.insert(rtu.end(), pdu, pdu + size);
    const uint16_t crc = ModbusWire::crc16(rtu.data(), rtu.size());
    rtu.push_back(uint8_t(crc));
    rtu.push_back(uint8_t(crc >> 8));
    // The limit is two below a full RTU frame, which leaves room for the CRC.
    if (plcModbusProcessRequest(g_serial, rtu.data(), int(rtu.size()), 0, reply) > ModbusWire::kMaxRtuAdu - 2)
        fail("an RTU reply longer than a frame");
}

Hmi::ModbusMapEntry mapped(const char *tag, const char *area, int address, const char *type, int width)
{
    return Hmi::ModbusMapEntry{QString::fromLatin1(tag), QString::fromLatin1(area), address,
                               QString::fromLatin1(type), QStringLiteral("rw"), width};
}

// Reads give the same good value 3 for whatever tag is asked, and writes return 0 without storing
// anything, so a write through these hooks cannot change a later read.
Hmi::ServiceHooks panelHooks()
{
    Hmi::ServiceHooks hooks;
    hooks.readTag = [](const QString &) { return Hmi::ServiceTagValue{true, 3, QStringLiteral("good"), 0}; };
    hooks.requestWrite = [](const Hmi::ExternalWriteRequest &, QString *) { return 0; };
    return hooks;
}

void askPanelSlave(const QByteArray &pdu)
{
    const Hmi::ServiceHooks hooks = panelHooks();
    // The same PDU runs once as addressed to the unit and once as a broadcast, under the same size
    // limit.
    for (bool broadcast : {false, true}) {
        const Hmi::ModbusPduResult r = Hmi::modbusProcessPdu(*g_config, *g_map, pdu, hooks, QStringLiteral("fuzz"), broadcast);
        if (r.response.size() > ModbusWire::kMaxPdu)
            fail("a panel reply longer than a PDU");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    PlcInstanceContext::setCurrent(new PlcInstanceContext);  // the device memory, for the whole run
    g_tcp = mb_new_tcp(nullptr, 502);
    g_serial = mb_new_serial("/dev/null", 9600, 'N', 8, 1);
    (void)mb_set_slave(g_serial, 1);
    g_config = new Hmi::ModbusSlaveConfig;
    // H0 and H1 are neighbours, so one read can span two entries. F fills registers 100 and 101,
    // so a request can touch half of it. T sits on 65535, the highest 16-bit address, where a run
    // of two would pass the end.
    g_config->maps = {mapped("H0", "holding", 0, "INT16", 1),     mapped("H1", "holding", 1, "UINT16", 1),
                      mapped("F", "holding", 100, "FLOAT32", 2), mapped("C0", "coil", 0, "BOOL", 1),
                      mapped("C1", "coil", 1, "BOOL", 1),         mapped("D0", "discrete", 0, "BOOL", 1),
                      mapped("I0", "input", 0, "INT16", 1),       mapped("T", "holding", 65535, "INT16", 1)};
    // The index is built from the finished map list, so the entries above must be assigned first.
    g_map = new Hmi::ModbusMapIndex(g_config->maps, panelHooks());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkDecoded(data, size);
    askSimulatedSlave(data, size);
    askPanelSlave(fuzzBytes(data, size));
    return 0;
}
