/*
 * Feeds hand-made samples to MqttPayloadBuilder and compares the JSON it hands out. Samples enter
 * through observe or observeConfigured, and takeBatch turns the waiting rows into one text once
 * the interval has passed. The clock is a plain argument, so the tests choose exact milliseconds
 * and never wait. The later tests cover what happens when sending fails, the text form of single
 * values and the parsing of commands.
 */
#include <services/mqtt/MqttPayloadBuilder.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using Hmi::MqttCommand;
using Hmi::MqttPayloadBuilder;
using Hmi::MqttSample;

namespace {

QVector<Hmi::MqttTagEntry> entries(const QStringList &names)
{
    QVector<Hmi::MqttTagEntry> out;
    for (const QString &name : names)
        out.append({name, false});
    return out;
}

// The number is passed twice, as the value and as the last member, with the flag before it true.
// textSample leaves that flag false and the number 0.
MqttSample numberSample(const QString &tag, double v, const QString &quality = QStringLiteral("good"))
{
    return {tag, v, quality, true, v};
}

MqttSample textSample(const QString &tag, const QString &text)
{
    return {tag, text, QStringLiteral("good"), false, 0.0};
}

// Text that is no JSON object gives an empty object, so a lookup in it yields undefined and the
// comparison fails instead of crashing.
QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The tags of the batch taken now, or the text "none" when nothing goes out.
QString step(MqttPayloadBuilder &b, qint64 now)
{
    QByteArray batch;
    if (!b.takeBatch(now, true, &batch, nullptr))
        return QStringLiteral("none");
    // QJsonObject keeps its keys sorted, so the expected texts must list tags and members in that
    // order: "A" before "B", "q" before "v".
    return QString::fromUtf8(QJsonDocument(parse(batch).value(QStringLiteral("tags")).toObject())
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

TEST(MqttPayloadBuilder, ChangeDetectionAndPeriodMode)
{
    struct Case
    {
        const char *name;
        QString mode;
        double deadband;
        std::vector<MqttSample> samples;
        QStringList expected; // one batch step after each sample
    };
    // In the first case 10.4 lies 0.4 from the published 10.0 and is held back. 10.6 is measured
    // against 10.0 as well, not against 10.4: 0.6 exceeds the deadband of 0.5, where 0.2 would
    // not.
    const std::vector<Case> cases = {
        {"deadband from the last published number", "change", 0.5,
         {numberSample("A", 10.0), numberSample("A", 10.4), numberSample("A", 10.6)},
         {R"({"A":{"q":"good","v":10}})", "none", R"({"A":{"q":"good","v":10.6}})"}},
        {"a new quality within the deadband", "change", 0.5,
         {numberSample("A", 10.0), numberSample("A", 10.0, "bad")},
         {R"({"A":{"q":"good","v":10}})", R"({"A":{"q":"bad","v":10}})"}},
        {"deadband 0 takes every change", "change", 0.0,
         {numberSample("A", 1.0), numberSample("A", 1.0), numberSample("A", 1.0001)},
         {R"({"A":{"q":"good","v":1}})", "none", R"({"A":{"q":"good","v":1.0001}})"}},
        {"unchanged text in change mode", "change", 0.0, {textSample("S", "x"), textSample("S", "x")},
         {R"({"S":{"q":"good","v":"x"}})", "none"}},
        {"unchanged text in period mode", "period", 0.0, {textSample("S", "x"), textSample("S", "x")},
         {R"({"S":{"q":"good","v":"x"}})", R"({"S":{"q":"good","v":"x"}})"}},
        {"a tag that is not configured", "change", 0.0, {numberSample("Other", 1.0)}, {"none"}},
    };
    for (const Case &c : cases) {
        MqttPayloadBuilder b;
        b.configure(entries({"A", "S"}), c.mode, c.deadband, 100, 10);
        qint64 now = 1000;
        for (size_t i = 0; i < c.samples.size(); ++i) {
            b.observe(now, c.samples[i]);
            EXPECT_EQ(step(b, now).toStdString(), c.expected[int(i)].toStdString()) << c.name << " step " << i;
            // The step equals the configured interval of 100 ms, so a batch is due each time and
            // "none" can only come from change detection.
            now += 100;
        }
    }
}

// A round of samples in the configured order reaches the rows as samples one by one would: a
// tag listed twice is one row, its later sample the one kept.
TEST(MqttPayloadBuilder, ARoundInTheConfiguredOrder)
{
    MqttPayloadBuilder b;
    b.configure(entries({"B", "A", "B"}), "change", 0.5, 100, 10);
    // The round carries one sample for each configured entry, the repeated "B" included.
    b.observeConfigured({numberSample("B", 1), numberSample("A", 2), numberSample("B", 3)});
    EXPECT_EQ(step(b, 1000).toStdString(), R"({"A":{"q":"good","v":2},"B":{"q":"good","v":3}})");
    // 3.2 and 3.4 both lie within 0.5 of the published 3, so "B" stays silent. "A" keeps its
    // number but changes quality, which is enough to send it.
    b.observeConfigured({numberSample("B", 3.2), numberSample("A", 2, "bad"), numberSample("B", 3.4)});
    EXPECT_EQ(step(b, 1100).toStdString(), R"({"A":{"q":"bad","v":2}})");
}

TEST(MqttPayloadBuilder, IntervalAndOfflineBuffer)
{
    MqttPayloadBuilder b;
    // An interval of 1000 ms and room for three batches while disconnected.
    b.configure(entries({"A", "B"}), "change", 0.0, 1000, 3);
    b.observe(0, numberSample("A", 1));
    QByteArray batch;
    ASSERT_TRUE(b.takeBatch(10000, true, &batch, nullptr)); // the first batch goes at once
    EXPECT_EQ(parse(batch).value("ts").toDouble(), 10000.0);
    b.observe(0, numberSample("A", 2));
    b.observe(0, numberSample("B", 7));
    // The last batch went at 10000, so the next is due at 11000; one millisecond earlier still
    // gives nothing, and the waiting changes are kept.
    EXPECT_FALSE(b.takeBatch(10200, true, &batch, nullptr));
    EXPECT_FALSE(b.takeBatch(10999, true, &batch, nullptr));
    std::vector<QPair<QString, QByteArray>> perTag;
    ASSERT_TRUE(b.takeBatch(11000, true, &batch, &perTag));
    EXPECT_EQ(parse(batch).value("tags").toObject().keys(), (QStringList{"A", "B"}));
    ASSERT_EQ(perTag.size(), 2u);
    EXPECT_EQ(perTag[0].first, "A");
    // Both sides are parsed first, so the order of the members does not matter here.
    EXPECT_EQ(parse(perTag[0].second), parse(R"({"ts":11000,"v":2,"q":"good"})"));

    // Five steps while disconnected keep the last three, oldest first; each says that its
    // per-tag message was not sent, the last two that a full buffer lost its oldest batch.
    int unsent = 0;
    int dropped = 0;
    for (int i = 0; i < 5; ++i) {
        b.observe(0, numberSample("A", 100 + i));
        // The steps lie 1000 ms apart, so each one is due. With the connection flag false the
        // batch goes to the offline buffer and the call returns false.
        EXPECT_FALSE(b.takeBatch(20000 + i * 1000, false, &batch, &perTag, &unsent, &dropped));
        EXPECT_EQ(unsent, 1) << i;
        // Steps 0 to 2 fill the three places. Step 3 pushes out the batch with 100 and step 4 the
        // one with 101, which leaves 102, 103 and 104.
        EXPECT_EQ(dropped, i < 3 ? 0 : 1) << i;
        EXPECT_TRUE(perTag.empty()) << i;
    }
    const std::vector<QByteArray> kept = b.takeOffline();
    ASSERT_EQ(kept.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(parse(kept[i]).value("tags").toObject().value("A").toObject().value("v").toDouble(), 102.0 + i);
    // Taking the buffer empties it, so a stored batch is handed over once.
    EXPECT_TRUE(b.takeOffline().empty());

    MqttPayloadBuilder none;
    // A buffer size of 0 keeps nothing while disconnected.
    none.configure(entries({"A"}), "change", 0.0, 100, 0);
    none.observe(0, numberSample("A", 1));
    EXPECT_FALSE(none.takeBatch(0, false, &batch, nullptr));
    EXPECT_TRUE(none.takeOffline().empty());
}

// The batch is written without a QJsonDocument: the text is the one it would write, members sorted.
TEST(MqttPayloadBuilder, BatchTextIsTheQtWritersText)
{
    // The names test order and escaping: upper case sorts before "_", that before lower case, and
    // the non-ASCII name comes last. One name holds a quote that must be escaped.
    const QStringList names = {"b", "A", QString::fromUtf8("\xC3\xA4"), "_x", "a\"q", "Z9", "a"};
    MqttPayloadBuilder b;
    // The second "b" must not add a second member: eight entries give seven tags.
    b.configure(entries(names + QStringList{"b"}), "change", 0.0, 100, 10);
    // One value for each name: a fraction, a boolean, text with a line break, a number needing an
    // exponent, an invalid value, a negative number and digits that must stay text.
    const QVariantList values = {1.5, true, QStringLiteral("t\n"), 1e21, QVariant(), -0.25, QStringLiteral("12")};
    QJsonObject tags;
    for (int i = 0; i < names.size(); ++i) {
        const QVariant &v = values[i];
        const bool numeric = v.userType() == QMetaType::Double;
        // An empty quality is expected to come out as "good"; only the entry at index 3 brings its
        // own.
        b.observe(0, {names[i], v, i == 3 ? QStringLiteral("bad") : QString(), numeric, v.toDouble()});
        QJsonValue json = numeric ? QJsonValue(v.toDouble()) : v.userType() == QMetaType::Bool ? QJsonValue(v.toBool())
                                                                                              : QJsonValue(v.toString());
        tags.insert(names[i], QJsonObject{{"q", i == 3 ? "bad" : "good"}, {"v", json}});
    }
    QByteArray batch;
    ASSERT_TRUE(b.takeBatch(1234, true, &batch, nullptr));
    EXPECT_EQ(batch, QJsonDocument(QJsonObject{{"tags", tags}, {"ts", 1234.0}}).toJson(QJsonDocument::Compact));
}

// What the connection refused goes out again with the next batch, when its interval is due.
TEST(MqttPayloadBuilder, RefusedMessagesAreRequeued)
{
    MqttPayloadBuilder b;
    b.configure(entries({"A", "B", "C"}), "change", 0.0, 100, 10);
    for (const char *tag : {"A", "B"})
        b.observe(0, numberSample(tag, 1));
    QByteArray batch;
    ASSERT_TRUE(b.takeBatch(1000, true, &batch, nullptr));
    // The second argument is the longest sleep wanted, here 50 ms.
    EXPECT_EQ(b.sleepMs(1000, 50), 50); // nothing waits: the poll
    b.requeueLastBatch();
    // The batch taken at 1000 makes the next one due at 1100, so at 1080 there are 20 ms left,
    // less than the poll of 50.
    EXPECT_EQ(b.sleepMs(1080, 50), 20); // the waiting batch is due before the next poll
    EXPECT_EQ(step(b, 1099), "none");
    EXPECT_EQ(step(b, 1100).toStdString(), R"({"A":{"q":"good","v":1},"B":{"q":"good","v":1}})");
    // Only "B" has a value to repeat. "C" was never observed and "Other" is not configured, so
    // both calls must leave the batch unchanged.
    b.markDirty("B");
    b.markDirty("C"); // no value yet: nothing to send again
    b.markDirty("Other");
    EXPECT_EQ(step(b, 1200).toStdString(), R"({"B":{"q":"good","v":1}})");
    EXPECT_EQ(step(b, 1300), "none");
}

TEST(MqttPayloadBuilder, ValueForms)
{
    struct Case
    {
        QVariant value;
        const char *json;
    };
    const std::vector<Case> cases = {
        {true, R"({"q":"good","ts":5,"v":true})"},
        {false, R"({"q":"good","ts":5,"v":false})"},
        {42, R"({"q":"good","ts":5,"v":42})"},
        {2.5, R"({"q":"good","ts":5,"v":2.5})"},
        {QStringLiteral("12"), R"({"q":"good","ts":5,"v":"12"})"},
        {QVariant(), R"({"q":"good","ts":5,"v":""})"},
    };
    for (const Case &c : cases) {
        // The numeric flag is false throughout, so the JSON form has to follow the type of the
        // value itself: 42 stays a number and "12" stays text. An invalid value becomes an empty
        // text.
        const MqttSample s{"T", c.value, QString(), false, 0.0};
        EXPECT_EQ(MqttPayloadBuilder::tagMessage(5, s).toStdString(), std::string(c.json));
    }
}

TEST(MqttPayloadBuilder, CommandsAndResults)
{
    struct Case
    {
        QByteArray payload;
        bool valid;
        QString id;
        QVariant value;
        QByteArray result; // of a command answered with its validity and error
    };
    // An id is reported even for an invalid command, so that the answer can name it. A null value
    // is accepted as empty text while a missing one is an error, and an id that is a number counts
    // as no id.
    const std::vector<Case> cases = {
        {"not json", false, "", {}, R"({"error":"bad json","ok":false})"},
        {"[1,2]", false, "", {}, R"({"error":"bad json","ok":false})"},
        {R"({"id":"7","tag":"T1"})", false, "7", {}, R"({"error":"bad json","id":"7","ok":false})"},
        {R"({"id":"8","tag":"","value":1})", false, "8", {}, R"({"error":"bad json","id":"8","ok":false})"},
        {R"({"tag":"T1","value":null})", true, "", QString(""), R"({"ok":true})"},
        {R"({"id":5,"tag":"T1","value":5})", true, "", 5.0, R"({"ok":true})"},
        {R"({"id":"a","tag":"T1","value":true})", true, "a", true, R"({"id":"a","ok":true})"},
        {R"({"id":"b","tag":"T1","value":"on"})", true, "b", QString("on"), R"({"id":"b","ok":true})"},
    };
    for (const Case &c : cases) {
        MqttCommand command;
        EXPECT_EQ(MqttPayloadBuilder::parseCommand(c.payload, &command), c.valid) << c.payload.constData();
        EXPECT_EQ(command.valid, c.valid);
        EXPECT_EQ(command.id, c.id) << c.payload.constData();
        // Tag and value are compared for valid commands only; the other cases promise nothing
        // about them.
        if (c.valid) {
            EXPECT_EQ(command.value, c.value) << c.payload.constData();
            EXPECT_EQ(command.tag, "T1");
        }
        const QByteArray result = MqttPayloadBuilder::commandResult(command.id, command.valid, command.error);
        EXPECT_EQ(parse(result), parse(c.result)) << result.constData();
    }
}
