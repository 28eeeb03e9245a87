#pragma once

#include <QHash>
#include <QJsonArray>
#include <QMap>
#include <QReadWriteLock>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace Hmi {

struct TagValue
{
    QString id;
    QVariant value;
    QString quality = QStringLiteral("good");
    qint64 updatedMs = 0;
    qint64 goodMs = 0;
    int timeoutMs = 800;
};

// Where the records of a fixed list of tags lie in a bus, kept by the one who reads them again and again: found by
// name at the first read, and again only after the bus gained a tag.
class TagRecords
{
public:
    explicit TagRecords(const QStringList &ids) : m_ids(ids) {}
    // Moves each time the records are found again.
    quint64 layout() const { return m_layout; }

private:
    friend class TagBus;
    QStringList m_ids;
    quint64 m_layout = 0;
    std::vector<const TagValue *> m_records;
};

// The live values of every tag with quality and time stamps; session tags
// keep one value per display channel. Every operation holds the bus's lock, reads
// shared (a screen's views read it from several threads at once); signals go out
// after it is released.
class TagBus : public QObject
{
    Q_OBJECT
public:
    explicit TagBus(QObject *parent = nullptr);

    TagValue value(const QString &id, const QString &channel = QString()) const;
    // Calls use(found) under one hold of the lock, found[i] the record of the list's tag i, null where the bus
    // holds none; a session tag's is the one outside any channel. use must not call the bus.
    template <class Use>
    void read(TagRecords &records, Use use) const
    {
        QReadLocker lock(&m_lock);
        if (records.m_layout != m_layout)
            find(records);
        use(records.m_records.data());
    }
    void set(const QString &id, const QVariant &value, const QString &quality = QStringLiteral("good"),
             const QString &channel = QString());
    void publish(const QMap<QString, QVariant> &values, const QString &quality = QStringLiteral("good"));
    void seed(const QString &id, const QVariant &initial);
    void put(const QString &id, const QVariant &value, const QString &quality);
    void configure(const QString &id, int timeoutMs);
    void setSessionTag(const QString &id, bool on);
    void resetSessionTags();
    void openChannel(const QString &channel);
    void closeChannel(const QString &channel);
    QStringList ids() const;
    QJsonArray snapshotJson(const QStringList &ids, const QString &channel = QString()) const;
    // Whether any tag keeps one value per channel, and whether one of ids does.
    bool hasSessionTags() const;
    bool anySessionTag(const QSet<QString> &ids) const;
    QStringList expireStale(qint64 nowMs);
    void setActive(bool filter, const QSet<QString> &ids);

    // The clock of every time stamp; tests replace it to step time exactly.
    using Clock = qint64 (*)();
    void setClock(Clock clock);

signals:
    void tagsChanged(QStringList ids);

private:
    qint64 now() const;
    // The record of the tag, added when the bus holds none. Under the write lock.
    TagValue &recordOf(const QString &id);
    // Finds the records of the list again. Under the lock.
    void find(TagRecords &records) const;

    mutable QReadWriteLock m_lock;
    QHash<QString, TagValue> m_values;
    // Counts the records added. None is removed and the table is never copied, so a record found stays where it
    // is until the count moves.
    quint64 m_layout = 1;
    QSet<QString> m_sessionTags;
    QHash<QString, QHash<QString, TagValue>> m_channelValues;
    bool m_activeFilter = false;
    QSet<QString> m_activeIds;
    Clock m_clock = nullptr;
};

} // namespace Hmi
