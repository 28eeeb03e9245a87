/*
 * Drives a running OPC UA server through a test client and checks what comes back on the wire: the
 * response's type id, its service result and the echoed request handle. Request bodies are written
 * field by field, so the order of the writer calls is the message layout. The first test walks a
 * table in which later requests carry ids taken from earlier responses, so its rows depend on
 * their order. The others cover requests outside that table, the session states a service needs,
 * revised sampling intervals, and refusals by status code. Each test starts its own server and
 * connects one client, so no state passes between tests.
 */
#include "UaTestClient.h"

#include <services/opcua/UaServer.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Ua::NodeId;
using Ua::Writer;
using UaTest::activateAnonymous;
using UaTest::createSession;
using UaTest::readCurrentTime;
using UaTest::serviceBody;

// The type id of an answer when the request fails as a whole. When a single operation fails, the
// normal response type is kept and the status sits in its results: the refused deadbands in the
// last test still arrive as 754 or 766.
constexpr uint32_t kServiceFault = 397;

// What the requests of one session learn from the responses before.
struct Learned
{
    // Null until CreateSession has answered, so GetEndpoints, FindServers and CreateSession itself
    // are sent without a session.
    NodeId authToken;
    uint32_t subscription = 0;
    uint32_t item = 0;
    // Stays 0 if Publish lists no sequence number. Since numbering starts at 1, the table test can
    // use 0 to mean that nothing was learned.
    uint32_t sequence = 0;
};

// The token of a session made over the client's channel.
NodeId sessionToken(UaTest::TestClient &client)
{
    const NodeId token = UaTest::createdSessionToken(client);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // must return one. A null token is reported here and still handed to the caller.
    EXPECT_FALSE(token.isNull());
    return token;
}

// A subscription publishing every 100 ms.
QByteArray createSubscription()
{
    // The fields are the publishing interval in ms, lifetime count, keep-alive count,
    // notifications per publish (0 sets no limit), publishing enabled and priority. Both counts
    // are in publishing intervals: at 100 ms, 10 of them make a keep-alive about every second.
    return serviceBody([](Writer &w) {
        w.f64(100);
        w.u32(1000);
        w.u32(10);
        w.u32(0);
        w.boolean(true);
        w.u8(0);
    });
}

// No filter for a negative deadband, else a data change filter on status and value with an absolute deadband.
void writeFilter(Writer &w, double deadband)
{
    // Zero and negative are different requests: -1 sends no filter at all, while 0 sends a filter
    // whose deadband is switched off.
    if (deadband < 0) {
        w.emptyExtensionObject();
        return;
    }
    Writer filter;
    filter.u32(1);
    // The deadband type is 1, absolute, only for a value above 0. So 5 gives type 1 with 5.0, and
    // 0 gives type 0, none, with 0.0.
    filter.u32(deadband > 0 ? 1 : 0);
    filter.f64(deadband);
    w.extensionObject(724, filter.data);
}

// One reported item on the server's CurrentTime, sampled at the interval asked for.
QByteArray createMonitoredItem(uint32_t subscription, double samplingMs, double deadband = -1)
{
    // After the subscription come the timestamps to return (2, both) and a list of one item: node,
    // attribute 13 (Value), no index range, default encoding and mode 2 (reporting). The requested
    // parameters follow: client handle, sampling interval, filter, queue size and discard-oldest.
    return serviceBody([&](Writer &w) {
        w.u32(subscription);
        w.u32(2);
        w.i32(1);
        w.nodeId(NodeId::num(2258));
        w.u32(13);
        w.nullString();
        w.qualifiedName(0, QByteArray());
        w.u32(2);
        w.u32(7);
        w.f64(samplingMs);
        writeFilter(w, deadband);
        w.u32(1);
        w.boolean(true);
    });
}

QByteArray modifyMonitoredItem(uint32_t subscription, uint32_t item, double samplingMs, double deadband = -1)
{
    // The item is named by the id the server gave it, not by node. Node, attribute and monitoring
    // mode are absent because this service cannot change them; from the client handle on, the
    // layout is the same as at creation.
    return serviceBody([&](Writer &w) {
        w.u32(subscription);
        w.u32(2);
        w.i32(1);
        w.u32(item);
        w.u32(7);
        w.f64(samplingMs);
        writeFilter(w, deadband);
        w.u32(1);
        w.boolean(true);
    });
}

