#pragma once

#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace Hmi {

class HistoryStore;
class TagBus;
struct PackIndex;

struct TagSampleBuffer
{
    QString tagId;
    QString color;
    int capacity = 120;
    QVector<double> samples;
};

struct TrendSeries
{
    QString name;
    int sampleIntervalMs = 200;
    int persistIntervalMs = 1000;
    int historyCapacity = 86400;
    bool persist = false;
    qint64 lastSampleMs = 0;
    qint64 lastPersistMs = 0;
    QStringList tagIds;
};

// The pens of a Trend element: items split at ',' with any "=label" dropped.
QStringList splitPens(const QString &text);

// Recent curves of the trend tags, sampled on the engine tick, and the
// persisted trends written to the history store.
class TrendSampler
{
public:
    void configure(const PackIndex *pack);
    void tick(const TagBus *bus, qint64 nowMs);
    void ensureBuffer(const QString &tagId, const QString &color, int capacity);
    void addSeries(const QString &name, int intervalMs, const QStringList &tagIds);
    QStringList bufferedTagIds() const { return buffers.keys(); }
    QString penColor(const QString &tagId) const { return buffers.value(tagId).color; }
    QVariantList samples(const QString &tagId) const;
    QVariantMap samplesFor(const QStringList &tagIds) const;

    QHash<QString, TagSampleBuffer> buffers;
    QVector<TrendSeries> series;
    HistoryStore *store = nullptr;
};

} // namespace Hmi
