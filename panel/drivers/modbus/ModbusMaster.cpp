// Modbus master over RTU, ASCII or TCP: the mapped tags grouped into range
// reads, read when due, decoded in the device's word order and reported;
// writes confirmed by the slave's answer.

#include "ModbusMaster.h"

#include "ModbusCodec.h"

#include <drivers/common/BatchPlanner.h>
#include <drivers/common/DriverExport.h>
#include <drivers/common/DriverOptions.h>
#include <drivers/common/SerialPort.h>
#include <drivers/common/TcpSocket.h>
#include <foundation/modbus/MbapHeader.h>
#include <foundation/modbus/ModbusAscii.h>
#include <foundation/modbus/ModbusChecksum.h>
#include <foundation/modbus/ModbusLine.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hmi {
namespace modbus {

using ModbusWire::Function;
using ModbusWire::MbapHeader;

namespace {

struct Tag
{
    std::string id;
    std::string access;
    Address address;
    int type = HMI_VALUE_INT16;
    int periodMs = 1;
};

// A reading of an RTU line that waits for the line's verdict.
struct HeldValue
{
    hmi::BatchPoint point;
    HmiValueView value;
    long long at;
};

struct Driver
{
    explicit Driver(Framing f) : framing(f) {}
    bool serial() const { return framing != Framing::Tcp; }