struct ServiceCase
{
    const char *name;
    uint32_t request;
    // Called just before its request is sent, not when the table is built, so it sees the ids that
    // earlier rows have stored.
    std::function<QByteArray(const Learned &)> body;
    uint32_t response;
    UA_StatusCode serviceResult = UA_STATUSCODE_GOOD;
    // Run on the response body after the common checks, and skipped when null. A row that supplies
    // it must also spell out serviceResult, which comes before it in the initializer.
    std::function<void(Ua::Reader &, Learned &)> learn = nullptr;
};

} // namespace

// Every service the server offers answers its own request with its own response, in the order
// a client uses them through one session.
TEST(UaServiceTable, EachRequestIsAnsweredByItsService)
{
    // The order of the rows matters. The session must be created and activated before the services
    // that need it, the subscription before its items, and Publish before Republish; the deletions
    // and CloseSession come last because they invalidate the ids used above them.
    const std::vector<ServiceCase> cases = {
        {"GetEndpoints", 428, [](const Learned &) { return serviceBody([](Writer &w) { w.nullString(); w.i32(-1); w.i32(-1); }); },
         431},
        {"FindServers", 422, [](const Learned &) { return serviceBody([](Writer &w) { w.nullString(); w.i32(-1); w.i32(-1); }); },
         425},
        {"CreateSession", 461, [](const Learned &) { return createSession(); }, 464, UA_STATUSCODE_GOOD,
         [](Ua::Reader &r, Learned &l) {
             // The session id comes first and is skipped; the authentication token after it is
             // what later requests must carry.
             r.nodeId();
             l.authToken = r.nodeId();
         }},
        {"ActivateSession", 467, [](const Learned &) { return activateAnonymous(); }, 470},
        {"Browse", 527,
         [](const Learned &) {
             return serviceBody([](Writer &w) {
                 // No view, no limit on references, and one node: the Objects folder (85), browsed
                 // forward. The null reference type and zero class mask filter nothing out, and 63
                 // sets all six result bits.
                 w.nodeId(NodeId());
                 w.i64(0);
                 w.u32(0);
                 w.u32(0);
                 w.i32(1);
                 w.nodeId(NodeId::num(85));
                 w.u32(0);
                 w.nodeId(NodeId());
                 w.boolean(true);
                 w.u32(0);
                 w.u32(63);
             });
         },
         530},
        {"BrowseNext", 533,
         [](const Learned &) { return serviceBody([](Writer &w) { w.boolean(false); w.i32(1); w.byteString("none"); }); }, 536},
        {"TranslateBrowsePathsToNodeIds", 554,
         [](const Learned &) {
             // One path with a single step: from Root (84) along Organizes (35), forward and
             // without subtypes, to the target named Objects.
             return serviceBody([](Writer &w) {
                 w.i32(1);
                 w.nodeId(NodeId::num(84));
                 w.i32(1);
                 w.nodeId(NodeId::num(35));
                 w.boolean(false);
                 w.boolean(false);
                 w.qualifiedName(0, "Objects");
             });
         },
         557},
        {"RegisterNodes", 560, [](const Learned &) { return serviceBody([](Writer &w) { w.i32(1); w.nodeId(NodeId::num(2258)); }); },
         563},
        {"UnregisterNodes", 566,
         [](const Learned &) { return serviceBody([](Writer &w) { w.i32(1); w.nodeId(NodeId::num(2258)); }); }, 569},
        {"Read", 631, [](const Learned &) { return readCurrentTime(); }, 634},
        {"Write", 673,
         [](const Learned &) {
             // Offers a Double to CurrentTime, which holds a time. The table checks only the
             // service result, so the status of this one write is not looked at; a row passes as
             // long as the service itself answers.
             return serviceBody([](Writer &w) {
                 w.i32(1);
                 w.nodeId(NodeId::num(2258));
                 w.u32(13);
                 w.nullString();
                 Ua::DataValue value;
                 value.hasValue = true;
                 value.value = Ua::Variant::scalar(Ua::Double);
                 w.dataValue(value);
             });
         },
         676},
        {"CreateSubscription", 787, [](const Learned &) { return createSubscription(); }, 790, UA_STATUSCODE_GOOD, [](Ua::Reader &r, Learned &l) { l.subscription = r.u32(); }},
        {"ModifySubscription", 793,
         [](const Learned &l) {
             return serviceBody([&](Writer &w) {
                 // The same fields as at creation but without the publishing flag, which has its
                 // own service, SetPublishingMode.
                 w.u32(l.subscription);
                 w.f64(100);
                 w.u32(1000);
                 w.u32(10);
                 w.u32(0);
                 w.u8(0);
             });
         },
         796},
        {"SetPublishingMode", 799,
         [](const Learned &l) { return serviceBody([&](Writer &w) { w.boolean(true); w.i32(1); w.u32(l.subscription); }); }, 802},
        {"CreateMonitoredItems", 751, [](const Learned &l) { return createMonitoredItem(l.subscription, 0); }, 754, UA_STATUSCODE_GOOD,
         [](Ua::Reader &r, Learned &l) {
             // Skips the length of the result list, then reads the first result: its status,
             // followed by the item id that the modify, mode and delete rows need.
             r.i32();
             EXPECT_EQ(r.u32(), UA_STATUSCODE_GOOD);
             l.item = r.u32();
         }},
        {"ModifyMonitoredItems", 763, [](const Learned &l) { return modifyMonitoredItem(l.subscription, l.item, 0); },
         766},
        {"SetMonitoringMode", 769,
         [](const Learned &l) { return serviceBody([&](Writer &w) { w.u32(l.subscription); w.u32(2); w.i32(1); w.u32(l.item); }); },
         772},
        // Answered once the subscription publishes the sampled value; Republish sends it again.
        {"Publish", 826, [](const Learned &) { return serviceBody([](Writer &w) { w.i32(0); }); }, 829, UA_STATUSCODE_GOOD,
         [](Ua::Reader &r, Learned &l) {
             // Skips the subscription id, then takes the first of the available sequence numbers.
             // The request acknowledged nothing, so the server keeps that message and Republish
             // can ask for it.
             r.u32();
             if (r.i32() > 0)
                 l.sequence = r.u32();
         }},
        {"Republish", 832, [](const Learned &l) { return serviceBody([&](Writer &w) { w.u32(l.subscription); w.u32(l.sequence); }); },
         835},
        {"DeleteMonitoredItems", 781,
         [](const Learned &l) { return serviceBody([&](Writer &w) { w.u32(l.subscription); w.i32(1); w.u32(l.item); }); }, 784},
        {"DeleteSubscriptions", 847, [](const Learned &l) { return serviceBody([&](Writer &w) { w.i32(1); w.u32(l.subscription); }); },
         850},
        {"CloseSession", 473, [](const Learned &) { return serviceBody([](Writer &w) { w.boolean(true); }); }, 476},
    };
    UaTest::ServedServer server;
    UaTest::TestClient client;
    ASSERT_TRUE(server.connect(client));
    Learned learned;
    for (const ServiceCase &c : cases) {
        const UaTest::Response response = client.call(c.request, c.body(learned), learned.authToken);
        // Fatal, because the rows after this one depend on the session and ids built up so far.
        ASSERT_TRUE(response.received) << c.name;
        EXPECT_EQ(response.type, c.response) << c.name;
        EXPECT_EQ(response.serviceResult, c.serviceResult) << c.name;
        EXPECT_EQ(response.handle, client.lastRequestHandle()) << c.name;
        if (c.learn) {
            Ua::Reader r(response.body);
            c.learn(r, learned);
            // Catches a body too short for what was read, which would otherwise leave unusable ids
            // for the following rows.
            EXPECT_TRUE(r.ok()) << c.name;
        }
    }
    // Proves that Publish delivered a sequence number, so Republish was asked for a real message
    // and not for number 0.
    EXPECT_NE(learned.sequence, 0u);
}

