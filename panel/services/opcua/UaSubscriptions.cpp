/*
 * Runs the subscriptions of a session: service handlers create and change them and their items,
 * and publishStep, called with the current time, samples values and sends them. A Publish request
 * is normally not answered on arrival but waits in the session until a subscription has changes or
 * owes a keep-alive. Samples go from the nodes into each item's queue, from there into a numbered
 * notification, and a copy stays for Republish until acknowledged or pushed out. This state lives
 * in UaSession, and waiting requests name their connection by id because it may close before they
 * are answered.
 */
#include "UaSubscriptions.h"

#include "UaNodes.h"
#include "UaServiceCall.h"
#include "UaSession.h"
#include "UaTransport.h"

#include <algorithm>

using Ua::NodeId;
using Ua::Reader;
using Ua::Writer;

namespace {

// Publish requests one session may have waiting; an eleventh pushes out the oldest, which is
// answered with a fault.
constexpr int kMaxPublishQueue = 10;
// Sent notifications kept for Republish until the client acknowledges them.
constexpr size_t kMaxRetransmissionQueue = 64;
// Changes kept per monitored item between two publishes.
constexpr uint32_t kMaxItemQueue = 100;
// The status bits that say values were lost before this one: the info type DataValue and
// its Overflow bit.
constexpr uint32_t kOverflowBits = 0x480;

// Whether the item's filter is one the server applies: none, or a data change filter without a deadband (a
// change of the value is reported whatever its size).
bool filterApplied(const NodeId &filter, const QByteArray &body)
{
    if (filter.isNull())
        return true;
    if (filter != NodeId::num(724))
        return false;
    // The first field is read past to reach the deadband type. A body too short for both fails the
    // reader, so the filter is refused rather than taken as having no deadband.
    Reader r(body);
    r.u32();
    const uint32_t deadbandType = r.u32();
    return r.ok() && deadbandType == 0;
}

uint32_t reviseQueueSize(uint32_t requested)
{
    // A request for 0 gives 1 and one for 500 gives 100. The lower bound matters to enqueue, which
    // takes a full queue to hold at least one value.
    return std::clamp<uint32_t>(requested, 1, kMaxItemQueue);
}

// A new sample into the item's queue; a full queue loses its oldest or its newest value
// and marks the value next to the gap.
void enqueue(UaMonitoredItem &item, const UA_DataValue &value)
{
    // The queue never exceeds queueSize, as modifyMonitoredItems trims it when the size shrinks,
    // so dropping one value below is enough to make room.
    if (item.queue.size() < item.queueSize) {
        item.queue.push_back(value);
        return;
    }
    UA_DataValue marked = value;
    // With size 3 and 1, 2, 3 queued, a new 4 leaves 2, 3, 4 and marks the 2, the first value
    // after the gap. A queue of one gets no mark, since it just holds the latest value.
    if (item.discardOldest) {
        item.queue.pop_front();
        item.queue.push_back(value);
        if (item.queueSize > 1) {
            item.queue.front().hasStatus = true;
            item.queue.front().status |= kOverflowBits;
        }
        return;
    }
    // Here the newest queued value gives way: 1, 2, 3 and a new 4 become 1, 2, 4, with the mark on
    // the 4 because the gap lies just before it.
    if (item.queueSize > 1) {
        marked.hasStatus = true;
        marked.status |= kOverflowBits;
    }
    item.queue.back() = marked;
}

} // namespace

UaSubscriptions::UaSubscriptions(const UA_ServerConfig &config, UaNodes &nodes, UaTransport &transport)
    : config(config), nodes(nodes), transport(transport)
{
}

// The pointer goes into the session's vector, so it is good only until a subscription is added or
// removed. Handlers that expire subscriptions must do so before the lookup.
UaSubscription *UaSubscriptions::findSubscription(UaSession &s, uint32_t id)
{
    for (UaSubscription &sub : s.subscriptions)
        if (sub.id == id)
            return &sub;
    return nullptr;
}

