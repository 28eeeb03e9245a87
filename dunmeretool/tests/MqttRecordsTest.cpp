/*
 * Checks the text form of the MQTT settings and entries, first as plain strings and then as blocks
 * sent to a simulated gateway and read back. Settings and entries are written as separated fields,
 * and the readers are given complete, short, empty and oversized texts. The gateway tests start
 * the simulator and move the link ports to it before each transfer.
 */
#include "DebugLines.h"
#include "ModuleSimulator.h"

#include <dunmeretool/link/TCPThread.h>
#include <dunmeretool/pages/mqtt/MqttRecords.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <memory>

namespace {

const QString S(MqttTransfer::kSeparator);
// Stands for an empty user name or password in the general text.
const QString B(MqttTransfer::kEmptyField);

QString fields(const QStringList &parts)
{
    return parts.join(S) + S;
}

// User name and password stay unset, so the written text shows the empty mark in both places.
MqttGeneralSettings gatewaySettings()
{
    MqttGeneralSettings settings;
    settings.clientId = "ClientID";
    settings.serverAddress = "010.000.000.001";
    settings.port = "1883";
    settings.keepAlive = 60;
    settings.autoReconnect = true;
    settings.reconnectPeriod = 5;
    settings.enabled = true;
    return settings;
}

// Quality of service, retain and period are given values of their own, so that a reader which
// skipped them would be noticed.
MqttTopicEntry entry(const QString &topic, const QString &payload)
{
    MqttTopicEntry e;
    e.topic = topic;
    e.qos = 1;
    e.retain = true;
    e.sendPeriod = 3;
    e.payloadTemplate = payload;
    return e;
}

// The readers return entries the caller has to delete. The destructor does so even when a failed
// ASSERT leaves the test early. Do not copy it, as both copies would delete the same entries.
struct OwnedEntries
{
    explicit OwnedEntries(const QList<MqttTopicEntry *> &list) : list(list) {}
    ~OwnedEntries() { qDeleteAll(list); }
    QList<MqttTopicEntry *> list;
};

TEST(MqttRecords, TheGeneralText)
{
    const MqttGeneralSettings settings = gatewaySettings();
    EXPECT_EQ(settings.toText(), fields({"ClientID", "010.000.000.001", "1883", B, B, "60", "1", "5", "1"}));

    struct Case {
        QStringList parts;
        QString user, password;
        bool reconnect;
    };
    // The empty mark counts only when it is the whole field: followed by an "x" it is kept as part
    // of the user name.
    for (const Case &c : {Case{{"u", B}, "u", "", true}, Case{{B + "x", B}, B + "x", "", true}}) {
        MqttGeneralSettings read;
        read.fromText(fields(QStringList{"id", "1.2.3.4", "1883"} + c.parts + QStringList{"10", "3", "5", "1"}));
        EXPECT_EQ(read.userName, c.user);
        EXPECT_EQ(read.password, c.password);
        EXPECT_EQ(read.autoReconnect, c.reconnect);
    }
    // The cases fit a test of the lowest bit: 3 is binary 11 and reads as on, 2 is binary 10 and
    // reads as off. Text that is no number reads as off.
    for (const auto &[value, on] : {std::pair{"2", false}, std::pair{"3", true}, std::pair{"x", false}}) {
        MqttGeneralSettings read;
        read.fromText(fields({"id", "a", "1", B, B, "10", value, "5", "0"}));
        EXPECT_EQ(read.autoReconnect, on) << value;
    }
    // A full text has nine fields. A shorter one is not applied, so the client ID keeps its
    // earlier value.
    MqttGeneralSettings kept = gatewaySettings();
    kept.fromText(fields({"other", "a", "1", B, B, "10", "0"}));  // seven fields and the tail
    EXPECT_EQ(kept.clientId, "ClientID");
}

TEST(MqttRecords, TheLastWill)
{
    MqttTopicEntry will = entry("will", "{}");
    // The switch decides, not the entry: a filled will still gives an empty text when it is off.
    EXPECT_EQ(MqttTransfer::lastWillText(will, false), "");
    EXPECT_EQ(MqttTransfer::lastWillText(will, true), fields({"will", "0", "1", "1", "3", "{}"}));

    MqttTopicEntry read;
    EXPECT_FALSE(MqttTransfer::readLastWill("", &read));
    // True says that there was some text, not that an entry was read: one field is too few and
    // leaves the topic empty.
    EXPECT_TRUE(MqttTransfer::readLastWill("x" + S, &read));
    EXPECT_EQ(read.topic, "");
    EXPECT_TRUE(MqttTransfer::readLastWill(will.toText(), &read));
    EXPECT_EQ(read.topic, "will");
    EXPECT_EQ(read.qos, 1);
    EXPECT_TRUE(read.retain);
    EXPECT_EQ(read.payloadTemplate, "{}");
}

TEST(MqttRecords, PublishAndSubscribeEntriesKeepTheirEmptyFields)
{
    // An empty topic or template is a field of its own: the entries after it stay whole.
    const MqttTopicEntry first = entry("", "");
    const MqttTopicEntry second = entry("b/c", "{\"v\":\"%3\"}\nline");
    // The list holds pointers to non-const entries, hence the casts. The entries are const
    // objects, so nothing may write through them.
    const QList<MqttTopicEntry *> written{const_cast<MqttTopicEntry *>(&first), const_cast<MqttTopicEntry *>(&second)};
    OwnedEntries read(MqttTransfer::readPublishEntries(MqttTransfer::entriesText(written)));
    ASSERT_EQ(read.list.size(), 2);
    EXPECT_EQ(read.list[0]->topic, "");
    EXPECT_EQ(read.list[0]->payloadTemplate, "");
    EXPECT_EQ(read.list[1]->topic, "b/c");
    EXPECT_EQ(read.list[1]->sendPeriod, 3);
    EXPECT_EQ(read.list[1]->payloadTemplate, "{\"v\":\"%3\"}\nline");
    // The text carries the template but no mappings, so an entry read back starts without them.
    EXPECT_TRUE(read.list[1]->mappings.isEmpty());

    struct Case {
        int fieldCount;
        bool subscribe;
        int entries;
    };
    // A publish entry takes six fields and a subscribe entry seven; an incomplete one at the end
    // is dropped. So 11 publish fields give one entry, and 13 subscribe fields give one where 14
    // give two. 42 would make seven publish entries, but reading stops at five.
    for (const Case &c : {Case{42, false, 5}, Case{11, false, 1}, Case{14, true, 2}, Case{13, true, 1},
                          Case{0, false, 0}}) {
        QStringList parts;
        // Each value is its index modulo 7. The second subscribe entry starts at index 7 and so
        // has the topic "0"; starting one field early would give "6".
        for (int i = 0; i < c.fieldCount; ++i)
            parts.append(QString::number(i % 7));
        // fields() of an empty list would still give one separator, so the empty text is made
        // separately.
        const QString text = c.fieldCount ? fields(parts) : QString();
        OwnedEntries entries(c.subscribe ? MqttTransfer::readSubscribeEntries(text)
                                         : MqttTransfer::readPublishEntries(text));
        EXPECT_EQ(entries.list.size(), c.entries) << c.fieldCount;
        if (c.subscribe && entries.list.size() == 2) {
            EXPECT_EQ(entries.list[1]->topic, "0") << "the seventh field is skipped";
        }
    }
    EXPECT_EQ(MqttTransfer::entriesText({}), "");
}

// The blocks as plug configurations of a gateway on 127.0.0.2.
class MqttGatewayTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!simulator.startNetwork(QStringLiteral("127.0.0.2")))
            QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
        ports.useSimulator(simulator);
    }
    ModuleSimulator simulator;
    // Declared after the simulator and so destroyed before it: the ports are restored while it
    // still exists.
    LinkPortsOverride ports;
    TCPThread link;
};