// A request the table does not hold, under whatever id and with or without a session, gets a
// ServiceFault with Bad_ServiceUnsupported and the channel goes on serving.
TEST(UaServiceTable, UnknownRequestsAreAnsweredWithServiceUnsupported)
{
    // Whole node ids and not bare numbers, since a match must cover namespace and id kind too: 631
    // is Read in namespace 0 but must not be found in namespace 2.
    const struct
    {
        const char *name;
        NodeId type;
    } unknown[] = {
        {"Call", NodeId::num(712)},
        {"Cancel", NodeId::num(479)},
        {"AddNodes", NodeId::num(488)},
        {"HistoryRead", NodeId::num(664)},
        {"QueryFirst", NodeId::num(615)},
        {"SetTriggering", NodeId::num(775)},
        {"TransferSubscriptions", NodeId::num(841)},
        {"RegisterServer", NodeId::num(437)},
        {"Read in its XML encoding", NodeId::num(632)},
        {"a response id sent as a request", NodeId::num(634)},
        {"no id at all", NodeId::num(0)},
        {"an id never given", NodeId::num(123456)},
        {"Read's number in another namespace", NodeId::num(631, 2)},
        {"a string id", NodeId::str("ReadRequest", 0)},
    };
    UaTest::ServedServer server;
    UaTest::TestClient client;
    ASSERT_TRUE(server.connect(client));
    // Both passes share one channel, so the session of the second is created after the channel has
    // already answered 14 unknown requests with faults.
    for (const bool inSession : {false, true}) {
        const NodeId token = inSession ? sessionToken(client) : NodeId();
        if (inSession) {
            ASSERT_EQ(client.call(467, activateAnonymous(), token).type, 470u);
        }
        for (const auto &u : unknown) {
            // The body is empty and the first pass has no token, yet the expected status is the
            // unsupported one. The type must therefore be looked up before the session is checked
            // or the body decoded.
            const UaTest::Response response = client.call(u.type, QByteArray(), token);
            ASSERT_TRUE(response.received) << u.name << (inSession ? " in a session" : "");
            EXPECT_EQ(response.type, kServiceFault) << u.name;
            EXPECT_EQ(response.serviceResult, UA_STATUSCODE_BADSERVICEUNSUPPORTED) << u.name;
            EXPECT_EQ(response.handle, client.lastRequestHandle()) << u.name;
        }
        // A known request after the unknown ones shows that the channel still works. Without a
        // session it is refused too, but for its session and not for its type.
        const UaTest::Response read = client.call(631, readCurrentTime(), token);
        EXPECT_EQ(read.type, inSession ? 634u : kServiceFault);
        EXPECT_EQ(read.serviceResult, inSession ? UA_STATUSCODE_GOOD : UA_STATUSCODE_BADSESSIONIDINVALID);
    }
}