void UaSubscriptions::revise(UaSubscription &sub, double interval, uint32_t lifetime, uint32_t keepAlive) const
{
    // Written as a negated comparison so that a NaN from the client also ends up at the lower
    // limit; interval < min would let it through.
    if (!(interval >= config.publishingIntervalLimits.min))
        interval = config.publishingIntervalLimits.min;
    sub.publishingMs = std::min(interval, config.publishingIntervalLimits.max);
    sub.keepAliveCount = std::clamp<uint32_t>(keepAlive, 1, 1000);
    // A subscription outlives at least three keep-alive periods: keep-alive 10 with lifetime 5
    // gives lifetime 30. The clamp to 1000 above keeps the product from overflowing.
    sub.lifetimeCount = std::max(lifetime, sub.keepAliveCount * 3);
}

double UaSubscriptions::reviseSampling(double interval, const UaSubscription &sub, const UaNode *node) const
{
    // A negative interval asks for the publishing interval. The number is stored in the item, so a
    // later change of the publishing interval does not move it.
    if (interval < 0)
        interval = sub.publishingMs;
    // Never sampled faster than the server's lower limit nor than the node allows.
    interval = std::max({interval, config.samplingIntervalLimits.min, node ? node->minSampling : 0.0});
    // Applied last, so the upper limit wins even over a node with a larger minimum. With the
    // default limits, a request for 10 ms on a node that allows 250 ms gives 250.
    return std::min(interval, config.samplingIntervalLimits.max);
}

void UaSubscriptions::createSubscription(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    UaSession &s = *call.session();
    const double interval = r.f64();
    const uint32_t lifetime = r.u32();
    const uint32_t keepAlive = r.u32();
    // Read past, like the byte after the flag, so that the fields that follow are decoded from
    // their right place.
    r.u32();
    const bool enabled = r.boolean();
    r.u8();
    // fault() looks at the same reader, so after a failed decode the client gets the transport
    // error and not a ServiceFault with this code.
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    if (s.subscriptions.size() >= config.maxSubscriptionsPerSession)
        return call.fault(UA_STATUSCODE_BADTOOMANYSUBSCRIPTIONS);
    UaSubscription sub;
    sub.id = nextSubscription++;
    revise(sub, interval, lifetime, keepAlive);
    sub.publishing = enabled;
    // The first publish falls due one interval from now; as sentFirst is still false, publishStep
    // then sends a keep-alive even if nothing has changed.
    sub.nextPublishMs = call.now() + int64_t(sub.publishingMs);
    sub.lastServicedMs = call.now();
    call.reply(790);
    w.u32(sub.id);
    w.f64(sub.publishingMs);
    w.u32(sub.lifetimeCount);
    w.u32(sub.keepAliveCount);
    s.subscriptions.push_back(sub);
    call.finish();
}

void UaSubscriptions::modifySubscription(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    // The id comes first in the body, so the lookup runs before the decode check; the result must
    // not be used until both checks below have passed.
    UaSubscription *sub = findSubscription(*call.session(), r.u32());
    const double interval = r.f64();
    const uint32_t lifetime = r.u32();
    const uint32_t keepAlive = r.u32();
    r.u32();
    r.u8();
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    if (!sub)
        return call.fault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
    // nextPublishMs is left alone, so the publish already scheduled keeps its time and the new
    // interval counts from there.
    revise(*sub, interval, lifetime, keepAlive);
    sub->lastServicedMs = call.now();
    call.reply(796);
    w.f64(sub->publishingMs);
    w.u32(sub->lifetimeCount);
    w.u32(sub->keepAliveCount);
    call.finish();
}

// Switching publishing off holds back notifications, not sampling: item queues go on filling up to
// their size, and publishStep sends keep-alives in the meantime.
void UaSubscriptions::setPublishingMode(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    const bool enabled = r.boolean();
    const int n = r.arrayLength(4);
    call.reply(802);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i) {
        UaSubscription *sub = findSubscription(*call.session(), r.u32());
        if (sub)
            sub->publishing = enabled;
        w.u32(sub ? UA_STATUSCODE_GOOD : UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
    }
    w.emptyDiagnostics();
    call.finish();
}

