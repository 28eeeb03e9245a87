#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

// Writes a session file on a thread of its own, newest content only: a write asked for while another runs replaces
// any not yet begun, and content equal to what the disk holds is not written again. A save appends what changed to
// the journal beside the file (SessionJournal); the file is written whole at the first save of a path, when the
// journal has grown past half the file, and when asked (the chat's close), and the journal is then removed. The
// content is made on that thread too, by a producer that owns copies of what it reads. The signals come on the
// owner's thread.
class SessionFileWriter : public QObject
{
    Q_OBJECT
public:
    using Producer = std::function<QJsonObject()>;

    explicit SessionFileWriter(QObject *parent = nullptr);
    ~SessionFileWriter() override;  // waits for the write under way

    void write(const QString &path, Producer content, bool whole = false);
    // Writes the file whole on the caller's thread once the writes asked for have ended; for an owner that waits.
    bool writeWholeNow(const QString &path, const QJsonObject &content, QString *error);
    // Returns once every write asked for so far has ended.
    void waitForDone();
    // Whether the journal holds steps the file does not; asked once waitForDone returned.
    bool holdsJournal() const { return m_journalSize > 0; }

signals:
    void written(const QString &path);
    void failed(const QString &path, const QString &error);

private:
    void drain();
    bool writeWhole(const QString &path, const QJsonObject &content, QString *error);
    bool append(const QString &path, const QJsonObject &content, QString *error);

    QThreadPool m_thread;
    QMutex m_mutex;  // guards the pending write and the running flag
    QString m_pendingPath;
    Producer m_pending;
    bool m_pendingWhole = false;
    bool m_running = false;
    // Touched by the writing thread alone: what the disk holds at m_lastPath, the file and its journal.
    QString m_lastPath;
    QJsonObject m_onDisk;
    QByteArray m_fileHeader;  // the journal's first line for the file as written last
    qint64 m_fileSize = 0;
    qint64 m_journalSize = 0;
};
