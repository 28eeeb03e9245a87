// Modbus TCP master: the mapped tags grouped into range reads, read when due,
// decoded and reported; single writes confirmed by the slave's echo.

#include "ModbusCodec.h"

#include <drivers/common/BatchPlanner.h>
#include <drivers/common/DriverExport.h>
#include <drivers/common/TcpSocket.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using hmi::modbus::Address;

// One accepted map entry. Two entries with the same id both stay in the tags list, but lookups by
// id find the later one.
struct Tag
{
    std::string id;
    std::string access;
    Address address;
    int type = HMI_VALUE_INT16;
    int periodMs = 1;
};

// The whole state of one plug-in instance. tags and lastRead run in parallel, and index maps a tag
// id to its position in both. points holds every mapped tag, active the ids wanted now, and plans
// the range reads built from the points that are active.
struct Driver
{
    bool running = false;
    int quality = HMI_QUALITY_BAD;
    HmiTagSink sink{};
    std::string host;
    unsigned short port = 502;
    uint8_t unit = 1;
    int timeoutMs = 1000;
    int reconnectMs = 3000;
    // Earliest time, on the poll clock, for the next connection attempt; 0 permits one at once.
    // Polls and writes share it.
    long long reconnectNotBefore = 0;
    std::string error;
    std::vector<Tag> tags;
    std::unordered_map<std::string, size_t> index;
    std::vector<hmi::BatchPoint> points;
    std::unordered_set<std::string> active;
    // Time of the last read attempt per tag; 0 means never read, which makes the tag due at the
    // next poll.
    std::vector<long long> lastRead;
    std::vector<hmi::BatchPlan> plans;
    bool rebuild = false;
    uint16_t transaction = 0;
    hmi::TcpSocket socket;
};

// Most items in one range read. 125 registers give 250 data bytes, and with the function code,
// byte count and unit id the MBAP length is 253, within the 254 that transact accepts.
const uint32_t kMaxSpan = 125;

long long wallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Filters points by the active set and regroups them. The read times live in lastRead, outside the
// plans, so regrouping does not disturb when a tag is next due.
void rebuildPlans(Driver &d)
{
    std::vector<hmi::BatchPoint> wanted;
    for (const hmi::BatchPoint &p : d.points)
        if (d.active.count(p.key))
            wanted.push_back(p);
    d.plans = hmi::buildBatchPlans(wanted, hmi::BatchLimits{kMaxSpan, 0});
    d.rebuild = false;
}

// A fresh connection is only UNCERTAIN, because no slave has answered yet; a poll raises it to
// GOOD. A failure at 10000 with a reconnect delay of 3000 blocks further attempts until 13000.
bool openLink(Driver &d, long long now)
{
    if (d.socket.connectTo(d.host, d.port, d.timeoutMs, &d.error)) {
        d.quality = HMI_QUALITY_UNCERTAIN;
        return true;
    }
    d.quality = HMI_QUALITY_BAD;
    d.reconnectNotBefore = now + d.reconnectMs;
    return false;
}

// Sends one request and blocks until its reply or a socket error. The MBAP length counts the unit
// id plus the PDU, so a 5-byte read PDU gets length 6 in a 12-byte frame. The transaction number
// wraps from 65535 to 0.
bool transact(Driver &d, const std::vector<uint8_t> &pdu, std::vector<uint8_t> *response)
{
    ++d.transaction;
    const uint16_t length = uint16_t(pdu.size() + 1);
    std::vector<uint8_t> frame{uint8_t(d.transaction >> 8), uint8_t(d.transaction), 0, 0,
                               uint8_t(length >> 8),        uint8_t(length),       d.unit};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    if (!d.socket.sendAll(frame.data(), unsigned(frame.size()), &d.error))
        return false;
    uint8_t header[7];
    if (!d.socket.receiveExact(header, 7, &d.error))
        return false;
    const unsigned id = unsigned(header[0]) << 8 | header[1];
    const unsigned protocol = unsigned(header[2]) << 8 | header[3];
    const unsigned len = unsigned(header[4]) << 8 | header[5];
    // The reply must carry this request's transaction number and unit. The length includes the
    // unit id, so 2 to 254 leaves a PDU of 1 to 253 bytes.
    if (id != d.transaction || protocol != 0 || header[6] != d.unit || len < 2 || len > 254) {
        d.error = "invalid MBAP response";
        return false;
    }
    // The unit id was already taken with the 7-byte header, so one byte less than the length
    // remains.
    response->assign(len - 1, 0);
    return d.socket.receiveExact(response->data(), len - 1, &d.error);
}

void *createDriver()
{
    return new Driver;
}

void destroyDriver(void *instance)
{
    delete static_cast<Driver *>(instance);
}

