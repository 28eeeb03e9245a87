#include "SessionFileWriter.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFileInfo>

#include <utility>

SessionFileWriter::SessionFileWriter(QObject *parent)
    : QObject(parent)
{
    m_thread.setMaxThreadCount(1);
}

SessionFileWriter::~SessionFileWriter()
{
    m_thread.waitForDone();
}

void SessionFileWriter::write(const QString &path, Producer content)
{
    QMutexLocker lock(&m_mutex);
    m_pendingPath = path;
    m_pending = std::move(content);
    if (std::exchange(m_running, true))
        return;
    m_thread.start([this] { drain(); });
}

void SessionFileWriter::waitForDone()
{
    m_thread.waitForDone();
}

void SessionFileWriter::drain()
{
    for (;;) {
        QString path;
        Producer content;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_pending) {
                m_running = false;
                return;
            }
            path = std::exchange(m_pendingPath, QString());
            content = std::exchange(m_pending, Producer());
        }
        const QByteArray bytes = content();
        if (path == m_lastPath && bytes == m_lastBytes)
            continue;
        QString error;
        QDir().mkpath(QFileInfo(path).path());
        if (writeFileBytes(path, bytes, &error)) {
            m_lastPath = path;
            m_lastBytes = bytes;
            QMetaObject::invokeMethod(this, [this, path] { emit written(path); }, Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(this, [this, path, error] { emit failed(path, error); }, Qt::QueuedConnection);
        }
    }
}