void UaSubscriptions::deleteSubscriptions(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    std::vector<UaSubscription> &subscriptions = call.session()->subscriptions;
    const int n = r.arrayLength(4);
    call.reply(850);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i) {
        const uint32_t id = r.u32();
        // The size tells whether the erase found anything. An id listed twice gets Good the first
        // time and BadSubscriptionIdInvalid the second.
        const auto before = subscriptions.size();
        subscriptions.erase(std::remove_if(subscriptions.begin(), subscriptions.end(),
                                           [id](const UaSubscription &x) { return x.id == id; }),
                            subscriptions.end());
        w.u32(before != subscriptions.size() ? UA_STATUSCODE_GOOD : UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
    }
    w.emptyDiagnostics();
    call.finish();
}

void UaSubscriptions::createMonitoredItems(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    UaSubscription *sub = findSubscription(*call.session(), r.u32());
    const uint32_t timestamps = r.u32();
    const int n = r.arrayLength(20);
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    if (!sub)
        return call.fault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
    if (timestamps > 3)
        return call.fault(UA_STATUSCODE_BADTIMESTAMPSTORETURNINVALID);
    if (n == 0)
        return call.fault(UA_STATUSCODE_BADNOTHINGTODO);
    call.reply(754);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i) {
        UaMonitoredItem item;
        item.node = r.nodeId();
        item.attribute = r.u32();
        r.string();
        r.qualifiedName(nullptr, nullptr);
        item.mode = r.u32();
        item.clientHandle = r.u32();
        double sampling = r.f64();
        QByteArray filterBody;
        const NodeId filter = r.extensionObject(&filterBody);
        item.queueSize = reviseQueueSize(r.u32());
        item.discardOldest = r.boolean();
        // The half-written response does no harm to the client: finish() sees the failed reader
        // and sends the error in its place.
        if (!r.ok())
            break;
        // The first check that fails gives the item's status. A refused item still gets a full
        // result entry, so results stay in step with the request.
        UA_StatusCode status = UA_STATUSCODE_GOOD;
        const UaNode *node = nodes.find(item.node);
        if (!node)
            status = UA_STATUSCODE_BADNODEIDUNKNOWN;
        else if (item.attribute < 1 || item.attribute > 22)
            status = UA_STATUSCODE_BADATTRIBUTEIDINVALID;
        else if (!filterApplied(filter, filterBody))
            status = UA_STATUSCODE_BADMONITOREDITEMFILTERUNSUPPORTED;
        else if (sub->items.size() >= config.maxMonitoredItemsPerSubscription)
            status = UA_STATUSCODE_BADTOOMANYMONITOREDITEMS;
        // Done for refused items too, as the response carries the interval either way; node may be
        // null here, which reviseSampling allows for.
        sampling = reviseSampling(sampling, *sub, node);
        if (status == UA_STATUSCODE_GOOD) {
            item.id = nextItem++;
            item.samplingMs = sampling;
            // Due at once, so the next publishStep takes the first sample without waiting for a
            // sampling interval.
            item.nextSampleMs = call.now();
            sub->items.push_back(item);
        }
        w.u32(status);
        w.u32(status == UA_STATUSCODE_GOOD ? item.id : 0);
        w.f64(sampling);
        w.u32(item.queueSize);
        w.emptyExtensionObject();
    }
    w.emptyDiagnostics();
    call.finish();
}

