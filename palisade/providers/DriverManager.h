#pragma once

#include "DriverHost.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>

namespace Hmi {

// Engine-side owner of the driver thread. Values travel back with the poll
// cycle's sequence number, so a value read before the latest write to its tag
// is dropped instead of briefly undoing the write on screen.
class DriverManager : public QObject
{
    Q_OBJECT
public:
    explicit DriverManager(QObject *parent = nullptr);
    ~DriverManager() override;

    bool start(const QVector<ConnectionDef> &connections, const QVector<TagDef> &tags, int pollMs,
               const QStringList &folders, QString *error = nullptr);
    void stop();
    bool write(const QString &tagId, const QVariant &value);
    void setActiveTags(const QSet<QString> &tags);
    QJsonArray statusArray() const { return m_statusArray; }
    bool isRunning() const { return m_thread.isRunning() && m_worker; }
    QThread *workerThread() { return &m_thread; }

signals:
    void tagPublished(const QString &tagId, const QVariant &value, const QString &quality);
    void qualityChanged(const QString &connectionId, const QString &quality);
    void errorChanged(const QString &connectionId, const QString &text);

private:
    void filterValue(const QString &tagId, const QVariant &value, const QString &quality, quint64 seq);
    friend class DriverManagerProbe;

    QThread m_thread;
    QPointer<DriverWorker> m_worker;
    QHash<QString, quint64> m_lastWriteSeq;
    QJsonArray m_statusArray;
};

} // namespace Hmi
