#include "FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool readFileBytes(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file, bytes.size());
}

bool commitSaveFile(QSaveFile &file, qint64 expectedSize)
{
    // A short write (a full disk, a file size limit) passes write() and
    // commit() unnoticed while it sits in the device's buffer; the size on
    // disk after the flush tells.
    if (!file.flush() || file.size() != expectedSize) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool canReplaceFile(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || (info.isFile() && info.isWritable());
}
