/*
 * Turns the loaded pack's trends and Trend elements into sampling series, then reads their tags
 * from the bus on each tick. configure() fills two shared tables: one ring of recent values per
 * tag, and the series that say when a tag is due. tick() appends bus values to the rings and, on a
 * separate and slower clock, hands the persisted series to the history store. Configuring comes
 * first, since a tick works from what these tables hold.
 */
#include "TrendSampler.h"
#include "HistoryStore.h"

#include <palisade/shell/PackIndex.h>
#include <palisade/tagbus/TagBus.h>

#include <QSet>

namespace Hmi {

namespace {

// Text is parsed after trimming, so " 12.5 " gives 12.5, while text that is no number, such as
// "1,5", counts as 0 and the curve keeps its step.
double sampleValue(const TagBus *bus, const QString &tagId)
{
    const QVariant v = bus->value(tagId).value;
    if (v.type() == QVariant::String) {
        bool ok = false;
        const double x = v.toString().trimmed().toDouble(&ok);
        return ok ? x : 0.0;
    }
    return v.toDouble();
}

} // namespace

QStringList splitPens(const QString &text)
{
    QStringList pens;
    for (const QString &raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        const int eq = item.indexOf(QLatin1Char('='));
        // "t1=Inlet, t2" gives "t1" and "t2"; an item that starts with '=' has no name before the
        // sign and is kept whole.
        const QString pen = eq > 0 ? item.left(eq).trimmed() : item;
        if (!pen.isEmpty())
            pens.append(pen);
    }
    return pens;
}

void TrendSampler::ensureBuffer(const QString &tagId, const QString &color, int capacity)
{
    if (tagId.isEmpty())
        return;
    TagSampleBuffer &b = buffers[tagId];
    b.tagId = tagId;
    if (!color.isEmpty())
        b.color = color;
    // Trends and elements that share a tag share its buffer, so a later positive capacity replaces
    // the earlier one, and 0 or less leaves it alone.
    if (capacity > 0)
        b.capacity = capacity;
    else if (b.capacity <= 0)
        b.capacity = 120;
}

void TrendSampler::addSeries(const QString &name, int intervalMs, const QStringList &tagIds)
{
    if (tagIds.isEmpty())
        return;
    TrendSeries s;
    s.name = name;
    s.sampleIntervalMs = intervalMs > 0 ? intervalMs : 200;
    // Storing is held to once a second at most, even for a 200 ms series; persist stays false
    // here, so only configure() turns storing on.
    s.persistIntervalMs = qMax(s.sampleIntervalMs, 1000);
    s.tagIds = tagIds;
    series.append(s);
}

void TrendSampler::configure(const PackIndex *pack)
{
    buffers.clear();
    series.clear();
    if (!pack)
        return;
    QSet<QString> defined;
    for (const TrendDef &trend : pack->trends) {
        QStringList vars;
        for (const TrendPen &pen : trend.pens) {
            ensureBuffer(pen.var, pen.color, trend.capacity);
            vars.append(pen.var);
        }
        const int before = series.size();
        addSeries(trend.id, trend.intervalMs, vars);
        // A trend without pens adds no series, and last() would then be the previous trend's or
        // fail on an empty vector.
        if (series.size() > before) {
            TrendSeries &s = series.last();
            s.persistIntervalMs = qMax(trend.intervalMs, 1000);
            s.historyCapacity = trend.historyCapacity > 0 ? trend.historyCapacity : 86400;
            s.persist = trend.persist;
        }
        defined.insert(trend.id);
    }
    for (const QString &screenId : pack->screenIds()) {
        const auto screen = pack->screens.constFind(screenId);
        if (screen == pack->screens.constEnd())
            continue;
        for (const Element &element : screen->elements) {
            if (element.type != QLatin1String("Trend"))
                continue;
            const QString trendId = element.props.value(QStringLiteral("trendId")).toString();
            // The pack's own definition has already made this series; adding it again would sample
            // its tags on a second clock.
            if (!trendId.isEmpty() && defined.contains(trendId))
                continue;
            const QStringList pens = splitPens(element.props.value(QStringLiteral("pens")).toString());
            const int capacity = element.props.value(QStringLiteral("capacity")).toInt();
            const int interval = element.props.value(QStringLiteral("intervalMs")).toInt();
            for (const QString &pen : pens)
                ensureBuffer(pen, QString(), capacity > 0 ? capacity : 120);
            addSeries(trendId.isEmpty() ? QStringLiteral("el_") + element.id : trendId, interval > 0 ? interval : 200,
                      pens);
        }
    }
}

void TrendSampler::tick(const TagBus *bus, qint64 nowMs)
{
    if (!bus)
        return;
    // A set, so a tag shared by several due series gets one sample per tick.
    QSet<QString> due;
    for (TrendSeries &s : series) {
        // A time below 1 means not sampled yet, so the first tick takes a sample. The next
        // interval counts from the actual tick: with 200 ms and ticks every 150 ms, samples fall
        // 300 ms apart.
        if (s.lastSampleMs < 1 || nowMs - s.lastSampleMs >= s.sampleIntervalMs) {
            s.lastSampleMs = nowMs;
            for (const QString &tag : qAsConst(s.tagIds))
                due.insert(tag);
        }
    }
    // With no series at all, buffers made directly through ensureBuffer() are sampled on every
    // tick.
    if (due.isEmpty() && series.isEmpty()) {
        for (auto it = buffers.cbegin(); it != buffers.cend(); ++it)
            due.insert(it.key());
    }
    for (const QString &tag : qAsConst(due)) {
        auto b = buffers.find(tag);
        if (b == buffers.end())
            continue;
        b->samples.append(sampleValue(bus, tag));
        const int capacity = b->capacity > 0 ? b->capacity : 120;
        // The oldest values go first; more than one goes when the capacity was lowered since the
        // last sample.
        if (b->samples.size() > capacity)
            b->samples.remove(0, b->samples.size() - capacity);
    }
    if (!store)
        return;
    QVector<TrendSample> persisted;
    QVector<TrendRetention> retention;
    for (TrendSeries &s : series) {
        if (!s.persist || (s.lastPersistMs >= 1 && nowMs - s.lastPersistMs < s.persistIntervalMs))
            continue;
        s.lastPersistMs = nowMs;
        // Stored values are read from the bus, not the buffers, so they don't depend on the
        // sampling clock. All tags of the tick carry the same time.
        for (const QString &tag : qAsConst(s.tagIds))
            persisted.append(TrendSample{s.name, tag, nowMs, sampleValue(bus, tag)});
        retention.append(TrendRetention{s.name, s.historyCapacity});
    }
    if (!retention.isEmpty())
        store->appendTrendTick(persisted, retention);
}

// Oldest value first; an unknown tag gives an empty list and no new buffer.
QVariantList TrendSampler::samples(const QString &tagId) const
{
    QVariantList list;
    for (double v : buffers.value(tagId).samples)
        list.append(v);
    return list;
}

QVariantMap TrendSampler::samplesFor(const QStringList &tagIds) const
{
    QVariantMap map;
    for (const QString &tag : tagIds)
        map.insert(tag, samples(tag));
    return map;
}

} // namespace Hmi