// A known service is refused by the session it needs: none, or one not yet activated.
TEST(UaServiceTable, ServicesOfASessionNeedItActivated)
{
    UaTest::ServedServer server;
    UaTest::TestClient client;
    ASSERT_TRUE(server.connect(client));
    const NodeId token = sessionToken(client);
    const UaTest::Response early = client.call(631, readCurrentTime(), token);
    EXPECT_EQ(early.type, kServiceFault);
    EXPECT_EQ(early.serviceResult, UA_STATUSCODE_BADSESSIONNOTACTIVATED);
    // A token this server did not issue is reported as an invalid session id, unlike the real but
    // inactive session above.
    const UaTest::Response stranger = client.call(467, activateAnonymous(), NodeId::num(99, 1));
    EXPECT_EQ(stranger.type, kServiceFault);
    EXPECT_EQ(stranger.serviceResult, UA_STATUSCODE_BADSESSIONIDINVALID);
    // The refusals must leave the session usable: the same token now activates, and the Read that
    // failed before succeeds.
    EXPECT_EQ(client.call(467, activateAnonymous(), token).type, 470u);
    EXPECT_EQ(client.call(631, readCurrentTime(), token).type, 634u);
}

// The sampling interval granted is the one asked for within the server's limits and the node's
// own, whether the item is made or changed; a negative one asks for the publishing interval.
TEST(UaSubscriptionServices, SamplingIsRevisedIntoTheLimitsWhenMadeAndWhenChanged)
{
    // 5000 lies within the limits and is kept. 1e12 ms is cut to one day, 86,400,000 ms. 10 is
    // raised to 1000, and -1 first becomes the 100 ms publishing interval and is then raised to
    // 1000 as well.
    const struct
    {
        double requested;
        double granted;
    } cases[] = {
        {5000, 5000},
        {1e12, 24.0 * 3600.0 * 1000.0},
        {10, 1000},  // CurrentTime is sampled once a second at the most
        {-1, 1000},  // the publishing interval, 100 ms, is below that too
    };
    UaTest::ServedServer server;
    UaTest::TestClient client;
    ASSERT_TRUE(server.connect(client));
    const NodeId token = sessionToken(client);
    ASSERT_EQ(client.call(467, activateAnonymous(), token).type, 470u);
    const UaTest::Response subscribed = client.call(787, createSubscription(), token);
    Ua::Reader created(subscribed.body);
    const uint32_t subscription = created.u32();
    ASSERT_TRUE(created.ok());
    for (const auto &c : cases) {
        const UaTest::Response making = client.call(751, createMonitoredItem(subscription, c.requested), token);
        Ua::Reader made(making.body);
        made.i32();
        EXPECT_EQ(made.u32(), UA_STATUSCODE_GOOD) << c.requested;
        // Must be read even apart from its use below, as it stands between the status and the
        // granted interval.
        const uint32_t item = made.u32();
        EXPECT_EQ(made.f64(), c.granted) << "made with " << c.requested;
        const UaTest::Response changing = client.call(763, modifyMonitoredItem(subscription, item, c.requested), token);
        Ua::Reader changed(changing.body);
        changed.i32();
        // A modify result carries no item id, so the granted interval follows the status directly.
        EXPECT_EQ(changed.u32(), UA_STATUSCODE_GOOD) << c.requested;
        EXPECT_EQ(changed.f64(), c.granted) << "changed to " << c.requested;
        EXPECT_TRUE(made.ok() && changed.ok()) << c.requested;
    }
}