// Validates the settings, loads the map and plans the reads, but does not connect; the first poll
// or write does that. A single unusable address or type refuses the whole start.
int startDriver(void *instance, const HmiDriverConfig *cfg, const HmiMapEntry *map, int count, const HmiTagSink *sink)
{
    auto *d = static_cast<Driver *>(instance);
    if (!d)
        return 0;
    if (!sink || !cfg || !sink->onValue || count < 0 || (!map && count > 0)) {
        d->error = "invalid driver configuration";
        return 0;
    }
    d->host = cfg->host ? cfg->host : "";
    // A port out of range falls back to 502, while the station is clamped instead: 300 becomes 247
    // and -1 becomes 0.
    d->port = cfg->port < 1 || cfg->port > 65535 ? 502 : (unsigned short)cfg->port;
    d->unit = uint8_t(std::min(247, std::max(0, cfg->station)));
    d->timeoutMs = cfg->timeoutMs < 1 ? 1 : cfg->timeoutMs;
    d->reconnectMs = cfg->reconnectMs < 1 ? 1 : cfg->reconnectMs;
    d->sink = *sink;
    d->tags.clear();
    d->index.clear();
    d->points.clear();
    d->active.clear();
    d->rebuild = false;
    for (int i = 0; i < count; ++i) {
        const HmiMapEntry &e = map[i];
        // Entries without an id or address are passed over and do not fail the start.
        if (!e.tagId || !e.address)
            continue;
        Tag tag;
        tag.id = e.tagId;
        tag.access = e.access ? e.access : "rw";
        tag.type = e.valueType;
        tag.periodMs = e.periodMs < 1 ? 1 : e.periodMs;
        if (!hmi::modbus::parseAddress(e.address, &tag.address, &d->error))
            return 0;
        const bool bits = hmi::modbus::isBitArea(tag.address.area);
        if (bits && tag.type != HMI_VALUE_BOOL) {
            d->error = "bit area requires BOOL tag";
            return 0;
        }
        // A tag the register decoder cannot carry would fail every read of its
        // plan and take the whole connection down with it: refuse it here.
        if (!bits && (tag.type < HMI_VALUE_BOOL || tag.type > HMI_VALUE_LREAL)) {
            d->error = "unsupported register value type";
            return 0;
        }
        hmi::BatchPoint p;
        p.key = tag.id;
        p.area = int8_t(tag.address.area);
        p.address = tag.address.offset;
        p.width = bits ? 1 : hmi::modbus::valueWidth(tag.type);
        p.periodMs = tag.periodMs;
        // Taken before the push_back below, the size is the position this tag is about to get. A
        // repeated id overwrites the earlier position, so the last entry wins.
        d->index[tag.id] = d->tags.size();
        d->active.insert(tag.id);
        d->points.push_back(p);
        d->tags.push_back(std::move(tag));
    }
    d->lastRead.assign(d->tags.size(), 0);
    rebuildPlans(*d);
    d->running = true;
    d->quality = HMI_QUALITY_UNCERTAIN;
    d->error.clear();
    d->reconnectNotBefore = 0;
    return 1;
}

// Clearing running makes polls and writes return early. The tags and plans stay in place until the
// next start replaces them.
void stopDriver(void *instance)
{
    auto *d = static_cast<Driver *>(instance);
    if (!d)
        return;
    d->socket.close();
    d->running = false;
    d->quality = HMI_QUALITY_BAD;
}

// The record of a plan's point: the last entry of that tag id.
size_t tagOf(const Driver &d, const hmi::BatchPoint &p)
{
    // startDriver indexes each key it puts in points, and the plans are built from those points,
    // so at() finds the key.
    return d.index.at(p.key);
}

