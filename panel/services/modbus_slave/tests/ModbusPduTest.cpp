#include <services/modbus_slave/ModbusPdu.h>

#include <gtest/gtest.h>

#include <QHash>
#include <QRandomGenerator>

namespace {

Hmi::ModbusMapEntry entry(const char *tag, const char *area, int address, const char *type, const char *access)
{
    Hmi::ModbusMapEntry e;
    e.tag = QString::fromLatin1(tag);
    e.area = QString::fromLatin1(area);
    e.address = address;
    e.type = QString::fromLatin1(type);
    e.access = QString::fromLatin1(access);
    e.width = Hmi::modbusPointWidth(e.type, e.area == QLatin1String("coil") || e.area == QLatin1String("discrete"));
    return e;
}

// A host whose tags and write answers the test sets; it remembers every write.
struct Host
{
    QHash<QString, Hmi::ServiceTagValue> tags;
    QStringList reads;
    QVector<Hmi::ExternalWriteRequest> writes;
    int answer = 0;
    // Tags answered otherwise than `answer`.
    QHash<QString, int> answers;

    Hmi::ServiceHooks hooks()
    {
        Hmi::ServiceHooks h;
        h.readTag = [this](const QString &tag) {
            reads.append(tag);
            return tags.value(tag);
        };
        h.requestWrite = [this](const Hmi::ExternalWriteRequest &r, QString *) {
            writes.append(r);
            return answers.value(r.tag, answer);
        };
        return h;
    }
    // The tags written (not only checked), in order.
    QStringList written() const
    {
        QStringList out;
        for (const Hmi::ExternalWriteRequest &r : writes)
            if (!r.checkOnly)
                out.append(r.tag);
        return out;
    }
    void set(const char *tag, const QVariant &value, const char *quality = "good")
    {
        tags[QString::fromLatin1(tag)] = Hmi::ServiceTagValue{true, value, QString::fromLatin1(quality), 1};
    }
};

Hmi::ModbusSlaveConfig config()
{
    Hmi::ModbusSlaveConfig c;
    c.maps = {entry("F", "holding", 100, "FLOAT32", "rw"), entry("I", "holding", 102, "INT16", "rw"),
              entry("RO", "holding", 110, "INT16", "r"),   entry("C0", "coil", 0, "BOOL", "rw"),
              entry("C2", "coil", 2, "BOOL", "rw"),         entry("CR", "coil", 5, "BOOL", "r"),
              entry("CT", "coil", 65535, "BOOL", "rw"),     entry("D1", "discrete", 7, "BOOL", "r"),
              entry("IR", "input", 3, "UINT16", "r"),      entry("HB", "holding", 120, "BOOL", "rw")};
    // One register for a BOOL, which the configuration checks refuse: a written image then decodes to nothing.
    c.maps.last().width = 1;
    return c;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

// Request PDU, reply PDU and the counted error, with the host's values and answer.
TEST(ModbusPdu, RequestsAndReplies)
{
    struct Case { const char *request; const char *reply; const char *error; int answer; bool readOnly; };
    const Case cases[] = {
        {"03 00 65 00 03", "03 06 00 00 00 07 00 00", "", 0, false},   // float's 2nd register, INT16, unmapped 0
        {"03 00 64 00 01", "03 02 3F 80", "", 0, false},                // the float's 1st register only
        {"03 00 64 00 03", "03 06 3F 80 00 00 00 07", "", 0, false},   // the whole float, then INT16
        {"03 00 63 00 02", "83 02", "address", 0, false},
        {"03 00 64 00 7E", "83 03", "quantity", 0, false},
        {"03 00 64", "83 03", "short pdu", 0, false},
        {"01 00 00 07 D1", "81 03", "quantity", 0, false},
        {"01 FF FF 00 01", "01 01 01", "", 0, false},
        {"01 FF FF 00 02", "81 02", "address", 0, false},   // a run past 65535 is an address fault
        {"0F 00 00 00 03 02 07 00", "8F 03", "quantity", 0, false},
        {"17 00 00 00 01 00 00 00 01 02 00 00", "97 01", "function", 0, false},
        {"17 00", "97 01", "function", 0, false},
        {"01 00 00 00 03", "01 01 05", "", 0, false},
        {"02 00 07 00 01", "02 01 01", "", 0, false},
        {"04 00 03 00 01", "04 02 FF FF", "", 0, false},
        {"05 00 00 12 34", "85 03", "coil value", 0, false},
        {"05 00 05 12 34", "85 04", "read only", 0, false},
        {"05 00 00 FF 00", "05 00 00 FF 00", "", 0, false},
        {"05 00 01 FF 00", "85 02", "address", 0, false},
        {"06 00 64 00 01", "86 02", "address", 0, false},
        {"06 00 65 00 01", "86 02", "address", 0, false},
        {"06 00 66 00 09", "06 00 66 00 09", "", 0, false},
        {"06 00 6E 00 09", "86 04", "read only", 0, false},
        {"06 00 78 00 01", "86 03", "value", 0, false},
        {"10 00 64 00 01 02 00 00", "90 02", "address", 0, false},
        {"10 00 64 00 03 06 3F 80 00 00 00 05", "10 00 64 00 03", "", 0, false},
        {"10 00 64 00 03 05 3F 80 00 00 00", "90 03", "quantity", 0, false},
        {"0F 00 00 00 03 01 07", "8F 02", "address", 0, false},
        {"06 00 66 00 09", "86 04", "write failed", 0, true},
        {"05 00 05 FF 00", "85 04", "read only", 0, true},
        {"06 00 66 00 09", "86 06", "busy", 3, false},
        {"06 00 66 00 09", "86 04", "write failed", 1, false},
        {"06 00 66 00 09", "86 03", "value", 4, false},   // not of the tag's type
        {"10 00 64 00 03 06 3F 80 00 00 00 05", "90 03", "value", 5, false},   // outside the tag's range
        {"2B 0E 01 00", "AB 01", "function", 0, false},
        {"00", "80 01", "function", 0, false},
    };
    for (const Case &c : cases) {
        Host host;
        host.set("F", 1.0);
        host.set("I", 7);
        host.set("C0", QStringLiteral("On "));
        host.set("C2", 0.4);
        host.set("CT", true);
        host.set("D1", QStringLiteral("yes "));
        host.tags[QStringLiteral("D1")].value = QStringLiteral("true");
        host.set("IR", 65535);
        host.answer = c.answer;
        Hmi::ModbusSlaveConfig cfg = config();
        cfg.readOnly = c.readOnly;
        const Hmi::ModbusPduResult r =
            Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, host.hooks()), QByteArray::fromHex(c.request), host.hooks(), QStringLiteral("1.2.3.4:5"), false);
        EXPECT_EQ(hex(r.response), QString::fromLatin1(c.reply)) << c.request;
        EXPECT_EQ(r.error, QString::fromLatin1(c.error)) << c.request;
        EXPECT_EQ(r.status, *c.error ? 2 : 0) << c.request;
    }
}