// What the server does not do is refused by name: a negative maxAge, a view (it has none), a deadband it would
// not apply (changes of any size would still be reported), and an item past a subscription's cap.
TEST(UaServiceTable, WhatTheServerDoesNotDoIsRefusedByName)
{
    // The cap of 2 is small enough to reach with the few items created at the end of this test.
    UaTest::ServedServer server([](UA_ServerConfig &config) { config.maxMonitoredItemsPerSubscription = 2; });
    UaTest::TestClient client;
    ASSERT_TRUE(server.connect(client));
    const NodeId token = sessionToken(client);
    ASSERT_EQ(client.call(467, activateAnonymous(), token).type, 470u);
    const QByteArray browseAView = serviceBody([](Writer &w) {
        // Names the Views folder (87), which is a folder and not a view. The rest is an ordinary
        // browse of Objects, so the view id is what gets the request refused.
        w.nodeId(NodeId::num(87));
        w.i64(0);
        w.u32(0);
        w.u32(0);
        w.i32(1);
        w.nodeId(NodeId::num(85));
        w.u32(0);
        w.nodeId(NodeId::num(33));
        w.boolean(true);
        w.u32(0);
        w.u32(63);
    });
    EXPECT_EQ(client.call(631, readCurrentTime(-1), token).serviceResult, UA_STATUSCODE_BADMAXAGEINVALID);
    EXPECT_EQ(client.call(527, browseAView, token).serviceResult, UA_STATUSCODE_BADVIEWIDUNKNOWN);

    const UaTest::Response subscribed = client.call(787, createSubscription(), token);
    Ua::Reader created(subscribed.body);
    const uint32_t subscription = created.u32();
    ASSERT_TRUE(created.ok());
    // Creates one item and returns that item's own status, having checked that the service as a
    // whole answered normally. The item id is read only when a caller asks for it.
    const auto made = [&](double deadband, uint32_t *item = nullptr) {
        const UaTest::Response response = client.call(751, createMonitoredItem(subscription, 1000, deadband), token);
        EXPECT_EQ(response.type, 754u) << "deadband " << deadband << ": " << std::hex << response.serviceResult;
        Ua::Reader r(response.body);
        r.i32();
        const uint32_t status = r.u32();
        if (item)
            *item = r.u32();
        return status;
    };
    uint32_t item = 0;
    // A refused item takes no place under the cap. The order is: deadband 5 refused, deadband 0
    // becomes the first item, the next without a filter the second, and the last exceeds the cap
    // of 2.
    EXPECT_EQ(made(5), UA_STATUSCODE_BADMONITOREDITEMFILTERUNSUPPORTED);
    EXPECT_EQ(made(0, &item), UA_STATUSCODE_GOOD);
    // An existing item must not gain through a change the deadband that was refused at creation.
    const UaTest::Response modified = client.call(763, modifyMonitoredItem(subscription, item, 1000, 5), token);
    EXPECT_EQ(modified.type, 766u) << std::hex << modified.serviceResult;
    Ua::Reader changed(modified.body);
    changed.i32();
    EXPECT_EQ(changed.u32(), UA_STATUSCODE_BADMONITOREDITEMFILTERUNSUPPORTED);
    EXPECT_EQ(made(-1), UA_STATUSCODE_GOOD);
    EXPECT_EQ(made(-1), UA_STATUSCODE_BADTOOMANYMONITOREDITEMS);
}