// One pass: apply a pending regrouping, make sure the link is up, then read each due plan in turn.
// The first failed read or decode closes the socket and ends the pass, leaving the remaining plans
// for after the reconnect.
void pollDriver(void *instance, long long now)
{
    auto *d = static_cast<Driver *>(instance);
    if (!d || !d->running)
        return;
    if (d->rebuild)
        rebuildPlans(*d);
    if (!d->socket.isOpen()) {
        if (now < d->reconnectNotBefore || !openLink(*d, now))
            return;
    }
    // With nothing to read, the open connection alone counts as GOOD.
    if (d->plans.empty()) {
        d->quality = HMI_QUALITY_GOOD;
        return;
    }
    bool anyRead = false;
    for (const hmi::BatchPlan &plan : d->plans) {
        bool due = false;
        for (const hmi::BatchPoint &p : plan.points) {
            const long long last = d->lastRead[tagOf(*d, p)];
            // One due point makes the whole plan due, since the range is read in one request. With
            // a period of 500 and a last read at 1000, 1499 is too early and 1500 is due.
            if (last == 0 || now - last >= plan.periodMs)
                due = true;
        }
        if (!due)
            continue;
        // Stamped before the request, so a plan whose read fails waits out its period as well as
        // the reconnect delay.
        for (const hmi::BatchPoint &p : plan.points)
            d->lastRead[tagOf(*d, p)] = now;
        const auto area = hmi::AddressArea(plan.area);
        const uint8_t function = hmi::modbus::readFunction(area);
        const uint16_t start = uint16_t(plan.start);
        const uint16_t quantity = uint16_t(plan.count);
        std::vector<uint8_t> response, data;
        bool ok = transact(*d, hmi::modbus::encodeReadPdu(function, start, quantity), &response)
            && hmi::modbus::decodeReadPdu(response, function, quantity, &data, &d->error);
        for (size_t i = 0; ok && i < plan.points.size(); ++i) {
            const Tag &tag = d->tags[tagOf(*d, plan.points[i])];
            HmiTagUpdate update{};
            ok = hmi::modbus::decodeValue(data, hmi::modbus::isBitArea(area), start, tag.address.offset, tag.type,
                                          &update.value, &d->error);
            if (!ok)
                break;
            // The pointer borrows the plan's key, which holds because plans are regrouped only at
            // the start of a poll or in startDriver.
            update.tagId = plan.points[i].key.c_str();
            update.quality = HMI_QUALITY_GOOD;
            update.timestampMs = now;
            d->sink.onValue(d->sink.context, &update);
        }
        if (!ok) {
            d->socket.close();
            d->reconnectNotBefore = now + d->reconnectMs;
            // Values already reported in this pass are current while the rest are not, hence
            // UNCERTAIN; if the first read of the pass fails, the quality is BAD.
            d->quality = anyRead ? HMI_QUALITY_UNCERTAIN : HMI_QUALITY_BAD;
            return;
        }
        anyRead = true;
    }
    // A pass in which no plan was due leaves the quality as it was.
    if (anyRead)
        d->quality = HMI_QUALITY_GOOD;
}

// Writes immediately on the caller's thread, opening the link if needed but respecting the
// reconnect delay. Returns 1 only after the slave has confirmed.
int writeDriver(void *instance, const char *tagId, const HmiValueView *value)
{
    auto *d = static_cast<Driver *>(instance);
    if (!d || !tagId || !value || !d->running)
        return 0;
    const auto it = d->index.find(tagId);
    if (it == d->index.end()) {
        d->error = "unknown tag";
        return 0;
    }
    const Tag &tag = d->tags[it->second];
    if (!tarnlink::accessAllowsWrite(tag.access.c_str())) {
        d->error = "tag is read-only";
        return 0;
    }
    const long long now = wallClockMs(); // the host's poll clock, so reconnect times compare
    if (!d->socket.isOpen()) {
        if (now < d->reconnectNotBefore || !openLink(*d, now))
            return 0;
    }
    // An empty PDU means the value could not be encoded for this address, so nothing is sent.
    const std::vector<uint8_t> pdu = hmi::modbus::encodeWriteSinglePdu(tag.address, *value, &d->error);
    if (pdu.empty())
        return 0;
    std::vector<uint8_t> response;
    if (!transact(*d, pdu, &response))
        return 0;
    // A slave answers a single write by repeating the request in full; an exception reply differs
    // from it and fails here too.
    if (response != pdu) {
        d->error = "write echo mismatch";
        return 0;
    }
    return 1;
}

// Replaces the set of tags to read. Null ids are skipped, ids outside the map match no point, and
// a count of 0 stops all reads while the connection is kept.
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
    // Newly activated tags are made due at once; those already active keep their rhythm. This must
    // run before active is overwritten, as it compares the old set with the new one.
    for (const hmi::BatchPoint &p : d->points)
        if (next.count(p.key) && !d->active.count(p.key))
            d->lastRead[tagOf(*d, p)] = 0;
    d->active = std::move(next);
    // The regrouping is left to the next poll, so a call from inside the value sink cannot replace
    // the plans that poll is walking.
    d->rebuild = true;
    return 1;
}

} // namespace

TARNLINK_EXPORT int tarnlink_get_api(int version, HmiDriverApi *table)
{
    HmiDriverApi own{};
    own.size = sizeof(HmiDriverApi);
    own.version = HMI_DRIVER_API_VERSION;
    own.name = "modbus-tcp";
    own.create = createDriver;
    own.destroy = destroyDriver;
    own.start = startDriver;
    own.stop = stopDriver;
    own.poll = pollDriver;
    own.write = writeDriver;
    own.quality = tarnlink::qualityOf<Driver>;
    own.error = tarnlink::errorOf<Driver>;
    own.setActive = setActiveDriver;
    return tarnlink::answerApiRequest(version, table, own);
}