TEST(ModbusPdu, WritesReachTheHostInOrder)
{
    Host host;
    const Hmi::ServiceHooks hooks = host.hooks();
    Hmi::ModbusSlaveConfig cfg = config();
    cfg.allowLevel = 3;
    // Unmapped coil 1 refuses the request before anything of it is written.
    const Hmi::ModbusPduResult unmapped =
        Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, hooks), QByteArray::fromHex("0F00000003 0107"), hooks, QStringLiteral("peer"), false);
    EXPECT_EQ(hex(unmapped.response), QStringLiteral("8F 02"));
    EXPECT_TRUE(host.writes.isEmpty());
    EXPECT_EQ(hex(Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, hooks), QByteArray::fromHex("0F00000001 0101"), hooks, QStringLiteral("peer"), false)
                      .response),
              QStringLiteral("0F 00 00 00 01"));
    ASSERT_EQ(host.writes.size(), 1);
    EXPECT_EQ(host.writes[0].tag, QStringLiteral("C0"));
    EXPECT_EQ(host.writes[0].value, QVariant(true));
    EXPECT_EQ(host.writes[0].level, 3);
    EXPECT_EQ(host.writes[0].source, QStringLiteral("modbus"));
    EXPECT_EQ(host.writes[0].origin, QStringLiteral("peer"));
    EXPECT_FALSE(host.writes[0].checkOnly); // one value: no separate check

    // Two values: both checked, then both written.
    host.writes.clear();
    const QByteArray both = QByteArray::fromHex("1000640003063F800000FFFB");
    EXPECT_EQ(hex(Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, hooks), both, hooks, QStringLiteral("p"), false).response),
              QStringLiteral("10 00 64 00 03"));
    ASSERT_EQ(host.writes.size(), 4);
    EXPECT_TRUE(host.writes[0].checkOnly && host.writes[1].checkOnly);
    EXPECT_EQ(host.written(), (QStringList{"F", "I"}));
    EXPECT_EQ(host.writes[2].value.toDouble(), 1.0);
    EXPECT_EQ(host.writes[3].value, QVariant(-5));

    // The second value refused (out of range): exception 3, and the first is not written either.
    host.writes.clear();
    host.answers.insert(QStringLiteral("I"), 5);
    EXPECT_EQ(hex(Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, hooks), both, hooks, QStringLiteral("p"), false).response), QStringLiteral("90 03"));
    EXPECT_TRUE(host.written().isEmpty());
    host.answers.clear();

    // Broadcasts: reads touch nothing and answer nothing; writes are done silently.
    host.writes.clear();
    host.reads.clear();
    const Hmi::ModbusPduResult read = Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, hooks), QByteArray::fromHex("0300640002"), hooks, "rtu", true);
    EXPECT_EQ(read.status, 1);
    EXPECT_TRUE(read.response.isEmpty());
    EXPECT_TRUE(host.reads.isEmpty());
    const Hmi::ModbusPduResult write = Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, hooks), QByteArray::fromHex("050000FF00"), hooks, "rtu", true);
    EXPECT_EQ(write.status, 1);
    EXPECT_TRUE(write.response.isEmpty());
    EXPECT_EQ(host.writes.size(), 1);
    const Hmi::ModbusPduResult stray = Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, hooks), QByteArray::fromHex("050001FF00"), hooks, "rtu", true);
    EXPECT_EQ(stray.status, 2);
    EXPECT_TRUE(stray.response.isEmpty());
    EXPECT_EQ(stray.error, QStringLiteral("address"));

    const Hmi::ModbusPduResult empty = Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, hooks), QByteArray(), hooks, "rtu", false);
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.error, QStringLiteral("empty pdu"));
}

