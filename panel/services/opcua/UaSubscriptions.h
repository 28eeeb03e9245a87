#pragma once

// Subscriptions and their monitored items: the services that make and change them, the
// sampling of the items, and the Publish requests answered with notifications or keep-alives
// (kept for Republish until acknowledged).

#include "UaServer.h"

#include <cstdint>

class UaNodes;
class UaServiceCall;
class UaTransport;
struct UaNode;
struct UaSession;
struct UaSubscription;

class UaSubscriptions
{
public:
    UaSubscriptions(const UA_ServerConfig &config, UaNodes &nodes, UaTransport &transport);
    UaSubscriptions(const UaSubscriptions &) = delete;
    UaSubscriptions &operator=(const UaSubscriptions &) = delete;

    void createSubscription(UaServiceCall &call);
    void modifySubscription(UaServiceCall &call);
    void setPublishingMode(UaServiceCall &call);
    void deleteSubscriptions(UaServiceCall &call);
    void createMonitoredItems(UaServiceCall &call);
    void modifyMonitoredItems(UaServiceCall &call);
    // SetMonitoringMode with settingMode, DeleteMonitoredItems without.
    void changeMonitoredItems(UaServiceCall &call, bool settingMode);
    void publish(UaServiceCall &call);
    void republish(UaServiceCall &call);

    // One round of the session's subscriptions: sampling, then what is due to publish.
    void publishStep(UaSession &s, int64_t now);
    // The Publish requests that came over the connection leave with it.
    static void forgetConnection(UaSession &s, int connectionId);

private:
    static void expireSubscriptions(UaSession &s, int64_t now);
    static UaSubscription *findSubscription(UaSession &s, uint32_t id);
    // The publishing interval, keep-alive and lifetime counts within the server's limits.
    void revise(UaSubscription &sub, double interval, uint32_t lifetime, uint32_t keepAlive) const;
    // A negative interval asks for the subscription's publishing interval.
    double reviseSampling(double interval, const UaSubscription &sub, const UaNode *node) const;
    void dropPublishesOfClosedConnections(UaSession &s);
    bool sendPublish(UaSession &s, UaSubscription &sub, bool keepAlive);
    void sample(UaSession &s, UaSubscription &sub, int64_t now);

    const UA_ServerConfig &config;
    UaNodes &nodes;
    UaTransport &transport;
    uint32_t nextSubscription = 1;
    uint32_t nextItem = 1;
};
