/*
 * Takes remote variables of simulated PLCs through the whole chain: links, topics with ids,
 * checks, station keys and the PS section of each PLC. A small in-memory project supplies the PLCs
 * and settings, so a test only adds variables and bends a setting or two. Expected results are
 * mostly complete texts, which makes order, wording and numbering part of what is checked. States
 * that are awkward to reach through a project are handed to the later stages as ready-made links
 * or topics. The key derivation is compared with published vectors and with a separate Python
 * calculation.
 */
#include <hardware/peerexchange/PeerExchangePsnet.h>

#include <frames/tests/ModalAnswerer.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/PlcHostServices.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QXmlStreamWriter>

#include <memory>

#include <PrintQt.h>

namespace K = PLC_TypeKind;

namespace {

// PLCs with remote variables, their stations and the settings, as a project holds them.
class PeerWorld
{
public:
    // The notifier is shared by the whole process: it is silenced here and reset by the
    // destructor, so the end of one world ends the silence for any other.
    PeerWorld() { PlcHostServices::setNotifier([](const QString &, const QString &) {}); }
    ~PeerWorld() { PlcHostServices::reset(); }

    // Finds a PLC by exact name or creates it. Creation order decides the project order and so the
    // indexes into settings.stations.
    PLC *plc(const QString &name)
    {
        for (const auto &p : m_plcs) {
            if (p->name == name)
                return p.get();
        }
        // The view keeps raw pointers; they stay valid when the vector grows because the PLC
        // objects themselves do not move.
        m_plcs.push_back(std::make_unique<PLC>(nullptr, "Fam", "None", 1));
        m_plcs.back()->name = name;
        view.plcs << m_plcs.back().get();
        // Gives the new PLC a station at once. It also repairs out-of-range IDs and recomputes the
        // SYNC flag, so a test that wants bad station values must set them after its last new PLC.
        syncPeerExchangeStations(&settings, view.plcNames());
        return m_plcs.back().get();
    }
    // Adds a remote variable to the owner, creating the owner if needed. The name is
    // "PLC::address" or "PLC::variable" on the other side, and the address is the owner's.
    // Attribute 0 reads from the other PLC, 1 writes to it and 2 does both.
    PLC_VAR_PTR remote(const QString &owner, const QString &name, const QString &address, int attribute,
                       int kind = K::Int, int period = 10, int timeout = 100, int mode = 0,
                       const QByteArray &initial = QByteArray())
    {
        PLC *p = plc(owner);
        auto var = std::make_shared<PLC_Var>(p, name, PLC_DataType(kind));
        var->setAddress(address);
        var->setKind(attribute);
        var->setPeriod(period);
        // The milliseconds go to setCommTimeout, while setTimeout takes the mode, the value that
        // ends up as ot in the section.
        var->setCommTimeout(timeout);
        var->setTimeout(mode);
        // Tests for null, not empty: the default argument sets no initial value at all.
        if (!initial.isNull())
            var->setInitialValue(initial, {});
        p->remoteVars.push_back(var);
        return var;
    }
    QList<PeerLink> links(QStringList &errors) { return PeerExchangePsnet::collectLinks(&view, errors); }
    // Errors found while collecting links are passed on, so the result holds them together with
    // those of the later checks. Building also changes the settings: it can create a root key and
    // remember topic ids.
    PeerExchangeModel model()
    {
        QStringList errors;
        const QList<PeerLink> l = links(errors);
        return PeerExchangePsnet::buildModel(&settings, l, &view, errors, {});
    }
    // Builds the section from the current project on every call, so edits between two calls take
    // effect.
    QString section(const QString &plcName)
    {
        QString text;
        QXmlStreamWriter writer(&text);
        PeerExchangePsnet::writeProgCfgSection(writer, plcName, &view);
        return text;
    }

