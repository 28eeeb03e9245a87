#pragma once

// What a session of the server holds: its identity, its subscriptions with their monitored
// items, the Publish requests waiting for a notification and the browse continuation points.

#include "UaServer.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

struct UaMonitoredItem
{
    uint32_t id = 0;
    uint32_t clientHandle = 0;
    Ua::NodeId node;
    uint32_t attribute = 13;
    double samplingMs = 0.0;
    int64_t nextSampleMs = 0;
    uint32_t mode = 2; // reporting
    bool hasLast = false;
    QByteArray last;
    // Sampled changes not yet published, oldest first, at most queueSize of them.
    uint32_t queueSize = 1;
    bool discardOldest = true;
    std::deque<UA_DataValue> queue;
};

struct UaSubscription
{
    uint32_t id = 0;
    double publishingMs = 0.0;
    uint32_t lifetimeCount = 0;
    uint32_t keepAliveCount = 0;
    bool publishing = true;
    int64_t nextPublishMs = 0;
    uint32_t nextSequence = 1;
    uint32_t idleIntervals = 0;
    bool sentFirst = false;
    // When the client last had a Publish request with the server or called the
    // subscription; lifetimeCount publishing intervals without one end it.
    int64_t lastServicedMs = 0;
    std::vector<UaMonitoredItem> items;
    // Encoded notification messages by sequence number, oldest first.
    std::deque<std::pair<uint32_t, QByteArray>> retransmission;
};

struct UaPendingPublish
{
    int connection = -1;
    uint32_t requestId = 0;
    uint32_t requestHandle = 0;
    std::vector<uint32_t> ackResults;
};

struct UaSession
{
    static constexpr int kNoConnection = 0;

    Ua::NodeId sessionId;
    Ua::NodeId authToken;
    bool activated = false;
    // The connection whose channel it is bound to (none once that closed), and when it was created
    // (wall clock, ms): an unactivated session lives only within its time and its channel.
    int connection = kNoConnection;
    int64_t createdMs = 0;
    // The peer that created it (its connection's peerKey): each peer has its share of the places.
    QByteArray peerKey;
    bool own = false;
    void *context = nullptr;
    QByteArray serverNonce;
    double timeoutMs = 60000.0;
    int64_t lastActivityMs = 0;
    std::vector<UaSubscription> subscriptions;
    std::deque<UaPendingPublish> publishes;
    std::map<QByteArray, std::vector<QByteArray>> continuations; // encoded references still to send
};