void UaSubscriptions::modifyMonitoredItems(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    UaSubscription *sub = findSubscription(*call.session(), r.u32());
    r.u32();
    const int n = r.arrayLength(20);
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    if (!sub)
        return call.fault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
    call.reply(766);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i) {
        const uint32_t id = r.u32();
        const uint32_t handle = r.u32();
        double sampling = r.f64();
        QByteArray filterBody;
        const NodeId filter = r.extensionObject(&filterBody);
        const uint32_t queueSize = reviseQueueSize(r.u32());
        const bool discardOldest = r.boolean();
        if (!r.ok())
            break;
        auto it = std::find_if(sub->items.begin(), sub->items.end(),
                               [id](const UaMonitoredItem &m) { return m.id == id; });
        const bool applied = filterApplied(filter, filterBody);
        // When the id is unknown and the filter is refused as well, the filter's status is the one
        // reported.
        if (it == sub->items.end() || !applied) {
            w.u32(applied ? UA_STATUSCODE_BADMONITOREDITEMIDINVALID : UA_STATUSCODE_BADMONITOREDITEMFILTERUNSUPPORTED);
            w.f64(0);
            w.u32(0);
            w.emptyExtensionObject();
            continue;
        }
        sampling = reviseSampling(sampling, *sub, nodes.find(it->node));
        // The sample already scheduled keeps its time; the new interval takes effect after it.
        it->samplingMs = sampling;
        it->clientHandle = handle;
        it->queueSize = queueSize;
        it->discardOldest = discardOldest;
        // A smaller queue keeps its newest values.
        while (it->queue.size() > queueSize)
            it->queue.pop_front();
        w.u32(UA_STATUSCODE_GOOD);
        w.f64(sampling);
        w.u32(queueSize);
        w.emptyExtensionObject();
    }
    w.emptyDiagnostics();
    call.finish();
}

void UaSubscriptions::changeMonitoredItems(UaServiceCall &call, bool settingMode)
{
    Reader &r = call.request();
    Writer &w = call.response();
    UaSubscription *sub = findSubscription(*call.session(), r.u32());
    // Only the mode-setting request has a mode before its ids. Reading one for a delete would
    // swallow the start of the id array.
    const uint32_t mode = settingMode ? r.u32() : 0;
    const int n = r.arrayLength(4);
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    if (!sub)
        return call.fault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
    call.reply(settingMode ? 772 : 784);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i) {
        const uint32_t id = r.u32();
        // Looked up afresh for each id, because erasing an item shifts those behind it and
        // invalidates iterators to them.
        auto it = std::find_if(sub->items.begin(), sub->items.end(),
                               [id](const UaMonitoredItem &m) { return m.id == id; });
        if (it == sub->items.end()) {
            w.u32(UA_STATUSCODE_BADMONITOREDITEMIDINVALID);
            continue;
        }
        if (settingMode)
            it->mode = mode;
        else
            sub->items.erase(it);
        w.u32(UA_STATUSCODE_GOOD);
    }
    w.emptyDiagnostics();
    call.finish();
}

void UaSubscriptions::publish(UaServiceCall &call)
{
    Reader &r = call.request();
    UaSession &s = *call.session();
    const int n = r.arrayLength(8);
    UaPendingPublish p;
    p.connection = call.connection().id;
    p.requestId = call.requestId();
    p.requestHandle = call.header().handle;
    // A subscription whose lifetime ran out before this request is gone.
    expireSubscriptions(s, call.now());
    for (int i = 0; i < n && r.ok(); ++i) {
        const uint32_t id = r.u32();
        const uint32_t sequence = r.u32();
        UaSubscription *sub = findSubscription(s, id);
        uint32_t result = UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID;
        // Each acknowledgement gets one result, in order, sent with the response that later
        // answers this request. With 5, 6 and 7 kept, acknowledging 6 leaves 5 and 7; a second
        // acknowledgement of 6 gets BadSequenceNumberUnknown.
        if (sub && r.ok()) {
            auto &kept = sub->retransmission;
            const auto at = std::find_if(kept.begin(), kept.end(),
                                         [sequence](const auto &entry) { return entry.first == sequence; });
            result = at == kept.end() ? UA_STATUSCODE_BADSEQUENCENUMBERUNKNOWN : UA_STATUSCODE_GOOD;
            if (at != kept.end())
                kept.erase(at);
        }
        p.ackResults.push_back(result);
    }
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    // This must come after the expiry above, or a request arriving too late would revive a
    // subscription whose lifetime had run out.
    for (UaSubscription &sub : s.subscriptions)
        sub.lastServicedMs = call.now();
    // Without a subscription, publishStep would have nothing to answer the request with, so it is
    // refused now.
    if (s.subscriptions.empty())
        return call.fault(UA_STATUSCODE_BADNOSUBSCRIPTION);
    if (call.connection().captureOnly)
        return;
    s.publishes.push_back(p);
    while (s.publishes.size() > size_t(kMaxPublishQueue)) {
        // A copy, because pop_front destroys the entry while its ids are still needed for the
        // fault. If its connection has gone, it is dropped without an answer.
        const UaPendingPublish old = s.publishes.front();
        s.publishes.pop_front();
        if (UaConnection *oc = transport.connection(old.connection))
            transport.sendMessage(*oc, old.requestId,
                                  Ua::serviceFault(old.requestHandle, UA_STATUSCODE_BADTOOMANYPUBLISHREQUESTS));
    }
}

