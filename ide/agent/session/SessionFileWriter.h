#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

// Writes a file on a thread of its own, newest content only: a write asked for while another runs replaces any
// not yet begun, and content equal to what the file got last is not written again. The content is made on that
// thread too, by a producer that owns copies of what it reads. The signals come on the owner's thread.
class SessionFileWriter : public QObject
{
    Q_OBJECT
public:
    using Producer = std::function<QByteArray()>;

    explicit SessionFileWriter(QObject *parent = nullptr);
    ~SessionFileWriter() override;  // waits for the write under way

    void write(const QString &path, Producer content);
    // Returns once every write asked for so far has ended.
    void waitForDone();

signals:
    void written(const QString &path);
    void failed(const QString &path, const QString &error);

private:
    void drain();

    QThreadPool m_thread;
    QMutex m_mutex;  // guards the pending write and the running flag
    QString m_pendingPath;
    Producer m_pending;
    bool m_running = false;
    // Touched by the writing thread alone.
    QString m_lastPath;
    QByteArray m_lastBytes;
};