    PeerExchangeConfig settings;
    // Points at this object's own settings and counts its modifications. The store callback stays
    // empty, since nothing here saves an edited record.
    PeerExchangeProject view{{}, &settings, [this] { ++modified; }, {}};
    int modified = 0;

private:
    std::vector<std::unique_ptr<PLC>> m_plcs;
};

// GoogleTest creates a fixture object per test, so each TEST_F starts with an empty project and
// can call the helpers directly. Tables that need a new project per case use plain TEST and make
// their own.
class PeerExchange : public ::testing::Test, public PeerWorld
{
};

// Puts a topic on one line, for example "PLC1 D100 10ms 32b x2 #1 -> PLC2@D200x2/": publisher,
// address, period, bits, count, id, then each subscriber. The safe value follows the slash in hex,
// so nothing after it means none is set.
QString describe(const PeerTopic &t)
{
    QStringList subs;
    for (const PeerSubscriber &s : t.subscribers)
        subs << QString("%1@%2x%3/%4").arg(s.name, s.address).arg(s.count).arg(QString(s.safeValue.toHex()));
    return QString("%1 %2 %3ms %4b x%5 #%6 -> %7")
        .arg(t.publisher, t.address)
        .arg(t.period)
        .arg(t.bits)
        .arg(t.count)
        .arg(t.topicId)
        .arg(subs.join(','));
}

// Keeps the order of the list, so comparing the result checks the sorting too.
QStringList describe(const QList<PeerTopic> &topics)
{
    QStringList out;
    for (const PeerTopic &t : topics)
        out << describe(t);
    return out;
}

// HKDF-SHA-256 computed apart from the product, with python3's hmac module.
QString pythonStationKey(const QString &rootKey, int station)
{
    // The expand step needs a single block here: the label, the station as one byte and the
    // counter byte 1. SHA-256 yields 32 bytes, and the cut at 32 hex digits keeps the first 16.
    const QString script = QString("import hmac,hashlib\n"
                                   "prk=hmac.new(bytes(32),bytes.fromhex('%1'),hashlib.sha256).digest()\n"
                                   "print(hmac.new(prk,b'PLC-PS-v1'+bytes([%2])+b'\\x01',hashlib.sha256).hexdigest()[:32])\n")
                               .arg(rootKey)
                               .arg(station);
    QProcess python;
    python.start("python3", {"-c", script});
    // An empty result stands for a Python that is missing or too slow; the caller's check for 32
    // digits then stops the test.
    if (!python.waitForFinished(30000))
        return QString();
    return QString::fromLatin1(python.readAllStandardOutput()).trimmed();
}

} // namespace

TEST_F(PeerExchange, LinksOfTheRemoteVariables)
{
    // Gives PLC2 a named variable, so that PLC2::Level below resolves to D300 while PLC2::Nope
    // finds nothing.
    plc("PLC2")->findOrAddTypedVar("Level", PLC_DataType(K::Int))->setAddress("D300");
    // Attribute 2 yields two links, first the read from PLC2 and then the write back to it.
    remote("PLC1", "PLC2::D100", "D200", 2);
    remote("PLC1", "PLC2::Level", "D201", 0);
    remote("PLC1", "PLC2::Nope", "D202", 0);
    // The publisher's name is compared with its case, so plc2 is an unknown station.
    remote("PLC1", "plc2::D100", "D203", 0);
    remote("PLC1", "PLC2::D100", "D204", 7);  // neither read nor write: not exchanged
    QStringList errors;
    QStringList seen;
    for (const PeerLink &l : links(errors))
        seen << QString("%1 %2 -> %3 %4").arg(l.publisher, l.publisherAddress, l.subscriber, l.subscriberAddress);
    EXPECT_EQ(seen, (QStringList{"PLC2 D100 -> PLC1 D200", "PLC1 D200 -> PLC2 D100", "PLC2 D300 -> PLC1 D201"}));
    EXPECT_EQ(errors, (QStringList{"PLC1 ADDR: Nope is not a PLC address.",
                                   "PLC1 V6: publisher station for plc2 does not exist."}));
}

