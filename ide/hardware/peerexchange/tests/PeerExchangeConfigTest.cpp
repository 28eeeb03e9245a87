/*
 * Pins how the sharing settings are read from and written to their XML element, and how the
 * station list follows the project's PLCs. Reading goes through a parsed document and writing
 * through a bare stream writer, so the two directions are checked separately and then once as a
 * round trip. The expected values double as a table of defaults and limits.
 */
#include <hardware/peerexchange/PeerExchangeConfig.h>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QXmlStreamWriter>

#include <functional>

#include <PrintQt.h>

namespace {

// The checks in here are EXPECTs, so after a failed parse the test carries on with a default
// record and reports the wrong field as well.
PeerExchangeConfig read(const QString &xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml));
    PeerExchangeConfig config;
    EXPECT_TRUE(readPeerExchangeElement(document.documentElement(), &config));
    return config;
}

// Starts no document, so the text is the element alone and can be compared whole.
QString written(const PeerExchangeConfig &config)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writePeerExchangeElement(writer, config);
    return text;
}

} // namespace

// One attribute per case: values outside their limits fall back to the default rather than to the
// nearest limit, and incomplete stations or topics are dropped.
TEST(PeerExchangeElement, ValuesReadWithTheirLimits)
{
    struct Case
    {
        const char *xml;
        std::function<int(const PeerExchangeConfig &)> field;
        int expected;
    };
    auto station = [](const PeerExchangeConfig &c, int field) {
        // Returns -1 for a dropped station, a value no case expects, instead of calling first() on
        // an empty list.
        if (c.stations.isEmpty())
            return -1;
        const PeerExchangeStation &s = c.stations.first();
        return field == 0 ? s.stationId : field == 1 ? s.dataPcp : s.publishPeriodMs;
    };
    // Some results are easy to misread. ID 17 on PLC_4 becomes 5, the default taken from the name.
    // A data_pcp of 7 gives the default 4, but 'x' gives 0, since text that is no number converts
    // to 0 and 0 is in range. Only "1" enables, not "true".
    const Case cases[] = {
        {"<peer_exchange udp_port='0'/>", [](auto &c) { return c.udpPort; }, 55100},
        {"<peer_exchange udp_port='70000'/>", [](auto &c) { return c.udpPort; }, 55100},
        {"<peer_exchange vlan='4095'/>", [](auto &c) { return c.vlanId; }, 0},
        {"<peer_exchange vlan='-3'/>", [](auto &c) { return c.vlanId; }, 0},
        {"<peer_exchange ttl='17'/>", [](auto &c) { return c.ttl; }, 1},
        {"<peer_exchange seq_reset='0'/>", [](auto &c) { return c.seqResetMs; }, 1000},
        {"<peer_exchange sync_period='1001'/>", [](auto &c) { return c.syncPeriodMs; }, 5},
        {"<peer_exchange enable='true'/>", [](auto &c) { return int(c.enabled); }, 0},
        {"<peer_exchange enable='1'/>", [](auto &c) { return int(c.enabled); }, 1},
        {"<peer_exchange><station id='3'/></peer_exchange>", [](auto &c) { return int(c.stations.size()); }, 0},
        {"<peer_exchange><station plc='PLC_4' id='17'/></peer_exchange>", [&](auto &c) { return station(c, 0); }, 5},
        {"<peer_exchange><station plc='P' data_pcp='7'/></peer_exchange>", [&](auto &c) { return station(c, 1); }, 4},
        {"<peer_exchange><station plc='P' data_pcp='x'/></peer_exchange>", [&](auto &c) { return station(c, 1); }, 0},
        {"<peer_exchange><station plc='P' publish_period='1001'/></peer_exchange>",
         [&](auto &c) { return station(c, 2); }, 0},
        {"<peer_exchange><topic pub='P' a='D1' id='255'/></peer_exchange>", [](auto &c) { return int(c.topics.size()); }, 0},
        {"<peer_exchange><topic pub='' a='D1' id='2'/></peer_exchange>", [](auto &c) { return int(c.topics.size()); }, 0},
        {"<peer_exchange><topic pub='P' a=' ' id='2'/></peer_exchange>", [](auto &c) { return int(c.topics.size()); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(c.field(read(c.xml)), c.expected);
    }

    // Topics sort by publisher, period, address and then id. Addresses compare as text, so D10
    // comes before D9. The lower-case d1 is read as D1, and the root key is trimmed and lowered.
    const PeerExchangeConfig sorted = read("<peer_exchange root_key=' ABCD '>"
                                           "<topic pub='B' per='10' a='d1' id='1'/><topic pub='A' per='20' a='D1' id='2'/>"
                                           "<topic pub='A' per='10' a='D9' id='3'/><topic pub='A' per='10' a='D10' id='4'/>"
                                           "<topic pub='A' per='10' a='D10' id='3'/></peer_exchange>");
    QStringList order;
    for (const PeerExchangeTopic &t : sorted.topics)
        order << QString("%1 %2 %3 %4").arg(t.publisher).arg(t.periodMs).arg(t.address).arg(t.topicId);
    EXPECT_EQ(order, (QStringList{"A 10 D10 3", "A 10 D10 4", "A 10 D9 3", "A 20 D1 2", "B 10 D1 1"}));
    EXPECT_EQ(sorted.rootKey, "abcd");

    PeerExchangeConfig untouched;
    // Differs from the default 55100, so a refused element that reset the record would show.
    untouched.udpPort = 7;
    QDomDocument other;
    other.setContent(QString("<peer_exchangeX/>"));
    EXPECT_FALSE(readPeerExchangeElement(other.documentElement(), &untouched));
    EXPECT_FALSE(readPeerExchangeElement(QDomElement(), &untouched));
    EXPECT_EQ(untouched.udpPort, 7);
}

TEST(PeerExchangeElement, DefaultStationIdFromTheName)
{
    // The number after the separator plus one, as long as it stays in 1..16: PLC_15 gives 16,
    // while PLC_16 would give 17 and falls back to 1. A_x-3 also gives 1, although it ends in a
    // digit.
    const std::pair<const char *, int> cases[] = {{"PLC_0", 1},  {"PLC_3", 4}, {"PLC_15", 16}, {"PLC_16", 1},
                                                  {"Line-2", 3}, {"A_x-3", 1}, {"Main", 1},    {"PLC_", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(defaultStationId(c.first), c.second) << c.first;
}

TEST(PeerExchangeElement, WrittenInTheAttributeOrderAndReadBack)
{
    PeerExchangeConfig config;
    config.stations << PeerExchangeStation{"PLC_0", 1, 4, true, 0, 2, 600, true};
    // Only the first topic may be written: the second has no publisher and the third has id 255,
    // which reading refuses too.
    config.topics << PeerExchangeTopic{"PLC_0", 10, "D10", 1} << PeerExchangeTopic{"", 10, "D11", 2}
                  << PeerExchangeTopic{"PLC_0", 10, "D12", 255};
    EXPECT_EQ(written(config),
              "<peer_exchange enable=\"0\" udp_port=\"55100\" vlan=\"0\" vlan_tag=\"0\" ttl=\"1\" seq_reset=\"1000\" "
              "sync_enable=\"0\" sync_master_plc=\"\" sync_period=\"5\">"
              "<station plc=\"PLC_0\" id=\"1\" data_pcp=\"4\" join_sync=\"1\" publish_period=\"0\" sync_beats=\"2\" "
              "sync_timeout=\"600\" sync_fallback=\"1\"/>"
              "<topic pub=\"PLC_0\" per=\"10\" a=\"D10\" id=\"1\"/></peer_exchange>");
    // The attribute is absent while the key is empty, as the text above shows. Once set, it must
    // stand between seq_reset and sync_enable.
    config.rootKey = "00112233445566778899aabbccddeeff";
    const QString withKey = written(config);
    EXPECT_TRUE(withKey.contains("seq_reset=\"1000\" root_key=\"00112233445566778899aabbccddeeff\" sync_enable"));
    EXPECT_EQ(withoutRootKey("<root>" + withKey + "</root>").contains("root_key"), false);
    EXPECT_EQ(read(withKey).stations.first().syncTimeoutMs, 600);
}

TEST(PeerExchangeElement, StationsFollowThePlcsOfTheProject)
{
    PeerExchangeConfig config;
    // Out of project order on purpose, with PLC_1 twice and an ID of 40, so ordering, duplicates
    // and the range are settled in one call.
    config.stations << PeerExchangeStation{"PLC_1", 9, 3, true, 0, 1, 500, false}
                    << PeerExchangeStation{"PLC_1", 12, 2, false, 0, 1, 500, false}
                    << PeerExchangeStation{"PLC_0", 40, 4, false, 0, 1, 500, false};
    config.syncMasterPlc = "PLC_1";
    syncPeerExchangeStations(&config, {"PLC_0", "PLC_1", "PLC_2"});
    // An ASSERT, because the lines below index the list.
    ASSERT_EQ(config.stations.size(), 3);
    EXPECT_EQ(config.stations[0].stationId, 1) << "out of range gives the default";
    EXPECT_EQ(config.stations[1].stationId, 9) << "the first of two entries for one PLC";
    EXPECT_EQ(config.stations[2].stationId, 3) << "a new PLC gets a default station";
    EXPECT_TRUE(config.syncEnabled);

    // PLC_1 was the only station in SYNC as well as the master, so its removal must move the
    // master and clear the flag.
    syncPeerExchangeStations(&config, {"PLC_0", "PLC_2"});
    EXPECT_EQ(config.stations.size(), 2);
    EXPECT_EQ(config.syncMasterPlc, "PLC_0") << "the master left: the first remaining station takes over";
    EXPECT_FALSE(config.syncEnabled);

    syncPeerExchangeStations(&config, {});
    EXPECT_TRUE(config.stations.isEmpty());
    EXPECT_EQ(config.syncMasterPlc, "");
}