TEST_F(MqttGatewayTransfer, TheGeneralBlockGoesAsPlug18Sub16AndReadsBack)
{
    MqttGeneralSettings settings = gatewaySettings();
    // A name outside ASCII makes the byte count differ from the character count; the length sent
    // has to be that of the UTF-8 bytes.
    settings.userName = QStringLiteral("用户");
    settings.password = "secret-word";
    const QByteArray text = settings.toText().toUtf8();
    DebugLines debug;
    ASSERT_EQ(link.DownPlugConfig("127.0.0.2", MqttTransfer::kPlug, MqttTransfer::kGeneralBlock, text), 1);
    // The first word of the report is the header: plug 18 and block 16 in hex, then the length as
    // eight hex digits, so 60 bytes would read 0000003c.
    EXPECT_EQ(simulator.text("plug").section(' ', 0, 0), "431210" + QString("%1").arg(text.size(), 8, 16, QChar('0')));
    QByteArray uploaded;
    ASSERT_EQ(link.UploadPlugConfig("127.0.0.2", MqttTransfer::kPlug, MqttTransfer::kGeneralBlock, uploaded), 1);
    EXPECT_FALSE(debug.contains("secret-word"));

    MqttGeneralSettings read;
    read.fromText(QString::fromUtf8(uploaded));
    EXPECT_EQ(read.toText(), settings.toText());
    EXPECT_EQ(read.userName, QStringLiteral("用户"));

    // The publish block beside it keeps its own content.
    const MqttTopicEntry published = entry("t", "{\"a\":\"%1\"}");
    const QList<MqttTopicEntry *> list{const_cast<MqttTopicEntry *>(&published)};
    ASSERT_EQ(link.DownPlugConfig("127.0.0.2", MqttTransfer::kPlug, MqttTransfer::kPublishBlock,
                                  MqttTransfer::entriesText(list).toUtf8()),
              1);
    QByteArray publishText;
    ASSERT_EQ(link.UploadPlugConfig("127.0.0.2", MqttTransfer::kPlug, MqttTransfer::kPublishBlock, publishText), 1);
    OwnedEntries back(MqttTransfer::readPublishEntries(QString::fromUtf8(publishText)));
    ASSERT_EQ(back.list.size(), 1);
    EXPECT_EQ(back.list[0]->payloadTemplate, "{\"a\":\"%1\"}");
}

} // namespace
