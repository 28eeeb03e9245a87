#include <palisade/tagbus/TagBusReader.h>

#include <services/modbus_slave/ModbusPdu.h>

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// What one read of the reader gives at each place asked: value and quality.
QList<QPair<QVariant, QString>> readAt(Hmi::ServiceTagReader &reader, const QVector<int> &places)
{
    QList<QPair<QVariant, QString>> got;
    reader.read(places.constData(), places.size(), [&](const Hmi::ServiceTagReader::Values &values) {
        for (int place : places)
            got.append({*values.value[place], *values.quality[place]});
    });
    return got;
}

// What the services' readTag hook gives for the same tags, one by one.
QList<QPair<QVariant, QString>> readEach(const Hmi::ServiceHooks &hooks, const QStringList &tags, const QVector<int> &places)
{
    QList<QPair<QVariant, QString>> got;
    for (int place : places) {
        const Hmi::ServiceTagValue value = hooks.readTag(tags.at(place));
        got.append({value.value, value.quality});
    }
    return got;
}

} // namespace

// A reader of a list finds its tags once and again only when the bus gains one: a tag of the pack the bus holds no
// value of yet, one it gains later, one that is no tag of the pack, each reads as the readTag hook reads it.
TEST(TagBusReader, ReadsEachTagOfItsListAsTheReadTagHookDoes)
{
    Hmi::TagBus bus;
    bus.set(QStringLiteral("A"), 1);
    bus.set(QStringLiteral("B"), true, QStringLiteral("bad"));
    bus.set(QStringLiteral("Stranger"), 5);
    const QStringList tags{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Later"), QStringLiteral("Stranger")};
    Hmi::ServiceHooks hooks;
    Hmi::setTagBusReads(&hooks, &bus, [](const QString &name) { return name != QLatin1String("Stranger"); });
    const std::unique_ptr<Hmi::ServiceTagReader> reader = hooks.tagReader(tags);
    const QVector<int> every{0, 1, 2, 3, 2};

    const auto expectAsTheHook = [&](const char *when) {
        EXPECT_EQ(readAt(*reader, every), readEach(hooks, tags, every)) << when;
    };
    expectAsTheHook("before the bus holds Later");
    EXPECT_EQ(readAt(*reader, {2}).value(0), qMakePair(QVariant(), QStringLiteral("good")));
    EXPECT_EQ(readAt(*reader, {3}).value(0), qMakePair(QVariant(), QString()));

    bus.set(QStringLiteral("A"), 2);
    expectAsTheHook("after A changed");
    EXPECT_EQ(readAt(*reader, {0}).value(0).first, QVariant(2));

    // Many tags added at once move the bus's records; the reader finds its own again.
    for (int i = 0; i < 5000; ++i)
        bus.set(QStringLiteral("Filler%1").arg(i), i);
    bus.set(QStringLiteral("Later"), 3.5, QStringLiteral("uncertain"));
    bus.set(QStringLiteral("B"), false);
    expectAsTheHook("after the bus gained Later and more");
    EXPECT_EQ(readAt(*reader, {2}).value(0), qMakePair(QVariant(3.5), QStringLiteral("uncertain")));
    EXPECT_EQ(readAt(*reader, {}).size(), 0);
}

namespace {

const char *const kTypes[] = {"BOOL", "INT16", "UINT16", "INT32", "UINT32", "FLOAT32", "FLOAT64", "INT64", "STRING", "?"};
const char *const kAreas[] = {"coil", "discrete", "holding", "input"};
const char *const kQualities[] = {"good", "bad", "Bad comm", " bad", "uncertain", ""};

QVariant anyValue(QRandomGenerator &random)
{
    switch (random.bounded(7)) {
    case 0: return random.bounded(2) == 1;
    case 1: return int(random.bounded(-70000, 70000));
    case 2: return random.bounded(2e6) - 1e6;
    case 3: return QStringLiteral("on");
    case 4: return QString::number(random.bounded(100));
    case 5: return QVariant();
    default: return qint64(random.generate64());
    }
}

// A map of up to 60 entries over the first 80 addresses of each area, overlapping, of any type and width.
QVector<Hmi::ModbusMapEntry> anyMap(QRandomGenerator &random)
{
    QVector<Hmi::ModbusMapEntry> map;
    const int entries = 1 + random.bounded(60);
    for (int i = 0; i < entries; ++i)
        map.append(Hmi::ModbusMapEntry{QStringLiteral("T%1").arg(random.bounded(40)),
                                       QString::fromLatin1(kAreas[random.bounded(4)]), int(random.bounded(80)),
                                       QString::fromLatin1(kTypes[random.bounded(int(std::size(kTypes)))]),
                                       QStringLiteral("rw"), 1 + int(random.bounded(4))});
    return map;
}

QByteArray anyRead(QRandomGenerator &random)
{
    const quint8 function = quint8(1 + random.bounded(4));
    const int start = random.bounded(90);
    const int quantity = 1 + random.bounded(function <= 2 ? 120 : 40);
    QByteArray pdu(1, char(function));
    pdu.append(char(start >> 8)).append(char(start)).append(char(quantity >> 8)).append(char(quantity));
    return pdu;
}

} // namespace

// Reads of random maps over a bus whose values, qualities and tags change between them: the slave's answers through
// the bus's reader are byte for byte those of the readTag hook, a look-up of each tag, exceptions alike.
TEST(TagBusReader, TheModbusSlavesReadsAreThoseOfEachTagsOwnRead)
{
    for (const quint32 seed : {11u, 23u, 4242u}) {
        QRandomGenerator random(seed);
        for (int round = 0; round < 40; ++round) {
            Hmi::TagBus bus;
            Hmi::ModbusSlaveConfig config;
            config.maps = anyMap(random);
            config.badQuality = random.bounded(2) == 1 ? QStringLiteral("exception") : QStringLiteral("lastValue");
            config.wordOrder = random.bounded(2) == 1 ? QStringLiteral("ABCD") : QStringLiteral("CDAB");
            Hmi::ServiceHooks throughReader;
            Hmi::setTagBusReads(&throughReader, &bus, [](const QString &name) { return !name.endsWith('7'); });
            Hmi::ServiceHooks eachTag = throughReader;
            eachTag.tagReader = nullptr;
            const Hmi::ModbusMapIndex byReader(config.maps, throughReader);
            const Hmi::ModbusMapIndex byEach(config.maps, eachTag);
            for (int step = 0; step < 30; ++step) {
                for (int change = random.bounded(4); change > 0; --change)
                    bus.set(QStringLiteral("T%1").arg(random.bounded(40)), anyValue(random),
                            QString::fromLatin1(kQualities[random.bounded(int(std::size(kQualities)))]));
                const QByteArray pdu = anyRead(random);
                const Hmi::ModbusPduResult a = Hmi::modbusProcessPdu(config, byReader, pdu, throughReader, "c", false);
                const Hmi::ModbusPduResult b = Hmi::modbusProcessPdu(config, byEach, pdu, eachTag, "c", false);
                ASSERT_EQ(a.response.toHex(' '), b.response.toHex(' '))
                    << "seed " << seed << " round " << round << " step " << step << " request " << pdu.toHex().constData();
                ASSERT_EQ(a.status, b.status);
            }
        }
    }
}