// Reads of bits over generated maps (gaps, entries out of address order, values of every kind a tag may hold)
// against an oracle written from the protocol: each bit the value's truth, an address no entry covers 0, the first
// bit lowest in its byte, a read that begins at an unmapped address refused.
TEST(ModbusPdu, BitReadsOverGeneratedMapsAreTheProtocolsBytes)
{
    const auto truth = [](const QVariant &v) {
        if (v.userType() == QMetaType::Bool)
            return v.toBool();
        if (v.userType() == QMetaType::QString) {
            const QString t = v.toString().trimmed().toLower();
            return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("on");
        }
        return v.toDouble() != 0.0;
    };
    for (const quint32 seed : {7u, 183u, 90210u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        Host host;
        Hmi::ModbusSlaveConfig cfg;
        const int span = 2400;
        QVector<QVariant> image(span);
        for (int address = 0; address < span; ++address) {
            if (random.bounded(10) == 0)
                continue;
            const QString tag = QStringLiteral("B%1").arg(address);
            const char *area = address % 2 ? "coil" : "discrete";
            cfg.maps.insert(int(random.bounded(cfg.maps.size() + 1)), entry(qPrintable(tag), area, address / 2, "BOOL", "rw"));
            const QVariant kinds[] = {random.bounded(2) == 1, QStringLiteral(" On"), QStringLiteral("false"),
                                      QStringLiteral("1"), 0.0, 2.5, int(random.bounded(3)), QString()};
            image[address] = kinds[random.bounded(int(std::size(kinds)))];
            host.tags[tag] = Hmi::ServiceTagValue{true, image[address], QStringLiteral("good"), 1};
        }
        const Hmi::ModbusMapIndex map(cfg.maps, host.hooks());
        for (int read = 0; read < 300; ++read) {
            const bool coils = random.bounded(2) == 1;
            const int start = int(random.bounded(span / 2 + 10));
            const int quantity = 1 + int(random.bounded(2000));
            QByteArray pdu(5, '\0');
            pdu[0] = char(coils ? 0x01 : 0x02);
            pdu[1] = char(start >> 8);
            pdu[2] = char(start);
            pdu[3] = char(quantity >> 8);
            pdu[4] = char(quantity);
            const auto slot = [&](int address) { return 2 * address + (coils ? 1 : 0); };
            const auto mapped = [&](int address) { return slot(address) < span && image[slot(address)].isValid(); };
            QByteArray expected;
            if (!mapped(start)) {
                expected = QByteArray::fromHex(coils ? "8102" : "8202");
            } else {
                expected.append(pdu[0]).append(char((quantity + 7) / 8)).append(QByteArray((quantity + 7) / 8, '\0'));
                for (int i = 0; i < quantity; ++i)
                    if (mapped(start + i) && truth(image[slot(start + i)]))
                        expected[2 + i / 8] = char(expected[2 + i / 8] | (1 << (i % 8)));
            }
            const Hmi::ModbusPduResult r =
                Hmi::modbusProcessPdu(cfg, map, pdu, host.hooks(), QStringLiteral("1.2.3.4:5"), false);
            ASSERT_EQ(hex(r.response), hex(expected)) << "start " << start << " quantity " << quantity;
        }
    }
}

TEST(ModbusPdu, BadQualityAndEmptyHooks)
{
    Host host;
    host.set("F", 2.0);
    host.set("I", 9, "Bad: comm lost");
    Hmi::ModbusSlaveConfig cfg = config();
    cfg.badQuality = QStringLiteral("exception");
    const QByteArray request = QByteArray::fromHex("0300640003");
    const Hmi::ModbusPduResult bad = Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, host.hooks()), request, host.hooks(), "c", false);
    EXPECT_EQ(hex(bad.response), QStringLiteral("83 04"));
    EXPECT_EQ(bad.error, QStringLiteral("bad quality"));
    cfg.badQuality = QStringLiteral("lastValue");
    EXPECT_EQ(hex(Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, host.hooks()), request, host.hooks(), "c", false).response),
              QStringLiteral("03 06 40 00 00 00 00 09"));

    // No hooks: reads give zeros, writes fail.
    const Hmi::ServiceHooks none;
    EXPECT_EQ(hex(Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, none), request, none, "c", false).response),
              QStringLiteral("03 06 00 00 00 00 00 00"));
    const Hmi::ModbusPduResult w = Hmi::modbusProcessPdu(cfg, Hmi::ModbusMapIndex(cfg.maps, none), QByteArray::fromHex("0600660001"), none, "c", false);
    EXPECT_EQ(w.error, QStringLiteral("write failed"));
}

