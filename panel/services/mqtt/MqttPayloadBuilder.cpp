#include "MqttPayloadBuilder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutexLocker>

#include <cmath>

namespace Hmi {

namespace {

QJsonValue jsonOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    if (value.userType() != QMetaType::QString && value.userType() != QMetaType::QByteArray) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return d;
    }
    return value.toString();
}

QString qualityOf(const QString &quality)
{
    return quality.isEmpty() ? QStringLiteral("good") : quality;
}

QJsonObject valueObject(const QVariant &value, const QString &quality)
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), jsonOf(value));
    o.insert(QStringLiteral("q"), qualityOf(quality));
    return o;
}

} // namespace

void MqttPayloadBuilder::configure(const QVector<MqttTagEntry> &tags, const QString &mode, double deadbandValue,
                                   int interval, int limit)
{
    QMutexLocker lock(&mutex);
    rows.clear();
    offline.clear();
    lastPublishMs = -1;
    m_mode = mode;
    deadband = deadbandValue;
    intervalMs = interval;
    offlineLimit = limit;
    for (const MqttTagEntry &entry : tags) {
        Row row;
        row.tag = entry.tag;
        rows.push_back(row);
    }
}

void MqttPayloadBuilder::observe(qint64 nowMs, const MqttSample &sample)
{
    Q_UNUSED(nowMs);
    QMutexLocker lock(&mutex);
    for (Row &row : rows) {
        if (row.tag != sample.tag)
            continue;
        bool accept;
        if (!row.hasValue)
            accept = true;
        else if (sample.quality != row.quality)
            accept = true;
        else if (sample.numeric)
            accept = std::fabs(sample.number - row.number) > deadband;
        else
            accept = sample.value != row.value;
        if (!accept && m_mode == QLatin1String("period"))
            accept = true;
        if (accept) {
            row.numeric = sample.numeric;
            row.number = sample.number;
            row.value = sample.value;
            row.quality = sample.quality;
            row.dirty = true;
        }
        row.hasValue = true;
        return;
    }
}

QByteArray MqttPayloadBuilder::build(qint64 nowMs) const
{
    QJsonObject tags;
    for (const Row &row : rows)
        if (row.dirty && row.hasValue)
            tags.insert(row.tag, valueObject(row.value, row.quality));
    QJsonObject batch;
    batch.insert(QStringLiteral("tags"), tags);
    batch.insert(QStringLiteral("ts"), double(nowMs));
    return QJsonDocument(batch).toJson(QJsonDocument::Compact);
}

bool MqttPayloadBuilder::takeBatch(qint64 nowMs, bool connected, QByteArray *batch,
                                   std::vector<QPair<QString, QByteArray>> *perTag)
{
    QMutexLocker lock(&mutex);
    bool anyDirty = false;
    for (const Row &row : rows)
        anyDirty = anyDirty || row.dirty;
    if (!anyDirty)
        return false;
    if (lastPublishMs >= 0 && nowMs - lastPublishMs < intervalMs)
        return false;
    if (perTag) {
        for (const Row &row : rows) {
            if (!row.dirty || !row.hasValue)
                continue;
            MqttSample sample;
            sample.tag = row.tag;
            sample.value = row.value;
            sample.quality = row.quality;
            perTag->push_back(qMakePair(row.tag, tagMessage(nowMs, sample)));
        }
    }
    const QByteArray built = build(nowMs);
    for (Row &row : rows)
        row.dirty = false;
    lastPublishMs = nowMs;
    if (connected) {
        if (batch)
            *batch = built;
        return true;
    }
    offline.push_back(built);
    while (offlineLimit >= 0 && int(offline.size()) > offlineLimit)
        offline.erase(offline.begin());
    if (perTag)
        perTag->clear();
    return false;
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
    for (Row &row : rows)
        row.dirty = row.hasValue;
    lastPublishMs = -1;
}

QByteArray MqttPayloadBuilder::tagMessage(qint64 nowMs, const MqttSample &sample)
{
    QJsonObject o = valueObject(sample.value, sample.quality);
    o.insert(QStringLiteral("ts"), double(nowMs));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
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
