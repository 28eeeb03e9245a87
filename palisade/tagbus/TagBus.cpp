/*
 * Keeps one shared record per tag and, for session tags, further records per display channel, all
 * behind one read-write lock. set, put and publish store through writeRecord, which tells whether
 * value or quality changed, and emit tagsChanged only after the lock's scope has closed: a
 * directly connected slot that reads the bus would otherwise deadlock. Reads for a channel prefer
 * its own record and fall back to the shared one. Ageing is a separate step: expireStale turns old
 * good records bad and returns their ids without a signal, and setActive limits which tags it
 * looks at.
 */
#include "TagBus.h"

#include <QDateTime>
#include <QJsonObject>
#include <QReadLocker>

namespace Hmi {

namespace {

const QString kGood = QStringLiteral("good");

// Stores V and Q into R; true when value or quality changed.
bool writeRecord(TagValue &r, const QString &id, const QVariant &v, const QString &q, qint64 now)
{
    // Must come before the assignments. Rewriting the same value and quality reports no change,
    // yet still moves the time stamps, which keeps a steady tag from going stale.
    const bool changed = r.value != v || r.quality != q;
    r.id = id;
    r.value = v;
    r.quality = q;
    r.updatedMs = now;
    if (q == kGood)
        r.goodMs = now;
    return changed;
}

// Numbers go through double, so integers beyond 2^53 lose exactness. An invalid variant becomes an
// empty string, not a JSON null.
QJsonValue snapshotValue(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        return v.toString();
    }
}

} // namespace

TagBus::TagBus(QObject *parent)
    : QObject(parent)
{
}

void TagBus::setClock(Clock clock)
{
    QWriteLocker lock(&m_lock);
    m_clock = clock;
}

// Callers hold the lock, since setClock replaces m_clock under it. The clock itself must therefore
// not call the bus.
qint64 TagBus::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

TagValue &TagBus::recordOf(const QString &id)
{
    auto it = m_values.find(id);
    if (it == m_values.end()) {
        it = m_values.insert(id, TagValue());
        // An insertion may move the other records, so the new count makes read() look up its
        // pointers again.
        ++m_layout;
    }
    return *it;
}

// A missing tag gets a null pointer that stays until the count moves. With only A held, the list
// {A, B} gives [&A, null]; adding B raises the count and the next read finds both. Counts start at
// 1 here and at 0 in TagRecords, so the first read looks up too.
void TagBus::find(TagRecords &records) const
{
    records.m_records.resize(size_t(records.m_ids.size()));
    for (int i = 0; i < records.m_ids.size(); ++i) {
        const auto it = m_values.constFind(records.m_ids.at(i));
        records.m_records[size_t(i)] = it == m_values.constEnd() ? nullptr : &*it;
    }
    records.m_layout = m_layout;
}

// A session tag without a record in the channel reads as the shared record. An unknown id gives a
// default TagValue: invalid value, empty id, quality "good", stamps 0.
TagValue TagBus::value(const QString &id, const QString &channel) const
{
    QReadLocker lock(&m_lock);
    if (m_sessionTags.contains(id) && !channel.isEmpty()) {
        const auto ch = m_channelValues.constFind(channel);
        if (ch != m_channelValues.constEnd()) {
            const auto it = ch->constFind(id);
            if (it != ch->constEnd())
                return *it;
        }
    }
    return m_values.value(id);
}

void TagBus::set(const QString &id, const QVariant &value, const QString &quality, const QString &channel)
{
    if (id.isEmpty())
        return;
    bool changed = false;
    {
        QWriteLocker lock(&m_lock);
        if (m_sessionTags.contains(id)) {
            // A session tag has no single value to write without a channel, so the call is
            // dropped; put is the way to its shared record.
            if (channel.isEmpty())
                return;
            // Creates channel and record when absent, even without openChannel. m_layout stays as
            // it is, because TagRecords point only into m_values.
            changed = writeRecord(m_channelValues[channel][id], id, value, quality, now());
        } else {
            changed = writeRecord(recordOf(id), id, value, quality, now());
        }
    }
    if (changed)
        emit tagsChanged(QStringList{id});
}

void TagBus::publish(const QMap<QString, QVariant> &values, const QString &quality)
{
    QStringList changed;
    {
        QWriteLocker lock(&m_lock);
        // One stamp for the whole batch, so its tags age together; the changed ones also share one
        // signal.
        const qint64 t = now();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key().isEmpty() || m_sessionTags.contains(it.key()))
                continue;
            if (writeRecord(recordOf(it.key()), it.key(), it.value(), quality, t))
                changed.append(it.key());
        }
    }
    if (!changed.isEmpty())
        emit tagsChanged(changed);
}

// Gives a start value only to a tag the bus does not hold yet. It is "bad" with goodMs 0 until a
// good write arrives, and no signal is sent.
void TagBus::seed(const QString &id, const QVariant &initial)
{
    if (id.isEmpty())
        return;
    QWriteLocker lock(&m_lock);
    if (m_values.contains(id))
        return;
    TagValue &r = recordOf(id);
    r.id = id;
    r.value = initial;
    r.quality = QStringLiteral("bad");
    r.updatedMs = now();
}