    Framing framing;
    bool running = false;
    int quality = HMI_QUALITY_BAD;
    HmiTagSink sink{};
    std::string host;
    unsigned short port = 502;
    uint8_t unit = 1;
    int timeoutMs = 1000;
    int reconnectMs = 3000;
    long long reconnectNotBefore = 0;
    std::string error;
    std::vector<Tag> tags;
    std::unordered_map<std::string, size_t> index;
    std::vector<hmi::BatchPoint> points;
    std::unordered_set<std::string> active;
    std::vector<long long> lastRead;
    std::vector<hmi::BatchPlan> plans;
    // Per plan: the device answered its last read with an exception.
    std::vector<bool> refused;
    // The plan a poll begins with, so that a link the device drops now and then still reads every plan.
    size_t resumeAt = 0;
    std::vector<HeldValue> held;
    bool rebuild = false;
    ModbusWire::WordOrder wordOrder = ModbusWire::WordOrder::Abcd;
    uint16_t transaction = 0;
    TcpSocket socket;
    SerialSettings line;
    SerialPort serialPort;
};

void rebuildPlans(Driver &d)
{
    std::vector<hmi::BatchPoint> wanted;
    for (const hmi::BatchPoint &p : d.points)
        if (d.active.count(p.key))
            wanted.push_back(p);
    d.plans = buildBatchPlans(wanted, BatchLimits{d.serial() ? 120u : 125u, 0});
    d.refused.assign(d.plans.size(), false);
    d.resumeAt = 0;
    d.rebuild = false;
}

bool linkOpen(const Driver &d)
{
    return d.serial() ? d.serialPort.isOpen() : d.socket.isOpen();
}

void report(Driver &d, const BatchPoint &point, const HmiValueView &value, int quality, long long timestampMs);

// The readings held for an RTU line's verdict reported good when they stand, uncertain when it threw them away.
// Without wait they may stay held for a later poll.
void settleReadings(Driver &d, bool wait)
{
    // The line may hold an answer whose values went nowhere (a read that failed to decode); its verdict is taken too.
    if (d.held.empty() && !d.serialPort.readings().holding())
        return;
    const ModbusWire::ReadingHold::Verdict verdict = d.serialPort.settleReadings(wait);
    if (verdict == ModbusWire::ReadingHold::Verdict::Pending)
        return;
    const bool stand = verdict == ModbusWire::ReadingHold::Verdict::Stand;
    if (!stand && !d.held.empty())
        d.error = "Modbus RTU readings thrown away: the line brought a frame more than was asked for";
    for (const HeldValue &h : d.held) {
        HmiValueView none{};
        none.type = h.value.type;
        report(d, h.point, stand ? h.value : none, stand ? HMI_QUALITY_GOOD : HMI_QUALITY_UNCERTAIN, h.at);
    }
    d.held.clear();
}

void closeLink(Driver &d)
{
    d.serialPort.close();
    d.socket.close();
    settleReadings(d, false);
}

bool openLink(Driver &d, long long now)
{
    const bool opened =
        d.serial() ? d.serialPort.open(d.line, &d.error) : d.socket.connectTo(d.host, d.port, d.timeoutMs, &d.error);
    if (opened) {
        d.quality = HMI_QUALITY_UNCERTAIN;
        return true;
    }
    d.quality = HMI_QUALITY_BAD;
    d.reconnectNotBefore = now + d.reconnectMs;
    return false;
}

bool transactTcp(Driver &d, const std::vector<uint8_t> &pdu, std::vector<uint8_t> *response)
{
    ++d.transaction;
    std::vector<uint8_t> frame(ModbusWire::kMbapSize);
    MbapHeader::forPdu(d.transaction, d.unit, pdu.size()).write(frame.data());
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    if (!d.socket.sendAll(frame.data(), unsigned(frame.size()), &d.error))
        return false;
    uint8_t bytes[ModbusWire::kMbapSize];
    if (!d.socket.receiveExact(bytes, ModbusWire::kMbapSize, &d.error))
        return false;
    const MbapHeader header = MbapHeader::read(bytes);
    if (header.transaction != d.transaction || header.unit != d.unit
        || header.check() != ModbusWire::MbapCheck::Ok) {
        d.error = "invalid MBAP response";
        return false;
    }
    response->assign(header.pduSize(), 0);
    return d.socket.receiveExact(response->data(), unsigned(header.pduSize()), &d.error);
}

bool isReadFunction(uint8_t function)
{
    return function >= code(Function::ReadCoils) && function <= code(Function::ReadInputRegisters);
}

// An answer is this station's, whole by its checksum, of the function asked (or its exception) and, for a read,
// of the byte count asked, and the line falls quiet behind it for a frame gap. One refused leaves the line to fall
// quiet, so that the rest of it or an answer sent after it is not read as the next request's; the request's echo is
// passed over, and what comes before a request can have crossed the line is taken only when it fits the request. A
// read's answer waits for the line's verdict (settleReadings).
bool transactRtu(Driver &d, const std::vector<uint8_t> &pdu, std::vector<uint8_t> *response)
{
    std::vector<uint8_t> frame{d.unit};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    const uint16_t crc = ModbusWire::crc16(frame.data(), frame.size());
    frame.push_back(uint8_t(crc));
    frame.push_back(uint8_t(crc >> 8));
    d.serialPort.discardInput();
    const auto sent = std::chrono::steady_clock::now();
    if (!d.serialPort.writeAll(frame.data(), unsigned(frame.size()), &d.error))
        return false;
    const unsigned expected = unsigned(ModbusWire::rtuAnswerLength(frame.data(), frame.size()));
    d.serialPort.boundAnswer(ModbusWire::rtuAnswerBoundMs(d.timeoutMs, int(expected), d.serialPort.baudRate(),
                                                          d.serialPort.bitsPerCharacter()));
    d.serialPort.awaitRequestCrossed(sent, frame.data(), unsigned(frame.size()));
    std::vector<uint8_t> reply(3);
    if (!d.serialPort.readExact(reply.data(), 3, &d.error))
        return false;
    const uint8_t function = reply[1];
    const bool read = isReadFunction(function);
    const unsigned more = (function & ModbusWire::kExceptionFlag) ? 2u : read ? reply[2] + 2u : 5u;
    reply.resize(3 + more);
    if (!d.serialPort.readExact(reply.data() + 3, more, &d.error))
        return false;
    if (reply[0] != d.unit || !ModbusWire::crc16Holds(reply.data(), reply.size())) {
        d.error = "Modbus RTU station/CRC mismatch";
        d.serialPort.awaitSilence();
        return false;
    }
    const bool exception = function == (pdu[0] | ModbusWire::kExceptionFlag);
    if (!exception && (function != pdu[0] || (read && reply.size() != expected))) {
        d.error = "Modbus RTU answer to another request";
        d.serialPort.awaitSilence();
        return false;
    }
    if (d.serialPort.moreWithinFrameGap()) {
        d.error = "Modbus RTU answer followed by more bytes";
        d.serialPort.awaitSilence();
        return false;
    }
    response->assign(reply.begin() + 1, reply.end() - ModbusWire::kRtuChecksumSize);
    if (read && !exception)
        d.serialPort.holdReading(sent, int(frame.size()), reply.data(), int(reply.size()));
    return true;
}

bool transactAscii(Driver &d, const std::vector<uint8_t> &pdu, std::vector<uint8_t> *response)
{
    std::vector<uint8_t> message{d.unit};
    message.insert(message.end(), pdu.begin(), pdu.end());
    std::vector<char> line(ModbusWire::asciiLineSize(message.size()));
    (void)ModbusWire::encodeAsciiLine(message.data(), message.size(), line.data(), line.size());
    d.serialPort.discardInput();
    if (!d.serialPort.writeAll(reinterpret_cast<const uint8_t *>(line.data()), unsigned(line.size()), &d.error))
        return false;
    uint8_t c = 0;
    do {
        if (!d.serialPort.readByte(&c, &d.error))
            return false;
    } while (c != ':');
    std::string text;
    for (;;) {
        if (!d.serialPort.readByte(&c, &d.error))
            return false;
        if (c == '\n')
            break;
        if (c == '\r')
            continue;
        // A line that never ends is no frame: stop at a bound instead of reading forever.
        if (text.size() >= 1024) {
            d.error = "invalid Modbus ASCII frame";
            return false;
        }
        text.push_back(char(c));
    }
    std::vector<uint8_t> bytes(text.size() / 2);
    size_t size = 0;
    switch (ModbusWire::decodeAsciiDigits(text.data(), text.size(), bytes.data(), bytes.size(), &size)) {
    case ModbusWire::AsciiDecode::Ok: break;
    case ModbusWire::AsciiDecode::BadLength: d.error = "invalid Modbus ASCII frame"; return false;
    case ModbusWire::AsciiDecode::BadDigit: d.error = "invalid Modbus ASCII hex"; return false;
    case ModbusWire::AsciiDecode::BadLrc: d.error = "Modbus ASCII station/LRC mismatch"; return false;
    }
    if (bytes[0] != d.unit) {
        d.error = "Modbus ASCII station/LRC mismatch";
        return false;
    }
    response->assign(bytes.begin() + 1, bytes.begin() + long(size));
    return true;
}

bool transact(Driver &d, const std::vector<uint8_t> &pdu, std::vector<uint8_t> *response)
{
    switch (d.framing) {
    case Framing::Rtu: return transactRtu(d, pdu, response);
    case Framing::Ascii: return transactAscii(d, pdu, response);
    case Framing::Tcp: break;
    }
    return transactTcp(d, pdu, response);
}

// The connection's "wordOrder" option, in either case and with blanks ignored.
bool wordOrderOption(const char *options, ModbusWire::WordOrder *out)
{
    std::string text;
    for (char c : readTextOption(options, "wordOrder", "ABCD"))
        if (!std::isspace(static_cast<unsigned char>(c)))
            text.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    return ModbusWire::parseWordOrder(text.c_str(), out);
}

template <Framing F>
void *createDriver()
{
    return new Driver(F);
}

void destroyDriver(void *instance)
{
    delete static_cast<Driver *>(instance);
}

int startDriver(void *instance, const HmiDriverConfig *cfg, const HmiMapEntry *map, int count, const HmiTagSink *sink)
{
    auto *d = static_cast<Driver *>(instance);
    if (!d)
        return 0;
    if (!sink || !cfg || !sink->onValue || count < 0 || (!map && count > 0)) {
        d->error = "invalid driver configuration";
        return 0;
    }
    d->timeoutMs = cfg->timeoutMs < 1 ? 1 : cfg->timeoutMs;
    if (d->serial()) {
        d->line.path = cfg->serialPort ? cfg->serialPort : "";
        d->line.baudRate = cfg->baudRate;
        d->line.dataBits = cfg->dataBits;
        d->line.stopBits = cfg->stopBits;
        const char p = cfg->parity && cfg->parity[0] ? cfg->parity[0] : 'N';
        d->line.parity = char(p >= 'a' && p <= 'z' ? p - 'a' + 'A' : p);
        d->line.timeoutMs = d->timeoutMs;
        d->unit = uint8_t(std::min(247, std::max(1, cfg->station)));
    } else {
        d->host = cfg->host ? cfg->host : "";
        d->port = cfg->port < 1 || cfg->port > 65535 ? 502 : (unsigned short)cfg->port;
        d->unit = uint8_t(std::min(247, std::max(0, cfg->station)));
    }
    d->reconnectMs = cfg->reconnectMs < 1 ? 1 : cfg->reconnectMs;
    if (!wordOrderOption(cfg->driverOptions, &d->wordOrder)) {
        d->error = "bad wordOrder";
        return 0;
    }
    d->sink = *sink;
    d->held.clear();
    d->tags.clear();
    d->index.clear();
    d->points.clear();
    d->active.clear();
    d->rebuild = false;
    for (int i = 0; i < count; ++i) {
        const HmiMapEntry &e = map[i];
        if (d->serial() && (!e.tagId || !e.tagId[0]))
            return 0;
        if (!d->serial() && (!e.tagId || !e.address))
            continue;
        Tag tag;
        tag.id = e.tagId;
        tag.access = e.access ? e.access : "rw";
        tag.type = e.valueType;
        tag.periodMs = e.periodMs < 1 ? 1 : e.periodMs;
        if (!parseAddress(e.address ? e.address : "", &tag.address, &d->error))
            return 0;
        const bool bits = isBitArea(tag.address.area);
        if (bits && tag.type != HMI_VALUE_BOOL) {
            d->error = d->serial() ? "bit area requires BOOL" : "bit area requires BOOL tag";
            return 0;
        }
        // A tag the register decoder cannot carry would fail every read of its
        // plan and take the whole connection down with it: refuse it here.
        if (!bits && (tag.type < HMI_VALUE_BOOL || tag.type > HMI_VALUE_LREAL)) {
            d->error = "unsupported register value type";
            return 0;
        }
        BatchPoint p;
        p.key = tag.id;
        p.area = int8_t(tag.address.area);
        p.address = tag.address.offset;
        p.width = bits ? 1 : valueWidth(tag.type);
        p.periodMs = tag.periodMs;
        d->index[tag.id] = d->tags.size();
        d->active.insert(tag.id);
        d->points.push_back(p);
        d->tags.push_back(std::move(tag));
    }
    d->lastRead.assign(d->tags.size(), 0);
    rebuildPlans(*d);
    d->running = true;
    d->quality = HMI_QUALITY_UNCERTAIN;
    if (!d->serial()) {
        d->error.clear();
        d->reconnectNotBefore = 0;
    }
    return 1;
}

void stopDriver(void *instance)
{
    auto *d = static_cast<Driver *>(instance);
    if (!d)
        return;
    d->held.clear();
    closeLink(*d);
    d->running = false;
    d->quality = HMI_QUALITY_BAD;
}

// The record of a plan's point: the last entry of that tag id.
size_t tagOf(const Driver &d, const BatchPoint &p)
{
    return d.index.at(p.key);
}

const char *areaPrefix(AddressArea area)
{
    switch (area) {
    case AddressArea::Coil: return "coil:";
    case AddressArea::DiscreteInput: return "di:";
    case AddressArea::InputRegister: return "ir:";
    default: return "hr:";
    }
}

bool planDue(const Driver &d, const BatchPlan &plan, long long now)
{
    for (const BatchPoint &p : plan.points) {
        const long long last = d.lastRead[tagOf(d, p)];
        if (last == 0 || now - last >= plan.periodMs)
            return true;
    }
    return false;
}

// How soon on the poll clock a plan is due again; 0 when one is due now.
long long msUntilDue(const Driver &d, long long now)
{
    long long soonest = -1;
    for (const BatchPlan &plan : d.plans) {
        for (const BatchPoint &p : plan.points) {
            const long long last = d.lastRead[tagOf(d, p)];
            const long long left = last == 0 ? 0 : std::max(0LL, last + plan.periodMs - now);
            soonest = soonest < 0 ? left : std::min(soonest, left);
        }
    }
    return std::max(soonest, 0LL);
}

void report(Driver &d, const BatchPoint &point, const HmiValueView &value, int quality, long long timestampMs)
{
    HmiTagUpdate update{};
    update.tagId = point.key.c_str();
    update.value = value;
    update.quality = quality;
    update.timestampMs = timestampMs;
    d.sink.onValue(d.sink.context, &update);
}

enum class PlanRead { Values, Refused, LinkFailed };

// One read of a plan. An exception is a whole, valid answer: it marks only this plan's tags bad
// (the host keeps their values) and leaves the link as it is.
PlanRead readPlan(Driver &d, size_t index, long long now)
{
    const BatchPlan &plan = d.plans[index];
    for (const BatchPoint &p : plan.points)
        d.lastRead[tagOf(d, p)] = now;
    const auto area = AddressArea(plan.area);
    const uint8_t function = readFunction(area);
    const uint16_t start = uint16_t(plan.start);
    const uint16_t quantity = uint16_t(plan.count);
    std::vector<uint8_t> response, data;
    if (!transact(d, encodeReadPdu(function, start, quantity), &response))
        return PlanRead::LinkFailed;
    if (isException(response, function)) {
        // The text changes only when a plan is newly refused, so the host logs each refusal once.
        if (!d.refused[index]) {
            std::string exception;
            (void)decodeReadPdu(response, function, quantity, nullptr, &exception);
            d.error = exception + " reading " + areaPrefix(area) + std::to_string(start) + " count "
                      + std::to_string(quantity);
        }
        d.refused[index] = true;
        for (const BatchPoint &p : plan.points) {
            HmiValueView none{};
            none.type = d.tags[tagOf(d, p)].type;
            report(d, p, none, HMI_QUALITY_BAD, now);
        }
        return PlanRead::Refused;
    }
    if (!decodeReadPdu(response, function, quantity, &data, &d.error))
        return PlanRead::LinkFailed;
    std::vector<HmiValueView> values(plan.points.size());
    for (size_t i = 0; i < plan.points.size(); ++i) {
        const Tag &tag = d.tags[tagOf(d, plan.points[i])];
        if (!decodeValue(data, isBitArea(area), start, tag.address.offset, tag.type, d.wordOrder, &values[i],
                         &d.error))
            return PlanRead::LinkFailed;
    }
    d.refused[index] = false;
    for (size_t i = 0; i < plan.points.size(); ++i) {
        if (d.framing == Framing::Rtu)
            d.held.push_back(HeldValue{plan.points[i], values[i], now});
        else
            report(d, plan.points[i], values[i], HMI_QUALITY_GOOD, now);
    }
    return PlanRead::Values;
}

void pollDriver(void *instance, long long now)
{
    auto *d = static_cast<Driver *>(instance);
    if (!d || !d->running)
        return;
    if (d->rebuild)
        rebuildPlans(*d);
    if (!linkOpen(*d)) {
        if (now < d->reconnectNotBefore || !openLink(*d, now))
            return;
    }
    settleReadings(*d, false);
    if (d->plans.empty()) {
        d->quality = HMI_QUALITY_GOOD;
        return;
    }
    bool anyRead = false;
    const size_t count = d->plans.size();
    const size_t first = d->resumeAt < count ? d->resumeAt : 0;
    for (size_t k = 0; k < count; ++k) {
        const size_t index = (first + k) % count;
        if (!planDue(*d, d->plans[index], now))
            continue;
        // The readings of the last poll are settled before the next request puts more behind them.
        if (!anyRead)
            settleReadings(*d, true);
        if (readPlan(*d, index, now) != PlanRead::LinkFailed) {
            anyRead = true;
            continue;
        }
        // The plan was not read: it is due again on the next link.
        for (const BatchPoint &p : d->plans[index].points)
            d->lastRead[tagOf(*d, p)] = 0;
        closeLink(*d);
        d->reconnectNotBefore = now + d->reconnectMs;
        d->quality = anyRead ? HMI_QUALITY_UNCERTAIN : HMI_QUALITY_BAD;
        // A device that drops the link after some requests goes on where it stopped; a plan
        // that fails on a fresh link is passed over, so it cannot keep the others from being read.
        d->resumeAt = anyRead ? index : (index + 1) % count;
        return;
    }
    d->resumeAt = 0;
    if (anyRead || d->serial())
        d->quality = HMI_QUALITY_GOOD;
    // Where the line stays idle until the verdict anyway, it is waited for, so the readings come out in this poll.
    if (!d->held.empty() && d->serialPort.readings().quietLeft().count() <= msUntilDue(*d, now))
        settleReadings(*d, true);
}

int writeDriver(void *instance, const char *tagId, const HmiValueView *value)
{
    auto *d = static_cast<Driver *>(instance);
    // The serial variants keep their tag table through stop and still write.
    if (!d || !tagId || !value || (!d->running && !d->serial()))
        return 0;
    const Tag *found = tarnlink::tagNamed(*d, tagId);
    if (!found)
        return 0;
    const Tag &tag = *found;
    if (!tarnlink::accessAllowsWrite(tag.access.c_str())) {
        d->error = "tag is read-only";
        return 0;
    }
    const long long now = tarnlink::wallClockMs(); // the host's poll clock, so reconnect times compare
    if (!linkOpen(*d)) {
        if (now < d->reconnectNotBefore || !openLink(*d, now))
            return 0;
    }
    if (!isBitArea(tag.address.area) && valueWidth(value->type) != valueWidth(tag.type)) {
        d->error = "value type does not match tag";
        return 0;
    }
    const std::vector<uint8_t> pdu = encodeWritePdu(tag.address, *value, d->wordOrder, &d->error);
    if (pdu.empty())
        return 0;
    std::vector<uint8_t> response;
    if (!transact(*d, pdu, &response))
        return 0;
    switch (checkWriteReply(pdu, response, &d->error)) {
    case WriteReply::Confirmed: return 1;
    case WriteReply::Exception: return 0;
    case WriteReply::Mismatch: break;
    }
    if (!d->serial())
        d->error = "write echo mismatch";
    return 0;
}

int setActiveDriver(void *instance, const char *const *ids, int count)
{
    auto *d = static_cast<Driver *>(instance);
    if (!d)
        return 0;
    if (!d->running) {
        d->error = "driver is not running";
        return 0;
    }
    if (count < 0 || (!ids && count > 0)) {
        d->error = "invalid active tag set";
        return 0;
    }
    std::unordered_set<std::string> next;
    for (int i = 0; i < count; ++i)
        if (ids[i])
            next.insert(ids[i]);
    for (const BatchPoint &p : d->points)
        if (next.count(p.key) && !d->active.count(p.key))
            d->lastRead[tagOf(*d, p)] = 0;
    d->active = std::move(next);
    d->rebuild = true;
    return 1;
}

} // namespace

HmiDriverApi masterApi(Framing framing)
{
    HmiDriverApi own{};
    own.size = sizeof(HmiDriverApi);
    own.version = HMI_DRIVER_API_VERSION;
    switch (framing) {
    case Framing::Rtu:
        own.name = "modbus-rtu";
        own.create = createDriver<Framing::Rtu>;
        break;
    case Framing::Ascii:
        own.name = "modbus-ascii";
        own.create = createDriver<Framing::Ascii>;
        break;
    case Framing::Tcp:
        own.name = "modbus-tcp";
        own.create = createDriver<Framing::Tcp>;
        break;
    }
    own.destroy = destroyDriver;
    own.start = startDriver;
    own.stop = stopDriver;
    own.poll = pollDriver;
    own.write = writeDriver;
    own.quality = tarnlink::qualityOf<Driver>;
    own.error = tarnlink::errorOf<Driver>;
    own.setActive = setActiveDriver;
    return own;
}

} // namespace modbus
} // namespace hmi