void UaSubscriptions::republish(UaServiceCall &call)
{
    Reader &r = call.request();
    UaSession &s = *call.session();
    expireSubscriptions(s, call.now());
    UaSubscription *sub = findSubscription(s, r.u32());
    const uint32_t sequence = r.u32();
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    if (!sub)
        return call.fault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
    sub->lastServicedMs = call.now();
    const auto at = std::find_if(sub->retransmission.cbegin(), sub->retransmission.cend(),
                                 [sequence](const auto &entry) { return entry.first == sequence; });
    // A number is missing here if it was never sent, was acknowledged, or was pushed out by the
    // limit on kept notifications.
    if (at == sub->retransmission.cend())
        return call.fault(UA_STATUSCODE_BADMESSAGENOTAVAILABLE);
    // The kept bytes go out unchanged, with the sequence number and time of the first sending, and
    // stay kept until acknowledged or pushed out.
    call.reply(835);
    call.response().raw(at->second);
    call.finish();
}

void UaSubscriptions::forgetConnection(UaSession &s, int connectionId)
{
    // Removes the connection's requests wherever they stand in the queue, unlike
    // dropPublishesOfClosedConnections, which clears just the front.
    s.publishes.erase(std::remove_if(s.publishes.begin(), s.publishes.end(),
                                     [connectionId](const UaPendingPublish &p) { return p.connection == connectionId; }),
                      s.publishes.end());
}

void UaSubscriptions::dropPublishesOfClosedConnections(UaSession &s)
{
    // Looking at the front is enough, as requests are answered from there; a closed connection's
    // request behind a live one goes when it gets to the front.
    while (!s.publishes.empty() && !transport.connection(s.publishes.front().connection))
        s.publishes.pop_front();
}

void UaSubscriptions::sample(UaSession &s, UaSubscription &sub, int64_t now)
{
    for (UaMonitoredItem &item : sub.items) {
        if (item.mode == 0 || now < item.nextSampleMs)
            continue;
        // Counted from now and not from the missed time, so a late pass takes one sample instead
        // of a burst: due at 1000 with 100 ms, reached at 1350, the next is due at 1450.
        item.nextSampleMs = now + int64_t(item.samplingMs);
        UA_DataValue dv = nodes.readAttribute(&s, item.node, item.attribute, 0);
        // The comparison key is the encoded value plus the status. Timestamps are left out, so a
        // newer timestamp alone does not count as a change.
        Writer key;
        if (dv.hasValue)
            key.variant(dv.value);
        key.u32(dv.status);
        // hasLast lets the first sample through whatever it is, so the client gets a starting
        // value.
        if (item.hasLast && key.data == item.last)
            continue;
        item.hasLast = true;
        item.last = key.data;
        enqueue(item, dv);
    }
}