// The index answers what a walk through the map in its order answers.
TEST(ModbusMapIndex, FindsTheFirstEntryCoveringAnAddress)
{
    const auto entry = [](const char *tag, const char *area, int address, int width) {
        return Hmi::ModbusMapEntry{tag, area, address, QStringLiteral("INT16"), QStringLiteral("rw"), width};
    };
    const Hmi::ModbusMapIndex map({entry("A", "holding", 10, 2), entry("B", "holding", 11, 3), entry("C", "coil", 10, 1),
                                   entry("D", "input", 65534, 4), entry("E", "nowhere", 0, 1), entry("F", "holding", -2, 3),
                                   entry("G", "discrete", 5, 0)});
    struct Case
    {
        Hmi::ModbusArea area;
        int address;
        const char *tag; // "" when no entry covers it
    };
    const std::vector<Case> cases = {
        {Hmi::ModbusArea::Holding, 9, ""},       {Hmi::ModbusArea::Holding, 10, "A"},
        {Hmi::ModbusArea::Holding, 11, "A"},     {Hmi::ModbusArea::Holding, 12, "B"},
        {Hmi::ModbusArea::Holding, 13, "B"},     {Hmi::ModbusArea::Holding, 14, ""},
        {Hmi::ModbusArea::Coil, 10, "C"},        {Hmi::ModbusArea::Coil, 11, ""},
        {Hmi::ModbusArea::Input, 65535, "D"},    {Hmi::ModbusArea::Input, 65536, ""},
        {Hmi::ModbusArea::Holding, 0, "F"},      {Hmi::ModbusArea::Holding, -1, ""},
        {Hmi::ModbusArea::Discrete, 5, ""},      {Hmi::ModbusArea::Coil, 0, ""},
        {Hmi::ModbusArea::Holding, 1 << 20, ""},
    };
    for (const Case &c : cases) {
        const Hmi::ModbusMapEntry *found = map.entryAt(c.area, c.address);
        EXPECT_EQ(found ? found->tag : QString(), QString::fromLatin1(c.tag)) << int(c.area) << " " << c.address;
    }
    EXPECT_EQ(Hmi::ModbusMapIndex().entryAt(Hmi::ModbusArea::Holding, 0), nullptr);
}