TEST(PeerExchangeModel, TopicsGroupMergeAndKeepTheirIds)
{
    struct Case
    {
        const char *name;
        std::function<void(PeerWorld &)> setUp;
        QStringList topics;
        QStringList errors;
    };
    const Case cases[] = {
        {"two INT next to each other on both sides merge",
         [](PeerWorld &t) {
             // D100 and D101 adjoin on the publisher, D200 and D201 on the subscriber. Two 16-bit
             // values therefore become one channel of 32 bits, count 2.
             t.remote("PLC2", "PLC1::D100", "D200", 0);
             t.remote("PLC2", "PLC1::D101", "D201", 0);
         },
         {"PLC1 D100 10ms 32b x2 #1 -> PLC2@D200x2/"}, {}},
        {"with mode 2 the safe values join, the first address's first",
         [](PeerWorld &t) {
             // The joined safe value has to follow the address order: 0102 and 0304 give 01020304.
             t.remote("PLC2", "PLC1::D100", "D200", 0, K::Int, 10, 100, 2, QByteArray::fromHex("0102"));
             t.remote("PLC2", "PLC1::D101", "D201", 0, K::Int, 10, 100, 2, QByteArray::fromHex("0304"));
         },
         {"PLC1 D100 10ms 32b x2 #1 -> PLC2@D200x2/01020304"}, {}},
        {"apart on the subscriber: two topics",
         [](PeerWorld &t) {
             t.remote("PLC2", "PLC1::D100", "D200", 0);
             // D205 does not follow D200, and a gap on the subscriber alone is enough to keep the
             // topics apart.
             t.remote("PLC2", "PLC1::D101", "D205", 0);
         },
         {"PLC1 D100 10ms 16b x1 #1 -> PLC2@D200x1/", "PLC1 D101 10ms 16b x1 #2 -> PLC2@D205x1/"}, {}},
        {"a BOOL on D is no address, a 32-bit value on B covers four bytes",
         [](PeerWorld &t) {
             // Addresses on B count in bytes, so 32 bits make a count of 4. The rejected BOOL
             // leaves an error but does not stop the other variable.
             t.remote("PLC2", "PLC1::D10", "D20", 0, K::Bool);
             t.remote("PLC2", "PLC1::B7", "B70", 0, K::Dint);
         },
         {"PLC1 B7 10ms 32b x4 #1 -> PLC2@B70x4/"}, {"PLC2 ADDR: D10 is not a PLC address."}},
        {"the publisher's floor raises the period",
         [](PeerWorld &t) {
             t.remote("PLC2", "PLC1::D100", "D200", 0, K::Int, 20);
             // Station 0 is PLC1, the publisher. The subscriber asks for 20 ms, and the larger
             // floor of 50 wins.
             t.settings.stations[0].publishPeriodMs = 50;
         },
         {"PLC1 D100 50ms 16b x1 #1 -> PLC2@D200x1/"}, {}},
        {"a remembered topic keeps its id when new ones sort before it",
         [](PeerWorld &t) {
             t.remote("PLC2", "PLC1::D100", "D200", 0);
             t.remote("PLC2", "PLC1::D300", "D400", 0);
             t.remote("PLC2", "PLC1::D500", "D600", 0);
             // Id 1 belongs to D500 from an earlier build. D100 and D300 sort first but must take
             // the next free ids, 2 and 3, so that known channels keep their numbers.
             t.settings.topics << PeerExchangeTopic{"PLC1", 10, "D500", 1};
         },
         {"PLC1 D100 10ms 16b x1 #2 -> PLC2@D200x1/", "PLC1 D300 10ms 16b x1 #3 -> PLC2@D400x1/",
          "PLC1 D500 10ms 16b x1 #1 -> PLC2@D600x1/"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PeerWorld fresh;
        // Created before the set-up in a fixed order, so that index 0 means PLC1 in every case.
        fresh.plc("PLC1");
        fresh.plc("PLC2");
        c.setUp(fresh);
        // One list passes through both stages, so a case can expect errors from the links as well
        // as from the topics.
        QStringList errors;
        const QList<PeerLink> l = fresh.links(errors);
        QList<PeerTopic> topics = PeerExchangePsnet::buildTopics(fresh.settings, l, errors);
        ASSERT_TRUE(PeerExchangePsnet::assignTopicIds(fresh.settings, topics));
        EXPECT_EQ(describe(topics), c.topics);
        EXPECT_EQ(errors, c.errors);
    }
}

TEST_F(PeerExchange, SubscriberMinimumPeriod)
{
    // A read by PLC2 and a write by PLC1 both make PLC1 the publisher, so both count for its
    // minimum.
    remote("PLC2", "PLC1::D100", "D200", 0, K::Int, 20);
    remote("PLC1", "PLC2::D300", "D5", 1, K::Int, 30);
    remote("PLC1", "PLC2::D301", "D6", 1, K::Int, 5000);  // outside 1..1000 counts as 10
    remote("PLC3", "PLC2::D1", "D1", 0, K::Int, 2);       // reads PLC2: not PLC1's
    // PLC1 publishes at 20, 30 and 5000 ms, the last counted as 10, so the smallest is 10. The
    // lower-case name shows that this lookup ignores case, unlike the one for links.
    EXPECT_EQ(PeerExchangePsnet::subscriberMinimumPeriod(&view, "plc1"), 10);
    EXPECT_EQ(PeerExchangePsnet::subscriberMinimumPeriod(&view, "PLC3"), 10) << "nothing counts";
    EXPECT_EQ(PeerExchangePsnet::subscriberMinimumPeriod(nullptr, "PLC1"), 10);
}

TEST_F(PeerExchange, RootKeyAndStationKeys)
{
    QByteArray bytes;
    // Blanks around the key and upper-case digits are accepted.
    EXPECT_TRUE(PeerExchangePsnet::parseRootKey(" 00112233445566778899AABBCCDDEEFF ", &bytes));
    EXPECT_EQ(bytes.toHex(), "00112233445566778899aabbccddeeff");
    // Among the refused texts are one with 31 digits and one of the right length with a letter
    // that is not hexadecimal.
    for (const char *bad : {"", "00112233445566778899aabbccddeef", "00000000000000000000000000000000",
                            "g0112233445566778899aabbccddeeff"})
        EXPECT_FALSE(PeerExchangePsnet::parseRootKey(bad)) << bad;
    const QByteArray key = PeerExchangePsnet::generateRootKey();
    EXPECT_EQ(key.size(), 16);
    EXPECT_NE(key, PeerExchangePsnet::generateRootKey());

    PeerExchangeConfig c;
    c.rootKey = "not a key";
    PeerExchangePsnet::ensureRootKey(c);
    EXPECT_EQ(c.rootKey, "not a key") << "a key the user wrote is never replaced silently";
    // Blank text counts as no key, so here a new one is made.
    c.rootKey = "  ";
    PeerExchangePsnet::ensureRootKey(c);
    EXPECT_TRUE(PeerExchangePsnet::parseRootKey(c.rootKey));
    const QString first = c.rootKey;
    PeerExchangePsnet::regenerateRootKey(c);
    EXPECT_NE(c.rootKey, first);
    EXPECT_EQ(PeerExchangePsnet::rootKeyFingerprint("1234567"), "");

    // RFC 5869, test cases 1 and 3 (SHA-256).
    const QByteArray ikm(22, char(0x0b));
    // 42 bytes take two SHA-256 blocks, 32 and 10, which exercises the chaining between blocks
    // that a 16-byte station key never reaches.
    EXPECT_EQ(PeerExchangePsnet::hkdfSha256(QByteArray::fromHex("000102030405060708090a0b0c"), ikm,
                                            QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9"), 42)
                  .toHex(),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    // The same input with neither salt nor info.
    EXPECT_EQ(PeerExchangePsnet::hkdfSha256(QByteArray(), ikm, QByteArray(), 42).toHex(),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

TEST_F(PeerExchange, SectionsOfTwoPlcs)
{
    plc("PLC_0");
    plc("PLC_1");
    EXPECT_TRUE(settings.rootKey.isEmpty());
    // Even a disabled section names its station, here 1 and 2 as derived from the PLC names.
    EXPECT_EQ(section("PLC_0"), "<PS v=\"1\" en=\"0\" st=\"1\"/>") << "no remote variables: no topics";
    EXPECT_EQ(section("PLC_1"), "<PS v=\"1\" en=\"0\" st=\"2\"/>");
    ASSERT_TRUE(PeerExchangePsnet::parseRootKey(settings.rootKey)) << "the first build made a key";

    remote("PLC_1", "PLC_0::D10", "D20", 0, K::Int, 10, 100);
    // Both zeros are below their ranges; the sections must carry the defaults 1 and 1000 instead.
    settings.ttl = 0;
    settings.seqResetMs = 0;
    const QString zero = section("PLC_0");
    const QString one = section("PLC_1");
    // Computed from the key that the first section call created, so the expected texts cannot be
    // fixed strings.
    const QString key1 = pythonStationKey(settings.rootKey, 1);
    const QString key2 = pythonStationKey(settings.rootKey, 2);
    ASSERT_EQ(key1.size(), 32);
    // The publisher has a P entry and its own key. It subscribes to nothing, so its verify list is
    // empty.
    EXPECT_EQ(zero, "<PS v=\"1\" en=\"1\" st=\"1\" port=\"55100\" ttl=\"1\" vid=\"0\" vt=\"0\" pcp=\"4\" srt=\"1000\">"
                    "<SY en=\"0\"/><P t=\"1\" per=\"10\" a=\"D10\" b=\"16\"/><K own=\"" + key1 + "\" vk=\"\"/></PS>");
    // The subscriber has an S entry naming publisher station 1, and lists that station's key after
    // its number so that it can verify what it receives.
    EXPECT_EQ(one, "<PS v=\"1\" en=\"1\" st=\"2\" port=\"55100\" ttl=\"1\" vid=\"0\" vt=\"0\" pcp=\"4\" srt=\"1000\">"
                   "<SY en=\"0\"/><S t=\"1\" pub=\"1\" a=\"D20\" b=\"16\" to=\"100\" ot=\"0\"/>"
                   "<K own=\"" + key2 + "\" vk=\"1:" + key1 + "\"/></PS>");
    // Stations receive only derived keys; the root key itself must not appear in a section.
    EXPECT_FALSE(zero.contains(settings.rootKey) || one.contains(settings.rootKey));
    EXPECT_EQ(settings.topics.size(), 1) << "the ids are remembered";
    EXPECT_GE(modified, 1);

    // SYNC: the section carries what the PLC's loader reads.
    settings.syncMasterPlc = "PLC_0";
    settings.stations[0].joinSync = true;
    settings.stations[1].joinSync = true;
    // Must be at least 3 times the SYNC period, here 30 ms; a smaller value would be an error and
    // switch the section off.
    settings.stations[1].syncTimeoutMs = 40;
    settings.stations[1].syncBeats = 3;
    settings.syncPeriodMs = 10;
    // Set by hand, since no station sync runs after the flags above were changed.
    settings.syncEnabled = true;
    EXPECT_TRUE(section("PLC_1").contains("<SY en=\"1\" mst=\"1\" per=\"10\" beat=\"3\" to=\"40\" fb=\"0\"/>"));

    // An error anywhere switches every section off at the next build.
    remote("PLC_0", "PLC_9::D1", "D1", 0);  // no such PLC
    // The broken variable belongs to PLC_0, yet the section of PLC_1 is disabled as well.
    EXPECT_EQ(section("PLC_1"), "<PS v=\"1\" en=\"0\" st=\"2\"/>");
}

TEST(PeerExchangeModel, ChecksAndTheirMessages)
{
    struct Case
    {
        const char *name;
        std::function<void(PeerWorld &)> setUp;
        QStringList errors;
        QStringList warnings;
    };
    // A link that passes every check, so a case built on it reports only what the case itself
    // breaks.
    auto link = [](PeerWorld &t) { t.remote("PLC_1", "PLC_0::D10", "D20", 0, K::Int, 10, 100); };
    const Case cases[] = {
        {"valid", link, {}, {}},
        {"station ids",
         [&](PeerWorld &t) {
             link(t);
             // PLC_3 keeps its default ID 4. Of the two stations with ID 3, the message names the
             // second.
             t.settings.stations[0].stationId = 17;
             t.settings.stations[1].stationId = 3;
             t.settings.stations[2].stationId = 3;
             t.settings.stations[2].dataPcp = 7;
         },
         {"PLC_0 V1: station ID 17 is outside 1..16.", "PLC_2 V1: station ID 3 is used more than once.",
          "PLC_2 V12: QoS priority 7 must be less than 7."},
         {}},
        {"network",
         [&](PeerWorld &t) {
             link(t);
             // Settings that belong to no single station are reported once, under PLC_0.
             t.settings.udpPort = 65536;
             t.settings.vlanId = 4095;
             t.settings.vlanTag = true;
             t.settings.ttl = 3;
         },
         {"PLC_0 V2: UDP port 65536 is invalid.", "PLC_0 V3: VLAN ID 4095 is outside 0..4094.",
          "PLC_0 TTL: multicast TTL 3 is above 2."},
         {"PLC_0 V17: VLAN tag insertion is enabled."}},
        {"sync without a master and a short time-out",
         [&](PeerWorld &t) {
             link(t);
             // The enable flag is left alone: one joining station is enough for the SYNC checks to
             // run.
             t.settings.stations[1].joinSync = true;
             // One below the limit, as 3 times the default period of 5 ms is 15.
             t.settings.stations[1].syncTimeoutMs = 14;
             t.settings.syncMasterPlc = "";
         },
         {"PLC_0 V4: SYNC is enabled but the master PLC is missing.",
          "PLC_1 SYNC: SYNC time-out 14 ms is below 3 times the SYNC period 5 ms."},
         {}},
        {"period, time-out and no publisher station",
         [&](PeerWorld &t) {
             // 19 ms is one below twice the 10 ms period. The REAL adds the warning for more than
             // 16 bits.
             t.remote("PLC_1", "PLC_0::D10", "D20", 0, K::Real, 10, 19);
             // The PLC itself stays in the project, so the link is still found, but its publisher
             // now has station 0.
             t.settings.stations.removeFirst();
         },
         {"PLC_0 V7: subscription publisher station ID must not be 0.",
          "PLC_1 V11: communication timeout 19 ms is below 2 times the publish period 10 ms."},
         {"PLC_0 V14: mapped length 32 bits is above 16."}},
        {"safe values",
         [&](PeerWorld &t) {
             t.remote("PLC_1", "PLC_0::D10", "D20", 0, K::Dint, 10, 100, 2, QByteArray(4, '\1'));
             // The addresses adjoin the first variable's, but two bytes cannot fill a 32-bit
             // value. The error names the source address, and the warning still speaks of 32 bits,
             // not 64.
             t.remote("PLC_1", "PLC_0::D12", "D22", 0, K::Dint, 10, 100, 2, QByteArray(2, '\1'));
         },
         {"PLC_1 SV: safe value for PLC_0::D12 must be 4 bytes."},
         {"PLC_0 V14: mapped length 32 bits is above 16."}},
        {"two topics share the group; a subscriber without a station",
         [&](PeerWorld &t) {
             link(t);
             t.remote("PLC_3", "PLC_0::D50", "D20", 0, K::Int, 10, 100);
             // Takes away the station of PLC_3, the second subscriber. The topic for D50 remains,
             // hence the warning about two topics.
             t.settings.stations.removeLast();
         },
         {"PLC_3 V6: publisher station for PLC_0 does not exist."},
         {"PLC_0 V15: 2 topics share one multicast group."}},
        {"the root key a user mistyped",
         [&](PeerWorld &t) {
             link(t);
             // 31 digits, one short. Since the text is not blank, the build reports it and does
             // not put a new key in its place.
             t.settings.rootKey = "0123456789abcdef0123456789abcde";
         },
         {"PLC_0 ROOT: the project root key is missing or invalid."},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PeerWorld fresh;
        // All four exist before the set-up runs, which fixes the station indexes the cases use.
        for (const char *name : {"PLC_0", "PLC_1", "PLC_2", "PLC_3"})
            fresh.plc(name);
        c.setUp(fresh);
        const PeerExchangeModel model = fresh.model();
        EXPECT_EQ(model.errors, c.errors);
        EXPECT_EQ(model.warnings, c.warnings);
        // Error texts are shown to the user, so none may quote the root key.
        for (const QString &text : model.errors)
            EXPECT_FALSE(!fresh.settings.rootKey.isEmpty() && text.contains(fresh.settings.rootKey));
    }
}

TEST_F(PeerExchange, RememberedTopicsAndTheDownloadGate)
{
    plc("PLC_0");
    plc("PLC_1");
    remote("PLC_1", "PLC_0::D10", "D20", 0, K::Int, 10, 100);
    // A topic from an earlier build that no link uses any more; whether it survives shows if the
    // remembered list was replaced.
    settings.topics << PeerExchangeTopic{"PLC_0", 10, "D99", 7};
    settings.stations[0].stationId = 0;
    modified = 0;
    // Set in advance, so that the count below does not depend on a key being generated.
    settings.rootKey = "00112233445566778899aabbccddeeff";
    EXPECT_FALSE(model().errors.isEmpty());
    EXPECT_EQ(settings.topics.size(), 1);
    EXPECT_EQ(settings.topics.first().topicId, 7) << "with errors the remembered topics stay";
    EXPECT_EQ(modified, 0);
    {
        // Answers the message box so that the test does not block, and records each one as
        // "title|text". The inner scope removes it before the next part.
        ModalAnswerer answerer;
        EXPECT_FALSE(PeerExchangePsnet::checkBeforeDownload(&view));
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().startsWith("Multi-device data sharing|PLC_0 V1: station ID 0"));
    }

    settings.stations[0].stationId = 1;
    // With the error gone the build replaces the list: D99 disappears and D10 gets id 1, which
    // counts as one modification.
    EXPECT_TRUE(model().errors.isEmpty());
    EXPECT_EQ(settings.topics.first().address, "D10");
    EXPECT_EQ(settings.topics.first().topicId, 1);
    EXPECT_EQ(modified, 1);
    model();
    EXPECT_EQ(modified, 1) << "unchanged topics mark nothing";
    EXPECT_TRUE(PeerExchangePsnet::checkBeforeDownload(&view)) << "no message, no box";

    // Causes a warning without an error, the one situation in which the user's answer decides
    // about the download.
    settings.vlanTag = true;
    for (auto button : {QDialogButtonBox::No, QDialogButtonBox::Yes}) {
        ModalAnswerer answerer(answerWith(button));
        EXPECT_EQ(PeerExchangePsnet::checkBeforeDownload(&view), button == QDialogButtonBox::Yes);
        EXPECT_EQ(answerer.texts, QStringList{"Multi-device data sharing|Multi-device data sharing has warnings. "
                                              "Continue the download?\n\nPLC_0 V17: VLAN tag insertion is enabled."});
    }
}

namespace {

// Builds a topic directly, with its address derived from the id: id 3 gives D30. The period keeps
// its default of 10 ms.
PeerTopic topic(const QString &publisher, int station, int id, int bits, QList<PeerSubscriber> subscribers = {})
{
    PeerTopic t;
    t.publisher = publisher;
    t.publisherStation = station;
    t.address = QStringLiteral("D%1").arg(10 * id);
    t.area = 'D';
    t.index = 10 * id;
    t.bits = bits;
    // At least 1, because 12 bits divided by 16 would give 0.
    t.count = qMax(1, bits / 16);
    t.topicId = id;
    t.subscribers = subscribers;
    return t;
}

// The time-out of 100 ms is well above twice the default period, so it adds no error of its own.
PeerSubscriber subscriber(const QString &name, int station, int mode = 0, const QByteArray &safe = QByteArray())
{
    PeerSubscriber s;
    s.name = name;
    s.station = station;
    s.address = QStringLiteral("D20");
    s.area = 'D';
    s.index = 20;
    s.timeout = 100;
    s.onTimeout = mode;
    s.safeValue = safe;
    return s;
}

} // namespace

// The checks on topics as the model hands them over, for what a project can
// hardly be made to hold: clashing ids, long channels and many topics.
TEST(PeerExchangeModel, ChecksOfTheTopics)
{
    PeerExchangeConfig settings;
    // The names give the stations IDs 1 to 4, which the topics below repeat as plain numbers.
    syncPeerExchangeStations(&settings, {"PLC_0", "PLC_1", "PLC_2", "PLC_3"});
    // Makes a run of 16-bit topics with consecutive ids from one publisher to one reader. The
    // reader's station is fixed at 2, so it has to be PLC_1.
    auto many = [](int count, const QString &publisher, int station, int firstId, const QString &reader) {
        QList<PeerTopic> topics;
        for (int i = 0; i < count; ++i)
            topics << topic(publisher, station, firstId + i, 16, {subscriber(reader, 2)});
        return topics;
    };
    PeerTopic unpaced = topic("PLC_0", 1, 1, 16, {subscriber("PLC_1", 2)});
    unpaced.period = 0;
    struct Case
    {
        const char *name;
        QList<PeerTopic> topics;
        QStringList errors;
        QStringList warnings;
    };
    // The size cases sit just past their limits: 33 channels against 32, and 2064 bits against
    // 2048, one 16-bit word more. The 65 subscriptions are split 32, 32 and 1 over three
    // publishers, so no publisher exceeds its own limit and only the reader is reported. A safe
    // value of 20 bytes matches its 160 bits in length but goes beyond the 16 bytes that can be
    // covered.
    const Case cases[] = {
        {"a period outside 1..1000", {unpaced}, {"PLC_0 V11: publish period 0 ms is outside 1..1000."}, {}},
        {"one id, two publishers",
         {topic("PLC_0", 1, 1, 16), topic("PLC_2", 3, 1, 16)},
         {"PLC_2 V5: topic 1 has more than one publisher."},
         {"PLC_0 V15: 2 topics share one multicast group."}},
        {"a station that publishes and subscribes one id",
         {topic("PLC_0", 1, 1, 16, {subscriber("PLC_0", 1)})},
         {"PLC_0 V8: topic 1 is repeated in this station."},
         {}},
        {"a safe value of the wrong length",
         {topic("PLC_0", 1, 1, 32, {subscriber("PLC_1", 2, 2, QByteArray(2, '\1'))})},
         {"PLC_1 SV: safe value for D20 must be 4 bytes."},
         {"PLC_0 V14: mapped length 32 bits is above 16."}},
        {"a safe value of 20 bytes",
         {topic("PLC_0", 1, 1, 160, {subscriber("PLC_1", 2, 2, QByteArray(20, '\1'))})},
         {"PLC_1 V13: safe value covers only the first 16 bytes of D20."},
         {"PLC_0 V14: mapped length 160 bits is above 16."}},
        {"a safe value of part of a byte",
         {topic("PLC_0", 1, 1, 12, {subscriber("PLC_1", 2, 2, QByteArray(1, '\1'))})},
         {"PLC_1 SV: safe value for D20 needs whole bytes, not 12 bits."},
         {}},
        {"a channel of 2064 bits",
         {topic("PLC_0", 1, 1, 2064, {subscriber("PLC_1", 2)})},
         {"PLC_0 LEN: channel D10 has 2064 bits (maximum 2048)."},
         {"PLC_0 V14: mapped length 2064 bits is above 16."}},
        {"33 publish channels", many(33, "PLC_0", 1, 1, "PLC_1"),
         {"PLC_0 CAP: this station has 33 publish channels (maximum 32)."},
         {"PLC_0 V15: 33 topics share one multicast group."}},
        {"65 subscriptions", many(32, "PLC_0", 1, 1, "PLC_1") + many(32, "PLC_2", 3, 33, "PLC_1") + many(1, "PLC_3", 4, 65, "PLC_1"),
         {"PLC_1 CAP: this station has 65 subscriptions (maximum 64)."},
         {"PLC_0 V15: 65 topics share one multicast group."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList errors;
        QStringList warnings;
        PeerExchangePsnet::validate(settings, c.topics, errors, warnings);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(warnings, c.warnings);
    }

    // Seventeen other stations' keys do not fit a PLC's verify list.
    PeerExchangeModel model;
    // Station 2 is the reader itself and is left out, so 18 stations give 17 foreign keys. The
    // list is built directly, without the check that limits IDs to 16.
    for (int station = 1; station <= 18; ++station) {
        if (station != 2)
            model.topics << topic(QStringLiteral("P%1").arg(station), station, station, 16, {subscriber("PLC_1", 2)});
    }
    QStringList errors;
    const QString keys = PeerExchangePsnet::verifyKeyList(settings, QByteArray(16, '\7'), "PLC_1", model, errors);
    EXPECT_EQ(errors, QStringList{"PLC_1 CAP: this station has 17 verify keys (maximum 16)."});
    EXPECT_TRUE(keys.startsWith("1:")) << keys.toStdString();
}

TEST_F(PeerExchange, TopicIdsRunOutAndSubscriptionsDisagree)
{
    plc("PLC_0");
    plc("PLC_1");
    settings.rootKey = "00112233445566778899aabbccddeeff";
    QList<PeerLink> links;
    // Addresses two apart on both sides keep neighbours from merging, so 255 links stay 255
    // topics. The fields run from owner, publisher, address and bits to the subscriber, its
    // address, period, time-out, mode and safe value.
    for (int i = 0; i < 255; ++i)
        links << PeerLink{"PLC_1", "PLC_0", QStringLiteral("D%1").arg(2 * i), 16, "PLC_1",
                          QStringLiteral("D%1").arg(1000 + 2 * i), 10, 100, 0, {}};
    const PeerExchangeModel full = PeerExchangePsnet::buildModel(&settings, links, &view, {}, {});
    ASSERT_FALSE(full.errors.isEmpty());
    EXPECT_EQ(full.errors.first(), "PLC_0 CAP: this station has 255 publish channels (maximum 32).");
    EXPECT_FALSE(full.enabled);
    EXPECT_TRUE(settings.topics.isEmpty()) << "with errors nothing is remembered";

    // PLC_1 takes D10 of PLC_0 twice, into two places.
    const QList<PeerLink> twice = {PeerLink{"PLC_1", "PLC_0", "D10", 16, "PLC_1", "D20", 10, 100, 0, {}},
                                   PeerLink{"PLC_1", "PLC_0", "D10", 16, "PLC_1", "D30", 10, 100, 0, {}}};
    QStringList errors;
    // One subscriber cannot appear twice under the same topic: a single topic results and the
    // clash is reported as V10.
    EXPECT_EQ(PeerExchangePsnet::buildTopics(settings, twice, errors).size(), 1);
    EXPECT_EQ(errors, QStringList{"PLC_0 V10: topic D10 publish and subscribe bit lengths differ."});
}

TEST_F(PeerExchange, SafeValueOfASubscriptionInItsSection)
{
    plc("PLC_0");
    plc("PLC_1");
    // A DINT needs exactly four bytes of safe value. Mode 2 makes the section carry them as sv, an
    // attribute that is absent with mode 0.
    remote("PLC_1", "PLC_0::D10", "D20", 0, K::Dint, 10, 100, 2, QByteArray::fromHex("01020304"));
    EXPECT_TRUE(section("PLC_1").contains("<S t=\"1\" pub=\"1\" a=\"D20\" b=\"32\" to=\"100\" ot=\"2\" sv=\"01020304\"/>"))
        << section("PLC_1").toStdString();
}
