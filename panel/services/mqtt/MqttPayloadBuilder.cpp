/*
 * Turns tag samples into the JSON texts an MQTT client publishes, and reads and answers commands.
 * configure() lays out one row per distinct tag. The observe calls flag a row dirty when its
 * sample counts as news, and takeBatch() gathers the dirty rows once the interval has passed,
 * clears the flags and either hands the text out or buffers it. Refused messages come back through
 * requeueLastBatch() or markDirty(), which flag rows again instead of keeping old texts. The
 * private helpers and build() take no lock themselves.
 */
#include "MqttPayloadBuilder.h"

#include <foundation/json/JsonText.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace Hmi {

namespace {

// The value as the batch carries it: nothing as an empty text, numbers as numbers, the rest as text.
void appendValue(QByteArray &out, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        out += "\"\"";
        return;
    }
    if (value.userType() == QMetaType::Bool) {
        out += value.toBool() ? "true" : "false";
        return;
    }
    // Texts are kept out of the number attempt because QVariant would convert them: the text "12"
    // has to leave in quotes, not as the number 12.
    if (value.userType() != QMetaType::QString && value.userType() != QMetaType::QByteArray) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok) {
            appendJsonNumber(out, d);
            return;
        }
    }
    appendJsonString(out, value.toString());
}

void appendQuality(QByteArray &out, const QString &quality)
{
    if (quality.isEmpty())
        out += "\"good\"";
    else
        appendJsonString(out, quality);
}

// One tag's message; members in the order QJsonDocument sorts them: "q", "ts", "v".
QByteArray valueMessage(const QVariant &value, const QString &quality, qint64 nowMs)
{
    QByteArray out;
    out.reserve(48);
    out += "{\"q\":";
    appendQuality(out, quality);
    out += ",\"ts\":";
    // A double holds whole numbers exactly up to 2^53, so a millisecond count below that loses
    // nothing.
    appendJsonNumber(out, double(nowMs));
    out += ",\"v\":";
    appendValue(out, value);
    out += '}';
    return out;
}

} // namespace

void MqttPayloadBuilder::configure(const QVector<MqttTagEntry> &tags, const QString &mode, double deadbandValue,
                                   int interval, int limit)
{
    QMutexLocker lock(&mutex);
    rows.clear();
    rowOf.clear();
    entryRows.clear();
    sortedRows.clear();
    lastBatch.clear();
    dirtyRows = 0;
    offline.clear();
    lastPublishMs = -1;
    m_everySample = mode == QLatin1String("period");
    deadband = deadbandValue;
    intervalMs = interval;
    offlineLimit = limit;
    rows.reserve(size_t(tags.size()));
    entryRows.reserve(size_t(tags.size()));
    for (const MqttTagEntry &entry : tags) {
        // A tag listed twice is one row: its samples always reached the first.
        const auto known = rowOf.constFind(entry.tag);
        // For the tags A, B, A the rows are A, B and entryRows is 0, 1, 0, so entryRows stays as
        // long as the configured list.
        if (known != rowOf.constEnd()) {
            entryRows.push_back(*known);
            continue;
        }
        entryRows.push_back(int(rows.size()));
        rowOf.insert(entry.tag, int(rows.size()));
        Row row;
        row.tag = entry.tag;
        rows.push_back(row);
    }
    sortedRows.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        sortedRows[i] = int(i);
    std::sort(sortedRows.begin(), sortedRows.end(), [this](int a, int b) { return rows[size_t(a)].tag < rows[size_t(b)].tag; });
}

// Counts a row only on its change from clean to dirty, so flagging it twice leaves dirtyRows
// right. The caller holds the mutex.
void MqttPayloadBuilder::setDirty(Row &row)
{
    if (!row.dirty)
        ++dirtyRows;
    row.dirty = true;
}

