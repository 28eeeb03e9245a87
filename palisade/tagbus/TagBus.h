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

    mutable QReadWriteLock m_lock;
    QHash<QString, TagValue> m_values;
    QSet<QString> m_sessionTags;
    QHash<QString, QHash<QString, TagValue>> m_channelValues;
    bool m_activeFilter = false;
    QSet<QString> m_activeIds;
    Clock m_clock = nullptr;
};

} // namespace Hmi