// Writes the shared record even for a session tag, where set would need a channel. openChannel
// copies that record as the channel's start value.
void TagBus::put(const QString &id, const QVariant &value, const QString &quality)
{
    if (id.isEmpty())
        return;
    bool changed = false;
    {
        QWriteLocker lock(&m_lock);
        changed = writeRecord(recordOf(id), id, value, quality, now());
    }
    if (changed)
        emit tagsChanged(QStringList{id});
}

// Adds the record when absent, so a later seed of the same id does nothing. Such a record has both
// stamps 0, which expireStale skips.
void TagBus::configure(const QString &id, int timeoutMs)
{
    if (id.isEmpty())
        return;
    QWriteLocker lock(&m_lock);
    TagValue &r = recordOf(id);
    r.id = id;
    r.timeoutMs = timeoutMs;
}

void TagBus::setSessionTag(const QString &id, bool on)
{
    if (id.isEmpty())
        return;
    QWriteLocker lock(&m_lock);
    if (on)
        m_sessionTags.insert(id);
    else
        m_sessionTags.remove(id);
}

void TagBus::resetSessionTags()
{
    QWriteLocker lock(&m_lock);
    m_sessionTags.clear();
    m_channelValues.clear();
}

void TagBus::openChannel(const QString &channel)
{
    if (channel.isEmpty())
        return;
    QWriteLocker lock(&m_lock);
    const qint64 t = now();
    QHash<QString, TagValue> &records = m_channelValues[channel];
    for (const QString &id : qAsConst(m_sessionTags)) {
        // A record already in the channel keeps its value, so opening a channel twice loses
        // nothing.
        if (records.contains(id))
            continue;
        // Copies the shared value, then marks it good as of now, even if the shared one is bad.
        // expireStale walks only m_values, so channel records do not age.
        TagValue r = m_values.value(id);
        r.id = id;
        r.quality = kGood;
        r.updatedMs = t;
        r.goodMs = t;
        records.insert(id, r);
    }
}

void TagBus::closeChannel(const QString &channel)
{
    if (channel.isEmpty())
        return;
    QWriteLocker lock(&m_lock);
    m_channelValues.remove(channel);
}

QStringList TagBus::ids() const
{
    QReadLocker lock(&m_lock);
    return m_values.keys();
}

// Follows the order of ids but leaves out unknown ones, so entries must be matched by "id", not by
// position.
QJsonArray TagBus::snapshotJson(const QStringList &ids, const QString &channel) const
{
    QReadLocker lock(&m_lock);
    QJsonArray out;
    const auto ch = channel.isEmpty() ? m_channelValues.constEnd() : m_channelValues.constFind(channel);
    for (const QString &id : ids) {
        const TagValue *r = nullptr;
        if (ch != m_channelValues.constEnd() && m_sessionTags.contains(id)) {
            const auto it = ch->constFind(id);
            if (it != ch->constEnd())
                r = &*it;
        }
        if (!r) {
            const auto it = m_values.constFind(id);
            if (it == m_values.constEnd())
                continue;
            r = &*it;
        }
        out.append(QJsonObject{{QStringLiteral("id"), r->id},
                               {QStringLiteral("v"), snapshotValue(r->value)},
                               {QStringLiteral("q"), r->quality}});
    }
    return out;
}

bool TagBus::hasSessionTags() const
{
    QReadLocker lock(&m_lock);
    return !m_sessionTags.isEmpty();
}

bool TagBus::anySessionTag(const QSet<QString> &ids) const
{
    QReadLocker lock(&m_lock);
    return m_sessionTags.intersects(ids);
}

// nowMs must come from the same clock as the stamps. Value and stamps stay as they are, and a tag
// is returned once per expiry because it is no longer good afterwards.
QStringList TagBus::expireStale(qint64 nowMs)
{
    QWriteLocker lock(&m_lock);
    QStringList stale;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        TagValue &r = it.value();
        if (r.timeoutMs <= 0 || r.quality != kGood)
            continue;
        if (m_activeFilter && !m_activeIds.contains(it.key()))
            continue;
        const qint64 ref = r.goodMs > 0 ? r.goodMs : r.updatedMs;
        // Strictly greater: with timeoutMs 800 and goodMs 1000 the tag is still good at 1800 and
        // turns bad at 1801. A ref of 0 means no stamp yet.
        if (ref > 0 && r.timeoutMs < nowMs - ref) {
            r.quality = QStringLiteral("bad");
            stale.append(it.key());
        }
    }
    return stale;
}

void TagBus::setActive(bool filter, const QSet<QString> &ids)
{
    QWriteLocker lock(&m_lock);
    const qint64 t = now();
    if (filter) {
        for (const QString &id : ids) {
            // Only tags that become active restart their age. They were not checked while
            // inactive, so an old goodMs would expire them at once; those that stay active keep
            // theirs.
            if (m_activeFilter && m_activeIds.contains(id))
                continue;
            const auto it = m_values.find(id);
            if (it != m_values.end() && it->quality == kGood)
                it->goodMs = t;
        }
    }
    // Set last, because the loop above compares with the previous filter and ids.
    m_activeFilter = filter;
    m_activeIds = filter ? ids : QSet<QString>();
}

} // namespace Hmi