void MqttPayloadBuilder::observe(qint64 nowMs, const MqttSample &sample)
{
    Q_UNUSED(nowMs);
    QMutexLocker lock(&mutex);
    const int at = rowOf.value(sample.tag, -1);
    if (at >= 0)
        observeRow(rows[size_t(at)], sample);
}

void MqttPayloadBuilder::observeConfigured(const std::vector<MqttSample> &samples)
{
    QMutexLocker lock(&mutex);
    // The shorter length bounds the loop, so a round with too few or too many samples reads past
    // neither list.
    const size_t count = std::min(samples.size(), entryRows.size());
    for (size_t i = 0; i < count; ++i)
        observeRow(rows[size_t(entryRows[i])], samples[i]);
}

// Compares with the last accepted sample, not the last one seen, so a slow drift adds up: with a
// deadband of 0.5 and 10.0 accepted, 10.3 is passed over and 10.6 accepted. A row's first sample
// and a changed quality are accepted whatever the number.
void MqttPayloadBuilder::observeRow(Row &row, const MqttSample &sample)
{
    bool accept;
    if (!row.hasValue)
        accept = true;
    else if (sample.quality != row.quality)
        accept = true;
    else if (sample.numeric)
        accept = std::fabs(sample.number - row.number) > deadband;
    else
        accept = sample.value != row.value;
    if (!accept && m_everySample)
        accept = true;
    if (accept) {
        row.numeric = sample.numeric;
        row.number = sample.number;
        row.value = sample.value;
        row.quality = sample.quality;
        setDirty(row);
    }
    row.hasValue = true;
}

// Takes no lock, since takeBatch() calls it with the non-recursive mutex already held. It leaves
// the dirty flags as they are.
QByteArray MqttPayloadBuilder::build(qint64 nowMs) const
{
    QByteArray out;
    out.reserve(32 + dirtyRows * 40);
    out += "{\"tags\":{";
    bool first = true;
    for (int at : sortedRows) {
        const Row &row = rows[size_t(at)];
        if (!row.dirty || !row.hasValue)
            continue;
        if (!first)
            out += ',';
        first = false;
        appendJsonString(out, row.tag);
        out += ":{\"q\":";
        appendQuality(out, row.quality);
        out += ",\"v\":";
        appendValue(out, row.value);
        out += '}';
    }
    out += "},\"ts\":";
    appendJsonNumber(out, double(nowMs));
    out += '}';
    return out;
}

bool MqttPayloadBuilder::takeBatch(qint64 nowMs, bool connected, QByteArray *batch,
                                   std::vector<QPair<QString, QByteArray>> *perTag, int *unsentTagMessages,
                                   int *droppedBatches)
{
    QMutexLocker lock(&mutex);
    if (unsentTagMessages)
        *unsentTagMessages = 0;
    if (droppedBatches)
        *droppedBatches = 0;
    if (dirtyRows == 0)
        return false;
    // A lastPublishMs of -1 skips the wait. With an interval of 1000 and the last batch at 5000, a
    // call at 5999 is too early and one at 6000 goes through.
    if (lastPublishMs >= 0 && nowMs - lastPublishMs < intervalMs)
        return false;
    const size_t perTagBefore = perTag ? perTag->size() : 0;
    if (perTag) {
        perTag->reserve(perTag->size() + size_t(dirtyRows));
        for (const Row &row : rows) {
            if (row.dirty && row.hasValue)
                perTag->push_back(qMakePair(row.tag, valueMessage(row.value, row.quality, nowMs)));
        }
    }
    // Has to come before the flags are cleared, because build() picks its rows by them.
    const QByteArray built = build(nowMs);
    lastBatch.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].dirty && rows[i].hasValue)
            lastBatch.push_back(int(i));
        rows[i].dirty = false;
    }
    dirtyRows = 0;
    // Set while offline too, so buffering keeps to the interval as well.
    lastPublishMs = nowMs;
    if (connected) {
        if (batch)
            *batch = built;
        return true;
    }
    offline.push_back(built);
    // A negative limit means no bound; a limit of 0 drops the new batch at once and counts it.
    while (offlineLimit >= 0 && int(offline.size()) > offlineLimit) {
        offline.erase(offline.begin());
        if (droppedBatches)
            ++*droppedBatches;
    }
    if (perTag) {
        if (unsentTagMessages)
            *unsentTagMessages = int(perTag->size() - perTagBefore);
        perTag->clear();
    }
    return false;
}