bool UaSubscriptions::sendPublish(UaSession &s, UaSubscription &sub, bool keepAlive)
{
    dropPublishesOfClosedConnections(s);
    // Nothing has been changed at this point, so the caller may try again later with the queued
    // values intact.
    if (s.publishes.empty())
        return false;
    const UaPendingPublish request = s.publishes.front();
    s.publishes.pop_front();
    // Not null: the call above has just removed requests at the front whose connection is gone.
    UaConnection *c = transport.connection(request.connection);
    Writer message;
    if (keepAlive) {
        // A keep-alive carries the next number without using it up.
        message.u32(sub.nextSequence);
        message.i64(Ua::nowDateTime());
        message.i32(0);
    } else {
        // The values are encoded apart because their count has to be written before them.
        Writer notification;
        int count = 0;
        Writer items;
        for (UaMonitoredItem &item : sub.items) {
            // Items that are sampled but not reporting keep their queue for when the mode is set
            // back to 2.
            if (item.mode != 2)
                continue;
            for (const UA_DataValue &value : item.queue) {
                items.u32(item.clientHandle);
                items.dataValue(value);
                ++count;
            }
            item.queue.clear();
        }
        notification.i32(count);
        notification.raw(items.data);
        notification.emptyDiagnostics();
        // Numbers start at 1. Before the first notification a keep-alive carries 1, the
        // notification then uses 1, and the next keep-alive carries 2.
        const uint32_t sequence = sub.nextSequence++;
        message.u32(sequence);
        message.i64(Ua::nowDateTime());
        message.i32(1);
        message.extensionObject(811, notification.data);
        // Kept before the list of available numbers is written below, so that list includes this
        // notification. Keep-alives are not kept.
        sub.retransmission.emplace_back(sequence, message.data);
        if (sub.retransmission.size() > kMaxRetransmissionQueue)
            sub.retransmission.pop_front();
    }
    Writer w;
    w.nodeId(NodeId::num(829));
    w.responseHeader(request.requestHandle, UA_STATUSCODE_GOOD);
    w.u32(sub.id);
    w.i32(int32_t(sub.retransmission.size()));
    for (const auto &kept : sub.retransmission)
        w.u32(kept.first);
    // No further notifications to follow: the queues of the reporting items were emptied into this
    // one message.
    w.boolean(false);
    w.raw(message.data);
    w.i32(int32_t(request.ackResults.size()));
    for (uint32_t code : request.ackResults)
        w.u32(code);
    w.emptyDiagnostics();
    transport.sendMessage(*c, request.requestId, w.data);
    return true;
}

void UaSubscriptions::expireSubscriptions(UaSession &s, int64_t now)
{
    s.subscriptions.erase(std::remove_if(s.subscriptions.begin(), s.subscriptions.end(),
                                         [now](const UaSubscription &sub) {
                                             // Computed in double, so a huge lifetime count from
                                             // the client cannot overflow. A count of 30 at 1000
                                             // ms ends the subscription 30000 ms after it was last
                                             // serviced.
                                             return double(now - sub.lastServicedMs)
                                                    >= double(sub.lifetimeCount) * sub.publishingMs;
                                         }),
                          s.subscriptions.end());
}

void UaSubscriptions::publishStep(UaSession &s, int64_t now)
{
    // Goes first, so that a leftover request of a closed connection at the front does not renew
    // the lifetimes below.
    dropPublishesOfClosedConnections(s);
    if (!s.publishes.empty()) {
        for (UaSubscription &sub : s.subscriptions)
            sub.lastServicedMs = now;
    }
    expireSubscriptions(s, now);
    for (UaSubscription &sub : s.subscriptions) {
        // Sampling runs on each pass, whether or not a publish is due, and before that check, so a
        // change found now can go out in this same pass.
        sample(s, sub, now);
        if (now < sub.nextPublishMs)
            continue;
        sub.nextPublishMs = now + int64_t(sub.publishingMs);
        bool pending = false;
        for (const UaMonitoredItem &item : sub.items)
            pending = pending || (!item.queue.empty() && item.mode == 2);
        if (sub.publishing && pending) {
            // With no request waiting, the values stay queued and are tried again one publishing
            // interval later.
            if (sendPublish(s, sub, false)) {
                sub.idleIntervals = 0;
                sub.sentFirst = true;
            }
            continue;
        }
        ++sub.idleIntervals;
        // With a count of 10, a keep-alive goes out after ten intervals without a notification. If
        // no request is waiting then, the counter is not reset, so each following interval tries
        // again.
        if (!sub.sentFirst || sub.idleIntervals >= sub.keepAliveCount) {
            if (sendPublish(s, sub, true)) {
                sub.idleIntervals = 0;
                sub.sentFirst = true;
            }
        }
    }
}