// Sends the rows' current values, not the refused text, and leaves lastPublishMs alone, so the
// retry waits for the next interval. The indexes stay valid because configure() empties lastBatch
// along with the rows.
void MqttPayloadBuilder::requeueLastBatch()
{
    QMutexLocker lock(&mutex);
    for (int at : lastBatch)
        setDirty(rows[size_t(at)]);
}

void MqttPayloadBuilder::markDirty(const QString &tag)
{
    QMutexLocker lock(&mutex);
    const int at = rowOf.value(tag, -1);
    // A row without a value must not be flagged: build() would skip it, yet dirtyRows would make a
    // batch due.
    if (at >= 0 && rows[size_t(at)].hasValue)
        setDirty(rows[size_t(at)]);
}

// With pollMs 200, an interval of 1000, the last batch at 5000 and a dirty row, a call at 5900
// gives 100. An overdue batch makes the difference zero or negative, which the floor of 1 catches.
int MqttPayloadBuilder::sleepMs(qint64 nowMs, int pollMs) const
{
    QMutexLocker lock(&mutex);
    qint64 wait = qMin<qint64>(pollMs, qMax(1, intervalMs));
    if (dirtyRows > 0 && lastPublishMs >= 0)
        wait = qMin(wait, lastPublishMs + intervalMs - nowMs);
    return int(qMax<qint64>(1, wait));
}

std::vector<QByteArray> MqttPayloadBuilder::takeOffline()
{
    QMutexLocker lock(&mutex);
    std::vector<QByteArray> taken;
    taken.swap(offline);
    return taken;
}

void MqttPayloadBuilder::markAllDirty()
{
    QMutexLocker lock(&mutex);
    // Recounted from zero, since rows already dirty would otherwise be counted twice.
    dirtyRows = 0;
    for (Row &row : rows) {
        row.dirty = row.hasValue;
        dirtyRows += row.dirty ? 1 : 0;
    }
    lastPublishMs = -1;
}

QByteArray MqttPayloadBuilder::tagMessage(qint64 nowMs, const MqttSample &sample)
{
    return valueMessage(sample.value, sample.quality, nowMs);
}

bool MqttPayloadBuilder::parseCommand(const QByteArray &payload, MqttCommand *command)
{
    MqttCommand fallback;
    MqttCommand &c = command ? *command : fallback;
    c = MqttCommand();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        c.error = QStringLiteral("bad json");
        return false;
    }
    const QJsonObject o = doc.object();
    // Read before the command is judged, so a refused one still carries its id for the answer.
    c.id = o.value(QStringLiteral("id")).toString();
    c.tag = o.value(QStringLiteral("tag")).toString();
    if (!c.tag.isEmpty() && o.contains(QStringLiteral("value"))) {
        const QJsonValue v = o.value(QStringLiteral("value"));
        if (v.isBool())
            c.value = v.toBool();
        else if (v.isDouble())
            c.value = v.toDouble();
        else
            c.value = v.toString();
        c.valid = true;
        return true;
    }
    c.error = QStringLiteral("bad json");
    return false;
}

// The id is left out when empty and the error when ok: id "7" refused with "bad json" gives
// {"error":"bad json","id":"7","ok":false}.
QByteArray MqttPayloadBuilder::commandResult(const QString &id, bool ok, const QString &error)
{
    QJsonObject o;
    if (!id.isEmpty())
        o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("ok"), ok);
    if (!ok)
        o.insert(QStringLiteral("error"), error);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace Hmi
